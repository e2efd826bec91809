/*
 * Drives the forum log-in and the polling of the member's figures as a sequence of four steps:
 * fetch the log-in page, submit the form, open the index, read the polled page. The named value
 * "step" says how handleReply reads the next reply, so it is set before each request goes out. The
 * form id and session id found on the way are kept in the named values "refer_sid" and "sid", from
 * which later requests take them. Results leave as signals; log-in failures also show a box.
 */
#include "forum/forum_session.h"

#include "core/named_values.h"
#include "forum/forum_page.h"
#include "forum/forum_requests.h"
#include "forum/forum_scheme.h"
#include "forum/login_fields.h"
#include "platform/message_boxes.h"

#include <chrono>

namespace relquill {

namespace {

const char* const kNoFormIdText =
    "Не могу получить рефер.\r\nНет доступа к серверу или\r\nсервак вообще сейчас "
    "лежит...\r\nСтоит проверить брендмауэр\r\nили попытаться зайти позднее. ";
const char* const kNoSessionIdText =
    "Не могу получить SID\r\nНеправильно введено имя\r\nпользователя или пароль?";
const char* const kErrorCaption = "Error";
// "%1" is not a request placeholder here: QString::arg puts the reason in.
const char* const kInsecureText = "Не удалось установить защищённое соединение с форумом:\r\n%1.\r\n"
                                  "Вход остановлен, пароль не отправлен.";
// The one setting that lets a forum without TLS be used: named, never taken silently.
const char* const kNotTlsText = "Форум не отвечает по защищённому протоколу HTTPS:\r\n%1.\r\n"
                                "Вход остановлен, пароль не отправлен.\r\n"
                                "Если этот форум работает только без шифрования, укажите в config.ini\r\n"
                                "в разделе [net] строку https=0 (пароль тогда пойдёт открытым текстом).";
const char* const kTrustFileText = "Сертификаты из файла cafile не добавлены к доверенным:\r\n%1.";

// Why the figures were not refreshed, as the account panel and the tray tell it.
const char* const kNoAnswerReason = "нет ответа";
const char* const kRefusedReason = "соединение отклонено";
const char* const kInsecureReason = "нет защищённого соединения";
const char* const kNotTlsReason = "форум без HTTPS (см. https в config.ini)";
const char* const kLoggedOutReason = "не выполнен вход";
const char* const kNoFiguresReason = "на странице нет данных";

// Copies the bytes, so the request string may be a temporary.
QByteArray wire(const std::string& request) {
    return QByteArray(request.data(), static_cast<qsizetype>(request.size()));
}

// The view owns nothing and is valid only while the byte array lives unchanged.
std::string_view bytesOf(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

ForumSession::ForumSession(NamedValues& values, MessageBoxes& boxes, const LoginFields& fields,
                           QObject* parent)
    : QObject(parent)
    , m_values(values)
    , m_boxes(boxes)
    , m_fields(fields)
    , m_transport(values) {
    connect(&m_transport, &ForumTransport::reply, this, &ForumSession::handleReply);
    connect(&m_transport, &ForumTransport::secureConnectionFailed, this,
            &ForumSession::secureConnectionFailed);
    // Milliseconds of a steady clock, so setting the system time can neither shorten nor stretch
    // the gap between automatic log-ins.
    m_clock = [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
}

// Starts over from step 0 on a closed transport, whatever was going on before. The flags set here
// let endLogIn report the outcome once.
void ForumSession::logIn() {
    m_loggingIn = true;
    m_sessionIdGiven = false;
    tellTrustFileProblem();
    m_transport.close();
    m_stepCount = 0;
    setStep(0);
    sendRequestOfStep(0);
}

// Sets only the named step, not m_stepCount, and reuses the stored session id, so a poll repeats
// the last step without the three before it.
void ForumSession::poll() {
    setStep(3);
    sendRequestOfStep(3);
}

void ForumSession::logOut() {
    m_transport.close();
    m_stepCount = 0;
    setStep(0);
    for (const char* name : {"sid", "refer_sid", "msg"})
        m_values.set(name, std::string());
    // The member name must go too: while one is remembered, readPage takes a page without a name
    // as a sign of being logged out.
    for (QString* figure : {&m_memberName, &m_uploaded, &m_downloaded, &m_ratio})
        figure->clear();
    // Lets the next automatic log-in run without waiting for the gap.
    m_lastAutomaticLogIn.reset();
    m_loggedIn = false;
    m_loggingIn = false;
    emit loggedOut();
}

QString ForumSession::newMessages() const {
    return QString::fromStdString(m_values.text("msg"));
}

void ForumSession::setStep(int step) {
    m_values.set("step", step);
}

// Moves on and sends the next step's request. A count that wraps round to 0 sends nothing, so the
// sequence does not start itself again.
void ForumSession::advance() {
    m_stepCount = (m_stepCount + 1) % 4;
    setStep(m_stepCount);
    if (m_stepCount != 0)
        sendRequestOfStep(m_stepCount);
}

void ForumSession::sendRequestOfStep(int step) {
    switch (step) {
    case 0:
        m_transport.send(wire(logInPageRequest()));
        break;
    case 1:
        // The fields are read now, so what the member typed after pressing "войти" still counts.
        m_transport.send(
            wire(logInSubmissionRequest(m_fields.userName().toStdString(), m_fields.password().toStdString(),
                                        m_values.text("refer_sid"))));
        break;
    case 2:
        m_transport.send(wire(forumIndexRequest(m_values.text("sid"))));
        break;
    case 3:
        m_transport.send(wire(forumPageRequest(kPolledPage, m_values.text("sid"))));
        break;
    default:
        break;
    }
}

void ForumSession::handleReply(const QByteArray& reply) {
    // The failure box runs its own event loop; a late reply meanwhile must not move a log-in on that
    // is about to be closed, nor stack a second box on the first.
    if (m_showingFailure)
        return;
    // Uses the named step rather than m_stepCount, because poll() changes only the former.
    switch (m_values.number("step")) {
    case 0: {
        const Capture found = captureFormIds(bytesOf(reply));
        const std::optional<std::string> formId = firstForumId(found);
        if (formId) {
            m_values.set("refer_sid", *formId);
            advance();
        }
        // Both branches can run: an id followed by a start marker without its end sends the next
        // request, then failLogIn ends the log-in and closes the transport.
        if (!formId || found.failed)
            failLogIn(QString::fromUtf8(kNoFormIdText));
        break;
    }
    case 1: {
        const Capture found = captureSessionIds(bytesOf(reply), forumUsesHttps(m_values));
        const std::optional<std::string> sessionId = firstForumId(found);
        if (sessionId) {
            m_values.set("sid", *sessionId);
            // Set only during a log-in, so that readPage knows the next page decides its outcome.
            m_sessionIdGiven = m_loggingIn;
            advance();
        }
        if (!sessionId || found.failed)
            failLogIn(QString::fromUtf8(kNoSessionIdText));
        break;
    }
    // The index page's content is not looked at; its arrival alone moves the sequence on.
    case 2:
        advance();
        break;
    case 3:
        readPage(reply);
        break;
    default:
        break;
    }
}

// The outcome is signalled before the box opens, and the transport is closed only after the member
// dismisses it. Until then m_showingFailure makes handleReply drop replies.
void ForumSession::failLogIn(const QString& text) {
    endLogIn(false);
    m_showingFailure = true;
    m_boxes.inform(text, QString::fromUtf8(kErrorCaption), MessageBoxes::Icon::Error);
    m_showingFailure = false;
    m_transport.close();
}

void ForumSession::endLogIn(bool succeeded) {
    // Keeps a log-in from reporting two outcomes; outside a log-in the call does nothing.
    if (!m_loggingIn)
        return;
    m_loggingIn = false;
    m_sessionIdGiven = false;
    if (succeeded)
        emit logInSucceeded();
    else
        emit logInFailed();
}

// Once for each problem: the log-in goes on with the system's certificates alone.
void ForumSession::tellTrustFileProblem() {
    const QString problem = m_transport.trustFileProblem();
    if (problem.isEmpty() || problem == m_toldTrustFileProblem || m_showingFailure)
        return;
    // Remembered before the box opens; a different problem text is told again at a later log-in.
    m_toldTrustFileProblem = problem;
    m_showingFailure = true;
    m_boxes.inform(QString::fromUtf8(kTrustFileText).arg(problem), QString::fromUtf8(kErrorCaption),
                   MessageBoxes::Icon::Error);
    m_showingFailure = false;
}

void ForumSession::secureConnectionFailed(const QString& reason) {
    if (m_showingFailure)
        return;
    const bool notTls = m_transport.lastFailure() == ForumTransport::Failure::NotTls;
    // A failure at step 3 becomes a reason for the panel, so repeated polls do not stack up boxes.
    if (m_values.number("step") == 3) {
        emit pollFailed(QString::fromUtf8(notTls ? kNotTlsReason : kInsecureReason));
        return;
    }
    failLogIn(QString::fromUtf8(notTls ? kNotTlsText : kInsecureText).arg(reason));
}

// The gap keeps a log-in that ends on a logged-out page from restarting itself at once. The first
// attempt always passes, as no earlier time is stored.
void ForumSession::logInAgainIfAllowed() {
    if (m_values.text("password").empty())
        return;
    const qint64 now = m_clock();
    if (m_lastAutomaticLogIn && now - *m_lastAutomaticLogIn < kRelogInGapMs)
        return;
    m_lastAutomaticLogIn = now;
    logIn();
}

// Figures missing from the page keep their earlier values, and the figures signal carries that mix
// of new and old.
void ForumSession::readPage(const QByteArray& reply) {
    const ForumPage page = readForumPage(bytesOf(reply));
    // The forum's log-in form, or no name where an earlier page showed one.
    const bool loggedOut =
        !reply.isEmpty() && page.names.empty() && (page.logInForm || !m_memberName.isEmpty());
    // The message count is left out: a page holding only "2/5" updates "msg" but is still reported
    // as having no figures.
    const bool figuresFound = page.uploaded || page.downloaded || page.ratio || !page.names.empty();
    if (page.uploaded)
        m_uploaded = QString::fromStdString(*page.uploaded);
    if (page.downloaded)
        m_downloaded = QString::fromStdString(*page.downloaded);
    if (page.ratio)
        m_ratio = QString::fromStdString(*page.ratio);
    if (page.messages)
        m_values.set("msg", *page.messages);
    // With several names the last one stays, though loggedIn is emitted for each.
    for (const std::string& name : page.names) {
        m_memberName = QString::fromStdString(name);
        m_values.set("chat_username", name);
        m_loggedIn = true;
        emit loggedIn(m_memberName);
    }
    // The first page read with the session id this log-in was given tells whether it worked.
    if (m_sessionIdGiven)
        endLogIn(!page.names.empty());
    emit figures(m_memberName, m_uploaded, m_downloaded, m_ratio);
    // One poll result per reply, by order of precedence: an empty reply is no answer rather than a
    // log-out, and a log-in form without a name outweighs any figures found beside it.
    if (reply.isEmpty())
        emit pollFailed(QString::fromUtf8(m_transport.lastFailure() == ForumTransport::Failure::Refused
                                              ? kRefusedReason
                                              : kNoAnswerReason));
    else if (loggedOut)
        emit pollFailed(QString::fromUtf8(kLoggedOutReason));
    else if (figuresFound)
        emit pollSucceeded();
    else
        emit pollFailed(QString::fromUtf8(kNoFiguresReason));
    // Listeners hear of the page before a new log-in closes the transport and sets the step back
    // to 0.
    emit pageParsed();
    if (loggedOut)
        logInAgainIfAllowed();
}

} // namespace relquill
