#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace relquill::test {

// The forum's posting form on 127.0.0.1, strict the way the board is: it serves the form (windows-1251)
// with a fresh token, hidden fields the program cannot foresee, a ticked check box and a select; and
// it takes a submission only with the session's id and browser name, the token it served, every field
// it served, and no sooner than 2 s after the form was made (sooner is "cancel": back to the section,
// nothing posted). "add_file" answers the form again with the attachment in it; "post" makes the
// topic; "save" keeps a draft.
class PostingBoard : public QObject {
    Q_OBJECT
public:
    enum class Fault {
        None,
        NoForm,        // the page holds no posting form
        NoToken,       // the form has no form_token
        LogInPage,     // the session has ended: the log-in page comes instead of the form
        ErrorBox,      // the submission is refused with a message that holds markup
        Koi8Page,      // the answer says it is in KOI8-R
        HugePage,      // the form page is padded to 3 MiB
        OtherHost,     // the form's action leads to another host
        SilentPost,    // the final submission is read and never answered
        ClosePost,     // the connection closes as soon as the final submission has come
        DropAttachment // "add_file" answers the form without the attachment
    };

    struct Topic {
        int forum = 0;
        QString subject; // as the board stores it (windows-1251 with &#N; references decoded)
        QString message;
        QByteArray torrent;
        QString torrentName;
        bool draft = false;
    };

    explicit PostingBoard(QObject* parent = nullptr);
    ~PostingBoard() override;
    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    void setSessionId(const QString& sid) { m_sessionId = sid; }
    void setFault(Fault fault) { m_fault = fault; }
    // The board's clock in seconds; tests move it instead of waiting.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    const QList<Topic>& topics() const { return m_topics; }
    // Why each refused submission was refused, in order.
    const QStringList& refusals() const { return m_refusals; }
    int submissions() const { return m_submissions; }
    int formRequests() const { return m_formRequests; }

    static QByteArray browserName();
    // The answer to one request (its head and body) as this board gives it; for a forum that serves the
    // posting form beside its other pages.
    QByteArray respond(const QByteArray& head, const QByteArray& body);

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    QByteArray answer(const QByteArray& head, const QByteArray& body, bool& silent, bool& close);
    // The whole answer: the form with a fresh token.
    QByteArray formPage(int forum, const QString& extraHidden, const QString& error);
    QByteArray submission(const QByteArray& head, const QByteArray& body, int forum, bool& silent,
                          bool& close);
    QByteArray refuse(const QString& why, int forum);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QString m_sessionId = QStringLiteral("5e5510n1d");
    Fault m_fault = Fault::None;
    std::function<qint64()> m_clock;
    QString m_token;
    qint64 m_madeAt = 0;
    int m_nextToken = 1;
    QByteArray m_pendingTorrent; // attached, waiting for the post
    QString m_pendingTorrentName;
    QList<Topic> m_topics;
    QStringList m_refusals;
    int m_submissions = 0;
    int m_formRequests = 0;
};

} // namespace relquill::test
