#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace relquill {

// The Post window's publishing row: "опубликовать" and "сохранить черновик"; while a publication runs,
// what it is doing and "остановить"; at its end what came of it, and the topic's address as a button
// that opens it. Every text shows as plain text: the forum's messages come from the network.
class PublishBar : public QWidget {
    Q_OBJECT
public:
    explicit PublishBar(QWidget* parent = nullptr);

    QPushButton* publishButton() const { return m_publish; }
    QPushButton* draftButton() const { return m_draft; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* topicButton() const { return m_topic; }
    QString statusText() const;

    // A publication is under way: what it does now; nothing else can be started.
    void showRunning(const QString& text);
    // It has ended (or never started): why, and the buttons are free again.
    void showEnded(const QString& text);
    // It has ended with a topic.
    void showTopic(const QString& address);

signals:
    void publishRequested(bool draft);
    void stopRequested();
    void topicOpened(const QString& address);

private:
    QPushButton* m_publish = nullptr;
    QPushButton* m_draft = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_topic = nullptr;
    QLabel* m_status = nullptr;
    QString m_address;
};

} // namespace relquill
