#include "widgets/plain_text.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace relquill {
namespace {

// A document that records every resource (picture, style sheet) its text asks for instead of reading it.
class RecordingDocument : public QTextDocument {
public:
    QStringList asked;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        asked << name.toString();
        return QTextDocument::loadResource(type, QUrl()); // nothing is read
    }
};

// What Qt makes of a text given to a tooltip, "What's this" or a label in its automatic format.
QString shownAsQtGuesses(const QString& text, QStringList* asked) {
    RecordingDocument document;
    if (Qt::mightBeRichText(text))
        document.setHtml(text);
    else
        document.setPlainText(text);
    document.documentLayout()->documentSize(); // lays it out, loading what it refers to
    *asked = document.asked;
    return document.toPlainText();
}

const QString kHostile[] = {
    QStringLiteral("неизвестный тег [abc=<img src=/dev/zero>]"),
    QStringLiteral("<img src=\"file:///dev/zero\">"),
    QStringLiteral("<qt>bold <b>x</b> &amp; &lt;</qt>"),
    QStringLiteral("<style>p{background:url(/dev/zero)}</style>text"),
    QStringLiteral("two\nlines  and   spaces"),
    QStringLiteral("plain"),
};

TEST(PlainText, HintsShowOutsideTextLiterallyAndLoadNothing) {
    for (const QString& text : kHostile) {
        // Unguarded, the hostile texts ask for a file; guarded, none does.
        QStringList asked;
        const QString hint = plainHint(text);
        EXPECT_EQ(shownAsQtGuesses(hint, &asked), text) << hint.toStdString();
        EXPECT_TRUE(asked.isEmpty()) << asked.join(' ').toStdString();
    }
    QStringList asked;
    shownAsQtGuesses(kHostile[0], &asked);
    EXPECT_FALSE(asked.isEmpty()); // what the guard is for

    EXPECT_EQ(plainHint(QString()), QString()); // no hint stays no hint
    const QString longText = QString(kLongestHint, QLatin1Char('<')) + QStringLiteral("more");
    QStringList none;
    EXPECT_EQ(shownAsQtGuesses(plainHint(longText), &none),
              QString(kLongestHint, QLatin1Char('<')) + QChar(0x2026));
}

TEST(PlainText, TooltipsAndLabelsShowTheTextAsWritten) {
    for (const QString& text : kHostile) {
        QLabel label;
        label.setText(QStringLiteral("<b>before</b>")); // a label may have been rich before
        setPlainText(label, text);
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
        EXPECT_EQ(label.text(), text);

        QWidget owner;
        owner.show();
        QToolTip::showText(owner.mapToGlobal(QPoint(1, 1)), plainHint(text), &owner);
        ASSERT_TRUE(QToolTip::isVisible());
        QStringList asked;
        EXPECT_EQ(shownAsQtGuesses(QToolTip::text(), &asked), text);
        EXPECT_TRUE(asked.isEmpty());
        QToolTip::hideText();
    }
}

} // namespace
} // namespace relquill
