#pragma once

#include "forum/forum_transport.h"

#include <QObject>
#include <QString>

namespace relquill {

class LoginFields;
class MessageBoxes;
class NamedValues;

// Logs the member in to the forum and reads the forum page at every poll. A step machine drives the
// requests: 0 log-in page, 1 log-in submission, 2 forum index, 3 forum page. The named value `step`
// says what the next reply answers; the step count is what advancing moves on from.
class ForumSession : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPolledPage = "portal.php?";

    ForumSession(NamedValues& values, MessageBoxes& boxes, const LoginFields& fields,
                 QObject* parent = nullptr);

    // Starts the log-in sequence from its beginning, whatever state the session is in.
    void logIn();
    // Reads the forum page again with the session id held.
    void poll();

    // 1 while the connection to the forum is open, else 0.
    int connected() const { return m_transport.connected(); }
    // The private-message counts, "new/unread"; empty until a page has shown them.
    QString newMessages() const;

    ForumTransport& transport() { return m_transport; }
    // Handles one reported reply according to `step`; public so tests can feed replies directly.
    void handleReply(const QByteArray& reply);

signals:
    void loggedIn(const QString& memberName);
    void figures(const QString& memberName, const QString& uploaded, const QString& downloaded,
                 const QString& ratio);
    void pageParsed();

private:
    void advance();
    void setStep(int step);
    void sendRequestOfStep(int step);
    void failLogIn(const QString& text);
    void readPage(const QByteArray& reply);

    NamedValues& m_values;
    MessageBoxes& m_boxes;
    const LoginFields& m_fields;
    ForumTransport m_transport;
    int m_stepCount = 0;
    bool m_showingFailure = false;
    QString m_memberName;
    QString m_uploaded;
    QString m_downloaded;
    QString m_ratio;
};

} // namespace relquill
