#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace relquill::test {

// Types `text` key by key, as a keyboard with that layout would; QTest::keyClicks knows only ASCII.
inline void typeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace relquill::test
