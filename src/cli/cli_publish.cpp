/*
 * Publishes a release as a forum topic without a window, driving the signal-based session and
 * publisher from straight-line code. runPublishCommand checks the release, its forum number and
 * its torrent, finds the name and password, logs in and then submits. Signal handlers store an
 * outcome and quit the shared CommandLoop, and the code after loop.run() acts on what they stored.
 * Session and publisher are built on the same `values`, from which the `sid` for publishing is
 * read.
 */
#include "cli/cli_publish.h"

#include "cli/cli_failure.h"
#include "core/file_io.h"
#include "core/named_values.h"
#include "core/settings_groups.h"
#include "forum/forum_scheme.h"
#include "forum/forum_session.h"
#include "forum/login_fields.h"
#include "forum/posting_request.h"
#include "forum/topic_publisher.h"
#include "media/media_format.h"
#include "platform/command_loop.h"
#include "platform/message_boxes.h"

#include <QTimer>

#include <iostream>
#include <optional>

namespace relquill {

namespace {

// The session's failures come as message boxes in the window; here they end the command.
class FailureBoxes : public MessageBoxes {
public:
    // simplified() folds line breaks and runs of spaces into single spaces, so the text fits into
    // a one-line failure message.
    void inform(const QString& text, const QString&, Icon) override { told = text.simplified(); }
    // Nobody is there to answer, so a question counts as "no" and its text becomes the reason for
    // the failure.
    bool askYesNo(const QString& text, const QString&, Icon) override {
        told = text.simplified();
        return false;
    }
    QString told;
};

class GivenFields : public LoginFields {
public:
    GivenFields(QString user, QString password)
        : m_user(std::move(user))
        , m_password(std::move(password)) {}
    QString userName() const override { return m_user; }
    QString password() const override { return m_password; }

private:
    QString m_user;
    QString m_password;
};

QString qt(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

Attachment readTorrent(const std::string& name) {
    const std::filesystem::path path = pathFromUtf8(name);
    // The limit is one byte above the allowed size, so a file that just exceeds it may still come
    // back as read; the size check below covers that case.
    const FileRead read = readFile(path, kMostAttachmentBytes + 1);
    if (read.failure == ReadFailure::Missing)
        throw CliFailure{"нет такого файла: " + name};
    if (read.failure == ReadFailure::TooLarge || read.bytes.size() > kMostAttachmentBytes)
        throw CliFailure{name + ": торрент больше " + formatMediaSize(kMostAttachmentBytes) +
                         " — форум такой не примет"};
    if (!read.ok())
        throw CliFailure{readProblem(name, read.failure)};
    // The attachment is named by the file's own name, without the folders of the path given.
    return {pathToUtf8(path.filename()), read.bytes};
}

// Logs in with the four requests of the window; throws on failure.
void logIn(ForumSession& session, FailureBoxes& boxes, CommandLoop& loop) {
    bool loggedIn = false;
    boxes.told.clear();
    // The handlers refer to locals of this call, while the session outlives it and may log in a
    // second time, so both connections are cut before returning or throwing.
    const QMetaObject::Connection in = QObject::connect(&session, &ForumSession::loggedIn, [&] {
        loggedIn = true;
        loop.quit();
    });
    const QMetaObject::Connection parsed =
        QObject::connect(&session, &ForumSession::pollFailed, [&](const QString& reason) {
            // A text already left by a message box is kept in preference to the signal's reason.
            if (boxes.told.isEmpty())
                boxes.told = reason;
            loop.quit();
        });
    // A message box stores its text without quitting the loop, so this timer looks for one every
    // 50 ms and ends the wait.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!boxes.told.isEmpty())
            loop.quit();
    });
    watch.start(50);
    session.logIn();
    loop.run();
    QObject::disconnect(in);
    QObject::disconnect(parsed);
    if (!loggedIn)
        throw CliFailure{"вход на форум не удался: " +
                         utf8(boxes.told.isEmpty() ? QStringLiteral("форум не ответил") : boxes.told)};
}

} // namespace

