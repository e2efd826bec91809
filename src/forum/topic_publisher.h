#pragma once

#include "forum/forum_transport.h"
#include "forum/posting_page.h"
#include "forum/posting_request.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace relquill {

class NamedValues;

// Publishes a release topic through the forum's posting form with the member's session: asks for
// the form, attaches the .torrent (the board answers the form again with the attachment in it), waits
// until the form is old enough for the board to take it, and submits it with "post" (or "save" for a
// draft). It has a connection of its own, so the polling never supersedes one of its requests.
//
// Never twice: a submission is sent once and never repeated by itself. When its answer is lost
// (the connection closed or went silent after the request was written), `answerLost` says that the
// forum may have the topic. A form that comes back as the log-in page ends with `sessionEnded` before
// anything was submitted; the caller logs in again and calls `publish` once more.
class TopicPublisher : public QObject {
    Q_OBJECT
public:
    // The board refuses a form submitted within 2 s of the page's making; its clock is not ours, so
    // the wait runs from the page's arrival with a margin.
    static constexpr int kFormWaitMs = 2500;

    struct Topic {
        int forumNumber = 0;
        QString subject;
        QString message;
        std::optional<Attachment> torrent;
        bool draft = false; // "save": kept on the board as a draft
    };

    enum class Stage { Idle, Form, Attaching, Waiting, Submitting };

    // Constructed with the program, before config.ini is read: its connection sets the forum's host and
    // ports in the named values as the session's does.
    explicit TopicPublisher(NamedValues& values, QObject* parent = nullptr);

    // Starts; false (and nothing starts) while a publication is under way or without a session id.
    bool publish(const Topic& topic, const QString& sessionId);
    // Stops before the final submission; once that has been sent, the answer is awaited all the same.
    void stop();
    Stage stage() const { return m_stage; }
    bool running() const { return m_stage != Stage::Idle; }

    ForumTransport& transport() { return m_transport; }
    QTimer& formWait() { return m_formWait; }
    // The wait's end; public so tests need not wait 2.5 s.
    void formOldEnough();
    // Handles one reply as the stage says; public so tests can feed replies directly.
    void handleReply(const QByteArray& reply);

signals:
    // What is being done, in the member's words.
    void progressed(const QString& text);
    // The topic's address ("https://HOST/viewtopic.php?f=N&t=T"), or the draft kept.
    void published(const QString& topicAddress);
    void draftSaved();
    // Nothing was posted; `reason` says why, as plain text (the board's own message where it gave one).
    void failed(const QString& reason);
    // The submission went out and its answer never came: the forum may have the topic.
    void answerLost();
    // The forum asked for a log-in instead of giving the form; nothing was submitted.
    void sessionEnded();
    void stopped();

private:
    void askForForm();
    void formArrived(const PostingPage& page);
    void submit(const char* button, const std::optional<Attachment>& attachment);
    void nothingCame();
    void answerWasLost();
    void finish();
    void fail(const QString& reason);
    QString topicAddress(const std::string& topic) const;

    NamedValues& m_values;
    ForumTransport m_transport;
    QTimer m_formWait;
    Stage m_stage = Stage::Idle;
    Topic m_topic;
    QString m_sessionId;
    PostingPage m_form;        // the one waiting to be submitted
    bool m_attachNext = false; // the wait ends in attaching the torrent, not in the submission
};

} // namespace relquill
