#pragma once

#include "forum/topic_publisher.h"
#include "support/test_forum/posting_board.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

namespace relquill::test {

// The board's clock, moved by the test: whenever the publisher says it waits for the form to age,
// the clock jumps past the board's 2-second rule and the wait ends at once. A test that wants the
// publisher's own timer to end the wait switches `ageForms` off.
struct BoardClock {
    qint64 now = 1700000000;
    bool ageForms = true;

    void drive(PostingBoard& board, TopicPublisher& publisher) {
        board.setClock([this] { return now; });
        QObject::connect(&publisher, &TopicPublisher::progressed, [this, &publisher](const QString& text) {
            if (text.startsWith(QStringLiteral("ожидание")) && ageForms) {
                now += 3;
                QMetaObject::invokeMethod(&publisher, &TopicPublisher::formOldEnough, Qt::QueuedConnection);
            }
        });
    }
};

} // namespace relquill::test
