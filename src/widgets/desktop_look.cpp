#include "widgets/desktop_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

namespace relquill {

namespace {

constexpr int kHintDelayMs = 500;
constexpr int kHintShownMs = 5000;

class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return kHintDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Qt keeps a hint up for ten seconds or more; ours go after five.
class HintDuration : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->toolTip().isEmpty())
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, kHintShownMs);
        return true;
    }
};

QPointer<HintDuration> g_hintDuration;

} // namespace

QFont fontOrSansSerif(const QString& family, int pointSize, bool bold) {
    // Asking for a family the desktop lacks costs a whole font match, and every window asks at start:
    // the answer holds for the run, so each family is looked up once.
    static QHash<QString, QString> chosenFamilies;
    auto chosen = chosenFamilies.constFind(family);
    if (chosen == chosenFamilies.cend())
        chosen = chosenFamilies.insert(family,
                                       QFontDatabase::hasFamily(family)
                                           ? family
                                           : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QFont font(*chosen, pointSize);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    return font;
}

void moveToScreenCentre(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

QFont classicFont(bool bold) {
    return fontOrSansSerif(QStringLiteral("MS Sans Serif"), 8, bold);
}

namespace {

// Narrows `widget`'s font (condensed first, then smaller down to 6 pt) until `text` fits `room` pixels.
void fitTextFont(QWidget* widget, const QString& text, int room) {
    QFont font = widget->font();
    const auto fits = [&] { return QFontMetrics(font).horizontalAdvance(text) <= room; };
    for (int stretch : {int(QFont::Unstretched), int(QFont::SemiCondensed), int(QFont::Condensed)}) {
        font.setStretch(stretch);
        if (fits())
            break;
    }
    for (qreal size = font.pointSizeF(); !fits() && size > 6.0;) {
        size -= 0.5;
        font.setPointSizeF(size);
    }
    widget->setFont(font);
}

} // namespace

void fitFontToWidth(QLabel* label) {
    fitTextFont(label, label->text(), label->contentsRect().width() - 2 * label->margin());
}

void fitFontToWidth(QPushButton* button) {
    // The caption is drawn inside the button's frame; a pixel of air on each side keeps it off the edge.
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    fitTextFont(button, button->text(), button->width() - 2 * (frame + 1));
}

void fitFontToWidth(QCheckBox* box) {
    const QStyle* style = box->style();
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    fitTextFont(box, box->text(), box->width() - indicator - 1);
}

void installHintLook() {
    if (g_hintDuration || !qApp)
        return;
    g_hintDuration = new HintDuration(qApp);
    qApp->installEventFilter(g_hintDuration);
    QApplication::setStyle(new HintTimingStyle);

    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor(0xC0, 0xDC, 0xC0));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(palette);
    QToolTip::setFont(fontOrSansSerif(QStringLiteral("Tahoma"), 8));
}

} // namespace relquill