int runPublishCommand(const std::filesystem::path& root, const CliCall& call, const PublishHooks& hooks) {
    const std::string& file = call.operands[0];
    const PublishedRelease release = hooks.load(file, call.operands[1]);
    if (!release.topic.empty() && !call.has("--again"))
        throw CliFailure{"релиз уже опубликован: " + release.topic + " (--again — опубликовать ещё раз)"};
    if (release.title.empty())
        throw CliFailure{"у релиза пустой заголовок темы: публиковать нечего"};
    // Checked, like the title and the torrent, before logging in, so a release that cannot be
    // posted sends nothing to the forum.
    const std::optional<int> forum = forumNumberOf(release.newTopicAddress);
    if (!forum)
        throw CliFailure{"у раздела нет адреса новой темы с номером форума (f=N)"};
    const std::string torrentName = call.value("--torrent", release.torrent);
    std::optional<Attachment> torrent;
    if (!torrentName.empty())
        torrent = readTorrent(torrentName);

    const std::filesystem::path config = root / "config.ini";
    NamedValues values;
    CommandLoop loop; // before every Qt object of the command

    FailureBoxes boxes;
    std::string user = call.value("--user");
    if (user.empty()) {
        // Group A goes into an object of its own: the user name is all that is taken from it, and
        // `values` stays free of the rest.
        NamedValues settings;
        loadSettingsGroup(config, SettingsGroup::A, settings);
        user = settings.text("username");
    }
    if (user.empty())
        throw CliFailure{"не задано имя на форуме (--user или username в config.ini)"};
    std::string password;
    if (call.has("--password-stdin")) {
        std::getline(std::cin, password);
        // getline removes "\n" but leaves the "\r" of a "\r\n" ending, which would otherwise
        // become part of the password.
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
    } else {
        password = hooks.savedPassword(user);
    }
    if (password.empty())
        throw CliFailure{"нет пароля: сохраните его в окне входа или дайте --password-stdin"};

    GivenFields fields(qt(user), qt(password));
    // Declared after `values`, `boxes` and `fields`, so it is destroyed before the objects it was
    // built with.
    ForumSession session(values, boxes, fields);
    TopicPublisher publisher(values);
    // Must precede connectTo, whose host and port would otherwise be overwritten by those of
    // config.ini.
    loadSettingsGroup(config, SettingsGroup::F, values);
    if (hooks.connectTo)
        hooks.connectTo(values);
    logIn(session, boxes, loop);

    TopicPublisher::Topic topic;
    topic.forumNumber = *forum;
    topic.subject = qt(release.title);
    topic.message = qt(release.post);
    topic.torrent = torrent;
    topic.draft = call.has("--draft");
    enum class End { Published, Draft, Failed, Lost, SessionEnded } end = End::Failed;
    QString result;
    // These connections are made once, outside the loop below, and serve both attempts; connecting
    // inside it would run the handlers twice on the second pass.
    QObject::connect(&publisher, &TopicPublisher::progressed,
                     [](const QString& text) { std::cerr << "relquill-cli: " << utf8(text) << '\n'; });
    QObject::connect(&publisher, &TopicPublisher::published, [&](const QString& address) {
        end = End::Published;
        result = address;
        loop.quit();
    });
    QObject::connect(&publisher, &TopicPublisher::draftSaved, [&] {
        end = End::Draft;
        loop.quit();
    });
    QObject::connect(&publisher, &TopicPublisher::failed, [&](const QString& reason) {
        end = End::Failed;
        result = reason;
        loop.quit();
    });
    QObject::connect(&publisher, &TopicPublisher::answerLost, [&] {
        end = End::Lost;
        loop.quit();
    });
    QObject::connect(&publisher, &TopicPublisher::sessionEnded, [&] {
        end = End::SessionEnded;
        loop.quit();
    });
    // One retry at most: if the first attempt ends in SessionEnded, log in again and submit once
    // more; a second SessionEnded leaves the loop and is reported by the switch. Other outcomes
    // stop at once, including Lost, where repeating could create the topic twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // `sid` is read on each pass, so the second attempt uses what `values` holds after the new
        // log-in.
        if (!publisher.publish(topic, qt(values.text("sid"))))
            throw CliFailure{"нет сессии на форуме"};
        loop.run();
        if (end != End::SessionEnded)
            break;
        if (attempt == 0) // the form came back as the log-in page: nothing was submitted yet
            logIn(session, boxes, loop);
    }
    switch (end) {
    case End::Published:
        // An address on standard output means that the hook has already returned.
        hooks.recordTopic(file, utf8(result));
        std::cout << utf8(result) << '\n';
        return 0;
    case End::Draft:
        // A draft has no address to print or record, so standard output stays empty although the
        // status is 0.
        std::cerr << "relquill-cli: черновик сохранён на форуме\n";
        return 0;
    case End::Lost:
        throw CliFailure{
            "ответ форума потерян: тема могла быть создана. Не публикуйте снова, пока не "
            "проверите свои темы: " +
            forumAddressForBrowser("http://" + values.text("host") + "/search.php?search_id=egosearch",
                                   values.text("host"), forumUsesHttps(values))};
    case End::SessionEnded:
        throw CliFailure{"форум снова попросил войти: тема не создана"};
    case End::Failed:
        break;
    }
    // `result` holds the reason given by the publisher's `failed` signal.
    throw CliFailure{utf8(result)};
}

} // namespace relquill
