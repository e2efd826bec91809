/*
 * Takes one publication from the click to its result. publish() checks the source, puts the
 * questions to the member and copies the answer into m_topic; start() gives that to the publisher,
 * whose signals come back to the handlers here. m_topic stays filled after the start, because a
 * log-in in the middle sends the same topic again and a lost answer is remembered by its subject.
 * The bar only displays: without one attached, a publication runs the same way.
 */
#include "shell/topic_publishing.h"

#include "core/file_io.h"
#include "core/named_values.h"
#include "forum/forum_scheme.h"
#include "forum/forum_session.h"
#include "forum/posting_request.h"
#include "media/media_format.h"
#include "platform/file_dialogs.h"
#include "platform/message_boxes.h"
#include "platform/shell_opener.h"
#include "post/publish_bar.h"

#include <QFileInfo>

namespace relquill {

namespace {

const QString kCaption = QStringLiteral("relquill");

// The cast would turn a negative size into a huge one, so confirm() tests for its -1 before
// calling this.
QString sizeText(qint64 bytes) {
    return QString::fromStdString(formatMediaSize(static_cast<std::uint64_t>(bytes)));
}

} // namespace

// The services are held by reference and must outlive this object. The publisher is connected
// once, here, for all publications; a bar is connected in attach().
TopicPublishing::TopicPublishing(TopicPublisher& publisher, ForumSession& session, NamedValues& values,
                                 MessageBoxes& boxes, FileDialogs& dialogs, ShellOpener& shell, Hooks hooks,
                                 QObject* parent)
    : QObject(parent)
    , m_publisher(publisher)
    , m_session(session)
    , m_values(values)
    , m_boxes(boxes)
    , m_dialogs(dialogs)
    , m_shell(shell)
    , m_hooks(std::move(hooks)) {
    connect(&m_publisher, &TopicPublisher::progressed, this, [this](const QString& text) {
        if (m_bar)
            m_bar->showRunning(text);
    });
    connect(&m_publisher, &TopicPublisher::published, this, &TopicPublishing::published);
    connect(&m_publisher, &TopicPublisher::draftSaved, this,
            [this] { ended(QStringLiteral("Черновик сохранён на форуме.")); });
    connect(&m_publisher, &TopicPublisher::failed, this, [this](const QString& reason) {
        // The bar leaves its running state before the error box is shown.
        ended(QStringLiteral("Не опубликовано."));
        m_boxes.inform(QStringLiteral("Тема не опубликована:\n") + reason, QStringLiteral("Error"),
                       MessageBoxes::Icon::Error);
    });
    connect(&m_publisher, &TopicPublisher::answerLost, this, &TopicPublishing::answerLost);
    connect(&m_publisher, &TopicPublisher::sessionEnded, this, &TopicPublishing::sessionEnded);
    connect(&m_publisher, &TopicPublisher::stopped, this,
            [this] { ended(QStringLiteral("Остановлено: ничего не опубликовано.")); });
}

// Call it once for a bar: a second call would connect the signals again, and one click would then
// run publish() twice. m_bar becomes null when the bar is destroyed, hence the checks before each
// use.
void TopicPublishing::attach(PublishBar& bar) {
    m_bar = &bar;
    connect(&bar, &PublishBar::publishRequested, this, &TopicPublishing::publish);
    connect(&bar, &PublishBar::stopRequested, &m_publisher, &TopicPublisher::stop);
    connect(&bar, &PublishBar::topicOpened, this,
            [this](const QString& address) { m_shell.openUrl(address); });
}

// Each check or "no" returns before m_topic and the other members are touched, so a publication
// given up here leaves no trace. A draft skips the questions about an existing topic, a lost
// answer and a missing torrent, but is still confirmed.
void TopicPublishing::publish(bool draft) {
    if (m_publisher.running())
        return; // a second click while one runs
    const std::optional<PublishingSource> source = checkedSource();
    if (!source)
        return;
    QString torrentPath;
    bool refused = false;
    // No attachment has two meanings, told apart by `refused`: false goes on without a torrent,
    // true ends the publication.
    const std::optional<Attachment> torrent = torrentOf(*source, torrentPath, refused);
    if (refused)
        return;
    if (!draft && !source->topicAddress.isEmpty() &&
        !m_boxes.askYesNo(QStringLiteral("Релиз уже опубликован:\n%1\n\nОпубликовать его ещё раз?")
                              .arg(source->topicAddress),
                          kCaption, MessageBoxes::Icon::Question))
        return;
    // An empty m_lostFor never matches, since checkedSource() has turned away empty titles.
    if (!draft && m_lostFor == source->title &&
        !m_boxes.askYesNo(
            QStringLiteral("Ответ форума на прошлую публикацию этого релиза потерян: тема могла "
                           "быть создана. Проверьте свои темы на форуме.\n\nОпубликовать ещё раз?"),
            kCaption, MessageBoxes::Icon::Question))
        return;
    // -1 stands for no torrent, because 0 would be the size of an empty file.
    if (!confirm(*source, torrentPath, torrent ? qint64(torrent->bytes.size()) : -1))
        return;
    if (!draft && !torrent && source->expectsTorrent &&
        !m_boxes.askYesNo(QStringLiteral("Раздел «%1» заполняет поля из торрента, а торрент не приложен.\n\n"
                                         "Всё равно опубликовать без торрента?")
                              .arg(source->section),
                          kCaption, MessageBoxes::Icon::Question))
        return;

    m_topic = {};
    // There is a number to take: checkedSource() returned nothing for an address without one.
    m_topic.forumNumber = *forumNumberOf(source->newTopicAddress.toStdString());
    m_topic.subject = source->title;
    m_topic.message = source->text;
    m_topic.torrent = torrent;
    m_topic.draft = draft;
    // Each publication gets its own single new log-in.
    m_loggedInAgain = false;
    m_release = source->release;
    start();
}

// Tests run in order and stop at the first that fails, so the member sees one message at a time.
// `tell` returns nullopt, which lets each test report and leave in one statement.
std::optional<PublishingSource> TopicPublishing::checkedSource() {
    const auto tell = [this](const QString& text) {
        m_boxes.inform(text, kCaption, MessageBoxes::Icon::Information);
        return std::nullopt;
    };
    // A hook that was not set counts as having no release.
    std::optional<PublishingSource> source = m_hooks.source ? m_hooks.source() : std::nullopt;
    if (!source)
        return tell(QStringLiteral("Пост не сгенерирован из формы релиза: публиковать нечего."));
    if (source->title.trimmed().isEmpty())
        return tell(QStringLiteral("У темы пустой заголовок: впишите его, затем публикуйте."));
    if (!forumNumberOf(source->newTopicAddress.toStdString()))
        return tell(QStringLiteral("У раздела «%1» нет адреса новой темы с номером форума (f=N).")
                        .arg(source->section));
    if (m_values.text("sid").empty())
        return tell(QStringLiteral("Сначала войдите на форум (кнопка «войти»)."));
    return source;
}

// The release's own .torrent, or one the member picks; `refused` when there is one the forum will not
// take, or the member stopped.
std::optional<Attachment> TopicPublishing::torrentOf(const PublishingSource& source, QString& path,
                                                     bool& refused) {
    path = source.torrentPath;
    // A kept path whose file has since been moved or deleted is treated like no torrent at all.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        path.clear();
        if (m_boxes.askYesNo(
                QStringLiteral("У релиза нет торрента. Выбрать файл .torrent, чтобы приложить его?"),
                kCaption, MessageBoxes::Icon::Question))
            path = m_dialogs.openFile(QStringLiteral("Торрент релиза"), {},
                                      QStringLiteral("Торрент (*.torrent)"));
        // Still empty after a "no" or no file chosen: `refused` stays false, and confirm() will
        // show the torrent as not attached.
        if (path.isEmpty())
            return std::nullopt;
    }
    const std::filesystem::path file = pathFromUtf8(path.toStdString());
    const FileRead read = readFile(file, kMostAttachmentBytes + 1);
    // Too large shows in two ways: the reader reports TooLarge, or it succeeds with more than
    // kMostAttachmentBytes. Both get the size message, other failures the reader's own. A file of
    // exactly the limit passes.
    if (!read.ok() || read.bytes.size() > kMostAttachmentBytes) {
        refused = true;
        m_boxes.inform(read.failure == ReadFailure::TooLarge || read.ok()
                           ? QStringLiteral("%1: торрент больше %2 — форум такой не примет.")
                                 .arg(path, sizeText(kMostAttachmentBytes))
                           : QString::fromStdString(readFailureMessage(file, read.failure)),
                       QStringLiteral("Error"), MessageBoxes::Icon::Error);
        return std::nullopt;
    }
    // Only the file's name goes along, not the folders it lies in.
    return Attachment{pathToUtf8(file.filename()), read.bytes};
}

