#pragma once

#include "forum/topic_publisher.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace relquill {

class FileDialogs;
class ForumSession;
class MessageBoxes;
class NamedValues;
class PublishBar;
class ShellOpener;

// What one publication takes from the release and its post.
struct PublishingSource {
    QString section;         // the section's name, as the member knows it
    QString newTopicAddress; // the section's URL: only its forum number is used
    QString title;           // the topic's title and text as the Post window holds them
    QString text;
    QString torrentPath;         // the .torrent the release keeps ("" for none)
    QString topicAddress;        // the topic it was published as ("" for none)
    bool expectsTorrent = false; // the section fills fields from the release's torrent
    QPointer<QObject> release;   // whom the topic is recorded with
};

// "опубликовать" and "сохранить черновик" of the Post window: checks what will be published and asks
// the member to confirm it, then runs the publisher with the forum session's id and shows its progress
// and result in the publishing bar. The topic's address goes back to the release. Never twice: one
// publication at a time; a release that has a topic, or whose last answer was lost, asks first; a
// lost answer is never sent again by itself.
class TopicPublishing : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The release the Post window's post was generated from; nothing when there is none.
        std::function<std::optional<PublishingSource>()> source;
        // The topic made for that release (when it is still there).
        std::function<void(QObject* release, const QString& topicAddress)> recordTopic;
    };

    TopicPublishing(TopicPublisher& publisher, ForumSession& session, NamedValues& values,
                    MessageBoxes& boxes, FileDialogs& dialogs, ShellOpener& shell, Hooks hooks,
                    QObject* parent = nullptr);

    // Connects a Post window's publishing bar (the one there is).
    void attach(PublishBar& bar);
    void publish(bool draft);

private:
    std::optional<PublishingSource> checkedSource();
    bool confirm(const PublishingSource& source, const QString& torrentPath, qint64 torrentBytes);
    std::optional<Attachment> torrentOf(const PublishingSource& source, QString& path, bool& refused);
    void start();
    void ended(const QString& text);
    void published(const QString& address);
    void answerLost();
    void sessionEnded();

    TopicPublisher& m_publisher;
    ForumSession& m_session;
    NamedValues& m_values;
    MessageBoxes& m_boxes;
    FileDialogs& m_dialogs;
    ShellOpener& m_shell;
    Hooks m_hooks;
    QPointer<PublishBar> m_bar;
    QPointer<QObject> m_release;   // of the publication under way
    TopicPublisher::Topic m_topic; // the publication under way
    bool m_loggedInAgain = false;  // once per publication
    QString m_lostFor;             // the title whose last answer was lost
};

} // namespace relquill
