#pragma once

#include "forum/forum_transport.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace relquill {

class LoginFields;
class MessageBoxes;
class NamedValues;

// Logs the member in to the forum and reads the forum page at every poll. A step machine drives the
// requests: 0 log-in page, 1 log-in submission, 2 forum index, 3 forum page. The named value `step`
// says what the next reply answers; the step count is what advancing moves on from.
//
// A log-in ends in `logInSucceeded` once the forum gave a session id and its page shows the member,
// or in `logInFailed`: only then may the credentials it used be saved.
//
// Every poll ends in `pollSucceeded` or `pollFailed`, so the figures can be shown for what they are.
// A page that shows the member logged out while a password is saved logs in again by itself, at most
// once every kRelogInGapMs, so that a wrong password cannot hammer the forum.
class ForumSession : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPolledPage = "portal.php?";
    static constexpr qint64 kRelogInGapMs = qint64(5) * 60 * 1000;
    // Milliseconds on a clock that only moves forward.
    using Clock = std::function<qint64()>;

    ForumSession(NamedValues& values, MessageBoxes& boxes, const LoginFields& fields,
                 QObject* parent = nullptr);

    // Starts the log-in sequence from its beginning, whatever state the session is in.
    void logIn();
    // Reads the forum page again with the session id held.
    void poll();
    // "выйти из аккаунта": the connection closes (a reply still on its way is dropped), the session id,
    // the member's name and figures are forgotten, and nothing logs in again by itself until the next
    // log-in. The saved password is the log-in window's business.
    void logOut();
    // Whether a page has shown the member logged in since the last log-out.
    bool isLoggedIn() const { return m_loggedIn; }

    // 1 while the connection to the forum is open, else 0.
    int connected() const { return m_transport.connected(); }
    // The private-message counts, "new/unread"; empty until a page has shown them.
    QString newMessages() const;

    ForumTransport& transport() { return m_transport; }
    // Tests drive time through this instead of waiting five minutes.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Handles one reported reply according to `step`; public so tests can feed replies directly.
    void handleReply(const QByteArray& reply);

signals:
    void loggedIn(const QString& memberName);
    // The log-in sequence started by `logIn` is over: the forum took the credentials and its page
    // shows the member logged in, or it did not (nothing answered, no session id, no member on the page).
    void logInSucceeded();
    void logInFailed();
    void loggedOut();
    void figures(const QString& memberName, const QString& uploaded, const QString& downloaded,
                 const QString& ratio);
    void pageParsed();
    // The page just read carried the member's figures.
    void pollSucceeded();
    // A poll brought no figures; `reason` says why, in the member's words.
    void pollFailed(const QString& reason);

private:
    void advance();
    void setStep(int step);
    void sendRequestOfStep(int step);
    void failLogIn(const QString& text);
    void readPage(const QByteArray& reply);
    void secureConnectionFailed(const QString& reason);
    void tellTrustFileProblem();
    void logInAgainIfAllowed();
    void endLogIn(bool succeeded);

    NamedValues& m_values;
    MessageBoxes& m_boxes;
    const LoginFields& m_fields;
    ForumTransport m_transport;
    int m_stepCount = 0;
    bool m_showingFailure = false;
    bool m_loggedIn = false;
    // A log-in sequence is under way and has not ended yet; and whether the forum gave it a session id.
    bool m_loggingIn = false;
    bool m_sessionIdGiven = false;
    Clock m_clock;
    std::optional<qint64> m_lastAutomaticLogIn;
    QString m_toldTrustFileProblem;
    QString m_memberName;
    QString m_uploaded;
    QString m_downloaded;
    QString m_ratio;
};

} // namespace relquill
