#include "support/fake_platform.h"

namespace relquill::test {

void FakeMessageBoxes::inform(const QString& text, const QString& caption, Icon icon) {
    shown.push_back({text, caption, icon, false});
    if (onShow)
        onShow();
}

bool FakeMessageBoxes::askYesNo(const QString& text, const QString& caption, Icon icon) {
    shown.push_back({text, caption, icon, true});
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

std::optional<QString> FakeSecretStore::readPassword(const QString& user) {
    ++calls;
    if (!available || !passwords.contains(user))
        return std::nullopt;
    return passwords.value(user);
}

bool FakeSecretStore::writePassword(const QString& user, const QString& password) {
    ++calls;
    if (!available)
        return false;
    passwords.insert(user, password);
    return true;
}

bool FakeSecretStore::removePassword(const QString& user) {
    ++calls;
    if (!available)
        return false;
    passwords.remove(user);
    return true;
}

} // namespace relquill::test
