/*
 * Answers for message boxes, file dialogs and a password store without showing or storing anything
 * real. Boxes and dialogs record each call first, then take the next answer from a queue, falling
 * back to a fixed one when it is empty. The password store instead passes its replies through one
 * gate, which runs them at once or keeps them until answerHeld().
 */
#include "support/fake_platform.h"

namespace relquill::test {

void FakeMessageBoxes::inform(const QString& text, const QString& caption, Icon icon) {
    shown.push_back({text, caption, icon, false});
    if (onShow)
        onShow();
}

bool FakeMessageBoxes::askYesNo(const QString& text, const QString& caption, Icon icon) {
    shown.push_back({text, caption, icon, true});
    // The hook runs after the box is recorded and before an answer is taken, so it can inspect the
    // box and still influence the answer.
    if (onShow)
        onShow();
    if (m_answers.empty())
        return false;
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

MessageBoxes::SaveAnswer FakeMessageBoxes::askToSave(const QString& text, const QString& caption) {
    shown.push_back({text, caption, Icon::Question, true});
    if (onShow)
        onShow();
    if (m_saveAnswers.empty())
        return m_defaultSaveAnswer;
    const SaveAnswer answer = m_saveAnswers.front();
    m_saveAnswers.pop_front();
    return answer;
}

std::optional<QString> FakeMessageBoxes::askText(const QString& text, const QString& caption,
                                                 const QString& proposed) {
    shown.push_back({text, caption, Icon::Question, true});
    this->proposed = proposed;
    if (onShow)
        onShow();
    if (m_textAnswers.empty())
        return std::nullopt;
    std::optional<QString> answer = m_textAnswers.front();
    m_textAnswers.pop_front();
    return answer;
}

// Opening, saving and choosing a folder share this queue, so paths are used in the order of the
// calls, whatever their kind. An empty queue gives an empty path.
QString FakeFileDialogs::next() {
    if (m_paths.empty())
        return {};
    QString path = m_paths.front();
    m_paths.pop_front();
    return path;
}

QString FakeFileDialogs::openFile(const QString& title, const QString& folder, const QString& filter) {
    calls.push_back({title, folder, filter, false});
    return next();
}

QString FakeFileDialogs::saveFile(const QString& title, const QString& folder, const QString& filter) {
    calls.push_back({title, folder, filter, true});
    return next();
}

QString FakeFileDialogs::openFolder(const QString& title, const QString& folder) {
    calls.push_back({title, folder, {}, false});
    return next();
}

void FakeSecretStore::answer(std::function<void()> call) {
    if (holdAnswers)
        m_held.push_back(std::move(call));
    else
        call();
}

void FakeSecretStore::answerHeld() {
    // The list is emptied before its calls run, so a request made from inside a callback while
    // answers are held waits for the next release and does not disturb this loop.
    for (auto& call : std::exchange(m_held, {}))
        call();
}

void FakeSecretStore::readPassword(const QString& user, ReadDone done) {
    ++calls;
    answer([this, user, done = std::move(done)] {
        // The store is consulted when the reply runs, not when it was asked for, so a held read
        // sees changes made in between.
        done(available && passwords.contains(user) ? std::optional<QString>(passwords.value(user))
                                                   : std::nullopt);
    });
}

void FakeSecretStore::writePassword(const QString& user, const QString& password, Done done) {
    ++calls;
    answer([this, user, password, done = std::move(done)] {
        // An unavailable store keeps nothing and reports false.
        if (available)
            passwords.insert(user, password);
        if (done)
            done(available);
    });
}

void FakeSecretStore::removePassword(const QString& user, Done done) {
    ++calls;
    answer([this, user, done = std::move(done)] {
        if (available)
            passwords.remove(user);
        if (done)
            done(available);
    });
}

} // namespace relquill::test