bool TopicPublishing::confirm(const PublishingSource& source, const QString& torrentPath,
                              qint64 torrentBytes) {
    const QString torrent =
        torrentBytes < 0
            ? QStringLiteral("не приложен!")
            : QStringLiteral("%1 (%2)").arg(QFileInfo(torrentPath).fileName(), sizeText(torrentBytes));
    // One arg() call fills the three places together. With chained calls a title containing "%3"
    // would itself be filled with the torrent's name.
    return m_boxes.askYesNo(
        QStringLiteral("Опубликовать на форуме?\n\nРаздел: %1\nЗаголовок: %2\nТоррент: %3")
            .arg(source.section, source.title, torrent),
        kCaption, MessageBoxes::Icon::Question);
}

// Shared by publish() and the retry after a log-in. The sid is read here rather than kept in
// m_topic, so the retry uses the one held by then.
void TopicPublishing::start() {
    if (m_bar)
        m_bar->showRunning(QStringLiteral("форма…"));
    // A false return means nothing was started, so the bar is taken out of its running state here.
    if (!m_publisher.publish(m_topic, QString::fromStdString(m_values.text("sid"))))
        ended(QStringLiteral("Нет сессии на форуме: войдите снова."));
}

// Also shows the log-in step in sessionEnded(), after which the publication may still go on.
void TopicPublishing::ended(const QString& text) {
    if (m_bar)
        m_bar->showEnded(text);
}

void TopicPublishing::published(const QString& address) {
    if (m_bar)
        m_bar->showTopic(address);
    // The warning is dropped only for this title; a lost answer for another release keeps its own.
    if (m_lostFor == m_topic.subject)
        m_lostFor.clear();
    // m_release is null if the release was closed meanwhile: the bar still shows the topic, but
    // nothing is recorded.
    if (m_hooks.recordTopic && m_release)
        m_hooks.recordTopic(m_release, address);
}

void TopicPublishing::answerLost() {
    // Set before the question, so that publishing this title again asks first, whatever the member
    // answers. One title is held: a later loss replaces it.
    m_lostFor = m_topic.subject;
    ended(QStringLiteral("Ответ форума потерян: тема могла быть создана."));
    const std::string ownTopics =
        forumAddressForBrowser("http://" + m_values.text("host") + "/search.php?search_id=egosearch",
                               m_values.text("host"), forumUsesHttps(m_values));
    if (m_boxes.askYesNo(
            QStringLiteral("Ответ форума потерян: тема могла быть создана. Не публикуйте её снова, "
                           "пока не проверите.\n\nОткрыть ваши темы на форуме?"),
            kCaption, MessageBoxes::Icon::Question))
        m_shell.openUrl(QString::fromStdString(ownTopics));
}

// The form came back as the log-in page: nothing was submitted. One new log-in, then the form again.
void TopicPublishing::sessionEnded() {
    // Without this stop, a forum that keeps answering with the log-in page would cause log-ins
    // without end.
    if (m_loggedInAgain) {
        ended(QStringLiteral("Форум снова просит войти: тема не создана."));
        return;
    }
    m_loggedInAgain = true;
    ended(QStringLiteral("вход на форум…"));
    // Only the end of this log-in counts, whichever way it goes.
    auto* once = new QObject(this);
    // `once` is the receiver of both connections, so disconnecting it removes the pair and a later
    // log-in cannot start this topic again. deleteLater() is used because its own handler is still
    // running.
    connect(&m_session, &ForumSession::logInSucceeded, once, [this, once] {
        m_session.disconnect(once);
        once->deleteLater();
        start();
    });
    connect(&m_session, &ForumSession::logInFailed, once, [this, once] {
        m_session.disconnect(once);
        once->deleteLater();
        ended(QStringLiteral("Войти на форум не удалось: тема не создана."));
    });
    // Called after both connections are made, so an outcome reported during the call is not
    // missed.
    m_session.logIn();
}

} // namespace relquill
