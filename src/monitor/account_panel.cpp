/*
 * Shows an account's transfer figures and message count in a small fixed-size panel, with a search
 * box and a right-click menu of poll intervals. The panel is built hidden; showPanel sizes the
 * values once and shows it, and showFigures and clearFigures change the texts. Writing figures
 * does not mark them as fresh: figuresRead and figuresNotRead report how a poll ended. Those two,
 * clearFigures and a timer all lead to showFreshness, which works out one warning line from the
 * last read time and the last failure, and greys the values while that line is not empty.
 */
#include "monitor/account_panel.h"

#include "core/named_values.h"
#include "core/text.h"
#include "monitor/poll_intervals.h"
#include "monitor/tracker_search.h"
#include "platform/shell_opener.h"
#include "widgets/desktop_look.h"
#include "widgets/fixed_colours.h"
#include "widgets/plain_text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace relquill {

namespace {

// The right edge of the row labels, which start at 15 and are 50 wide.
constexpr int kValueLeft = 65;
constexpr int kValueMinWidth = 11;
constexpr int kValueHeight = 17;
constexpr int kFreshnessCheckMs = 5000;
const char* const kGrey = "#808080";
const char* const kAgedReason = "нет ответа"; // polls went by without any outcome at all

// The colour asked for is only a wish: readableTextOn may adapt it to the widget's window colour,
// so the widget's palette must have its background before this runs.
void setTextColour(QWidget* widget, const QString& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, readableTextOn(QColor(colour), palette.color(QPalette::Window)));
    widget->setPalette(palette);
}

} // namespace

AccountPanel::AccountPanel(NamedValues& values, ShellOpener& shell, QString forumHost, QWidget* parent)
    : QWidget(parent)
    , m_values(values)
    , m_shell(shell)
    , m_forumHost(std::move(forumHost)) {
    // Font and palette are set before any child is made: addValue derives its bold font and its
    // text colour from what the label inherits, and buildMenu copies the panel's font.
    setFixedSize(kWidth, kHeight);
    setFont(classicFont());
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    look.setColor(QPalette::WindowText, look.color(QPalette::ButtonText));
    setPalette(look);
    setAutoFillBackground(true);

    m_caption = addLabel(QString(), 0, 2, kWidth, 15);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    addLabel(QStringLiteral("Раздал:"), 15, 25, 50, 15);
    m_uploaded = addValue(25, QStringLiteral("#008000"));
    addLabel(QStringLiteral("Скачал:"), 15, 40, 50, 15);
    m_downloaded = addValue(40, QStringLiteral("#FF0000"));
    addLabel(QStringLiteral("Ратио:"), 15, 55, 50, 15);
    m_ratio = addValue(55, QStringLiteral("#0000FF"));
    addLabel(QStringLiteral("ЛС:"), 15, 70, 50, 15);
    m_messages = addValue(70, QStringLiteral("#008080"));

    // A one-pixel silver line down the middle of its 5 x 60 box.
    auto* separator = new QWidget(this);
    separator->setGeometry(137, 25, 1, 60);
    QPalette silver = separator->palette();
    silver.setColor(QPalette::Window, QColor(QStringLiteral("#C0C0C0")));
    separator->setPalette(silver);
    separator->setAutoFillBackground(true);

    addLabel(QStringLiteral("поиск:"), 150, 25, 37, 12);
    m_searchBox = new QLineEdit(this);
    m_searchBox->setGeometry(150, 40, 115, 20);
    m_searchBox->installEventFilter(this);

    buildMenu();
    // An explicit hide, so that showing the parent does not bring the panel up before showPanel is
    // called.
    setVisible(false);

    // Both the read time and the age measured from it use this one clock, so a replacement keeps
    // them consistent.
    m_clock = [] { return QDateTime::currentDateTime(); };
    m_freshnessTimer.setInterval(kFreshnessCheckMs);
    connect(&m_freshnessTimer, &QTimer::timeout, this, &AccountPanel::checkFreshness);
    // Runs while the panel is hidden too; until a first read there is no warning line to show, so
    // these checks change nothing.
    m_freshnessTimer.start();
}

QLabel* AccountPanel::addLabel(const QString& text, int left, int top, int width, int height) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText); // forum texts are shown as they are, never as markup
    label->setGeometry(left, top, width, height);
    return label;
}

QLabel* AccountPanel::addValue(int top, const QString& colour) {
    QLabel* label = addLabel(QString(), kValueLeft, top, kValueMinWidth, kValueHeight);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColour(label, colour);
    // Kept on the label itself so that showFreshness can bring the colour back after greying.
    label->setProperty("freshColour", colour);
    // Sized to its text when the panel first shows (showPanel): a panel hidden at start measures nothing.
    label->setText(QStringLiteral("0"));
    return label;
}

// No layout manages these labels, so each new text needs a resize by hand, after setText because
// the size hint depends on the text. A hint of 8 gives width 11, a hint of 70 gives 70.
void AccountPanel::setValue(QLabel* label, const QString& text) {
    label->setText(text);
    label->resize(std::max(kValueMinWidth, label->sizeHint().width()), kValueHeight);
}

void AccountPanel::buildMenu() {
    m_menu = new QMenu(this);
    m_menu->setFont(font()); // a pop-up is a window of its own and does not take the panel's font
    for (int row = 0; row < static_cast<int>(kPollIntervals.size()); ++row) {
        QAction* action =
            m_menu->addAction(QString::fromUtf8(kPollIntervals[static_cast<std::size_t>(row)].text));
        // The row is captured by value, as the loop variable is gone by the time an entry is
        // picked.
        connect(action, &QAction::triggered, this, [this, row] { chooseInterval(row); });
    }
}

void AccountPanel::showPanel() {
    if (!m_valuesSized) {
        m_valuesSized = true;
        for (QLabel* value : {m_uploaded, m_downloaded, m_ratio, m_messages})
            setValue(value, value->text());
    }
    show();
}

// An empty name leaves the caption and all three figures as they were. With uploaded given,
// downloaded empty and ratio given, only uploaded changes and the old ratio stays.
void AccountPanel::showFigures(const QString& name, const QString& uploaded, const QString& downloaded,
                               const QString& ratio) {
    // The figures arrive in this order; the first one missing ends the update.
    if (!name.isEmpty()) {
        m_caption->setText(QString::fromStdString(fillMask("приветствую, %1", {name.toStdString()})));
        const std::array<std::pair<QLabel*, const QString*>, 3> figures{
            {{m_uploaded, &uploaded}, {m_downloaded, &downloaded}, {m_ratio, &ratio}}};
        for (const auto& [label, text] : figures) {
            if (text->isEmpty())
                break;
            setValue(label, *text);
        }
    }
    // The message count is no argument: it must be in the "msg" value before this call. It is
    // refreshed even when the name is empty.
    setValue(m_messages, QString::fromStdString(m_values.text("msg")));
}

void AccountPanel::clearFigures() {
    m_caption->setText(QStringLiteral("вход не выполнен"));
    for (QLabel* value : {m_uploaded, m_downloaded, m_ratio, m_messages})
        setValue(value, QStringLiteral("0"));
    // An invalid time means nothing has been read, so showFreshness arrives at an empty line, and
    // a grey panel gets its colours back.
    m_lastRead = QDateTime();
    m_failure.clear();
    showFreshness();
}

void AccountPanel::chooseInterval(int row) {
    if (row < 0 || row >= static_cast<int>(kPollIntervals.size()))
        return;
    const int milliseconds = kPollIntervals[static_cast<std::size_t>(row)].milliseconds;
    // Emitted before the value is stored: a directly connected slot still finds the old
    // "update_time" here, while one on settingsChanged finds the new one.
    emit intervalChosen(milliseconds);
    m_values.set("update_time", Value(milliseconds));
    emit settingsChanged();
}

void AccountPanel::search(const QString& typed) {
    m_shell.openUrl(
        QString::fromStdString(trackerSearchAddress(m_forumHost.toStdString(), typed.toStdString())));
}

QString AccountPanel::caption() const {
    return m_caption->text();
}

void AccountPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        m_menu->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The key press is seen before the search box handles it; returning true ends its journey. Return
// and the keypad's Enter are separate key codes, so both are tested.
bool AccountPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_searchBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Taken here, so Enter neither beeps nor reaches a default button.
            search(m_searchBox->text());
            m_searchBox->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AccountPanel::figuresRead() {
    m_lastRead = m_clock();
    m_failure.clear();
    showFreshness();
}

// The last read time stays, so the warning can still say how old the figures are. An empty reason
// is replaced because an empty m_failure means that nothing failed.
void AccountPanel::figuresNotRead(const QString& reason) {
    m_failure = reason.isEmpty() ? QString::fromUtf8(kAgedReason) : reason;
    showFreshness();
}

// Figures also age when no poll reports back at all, and only the timer notices that.
void AccountPanel::checkFreshness() {
    showFreshness();
}

void AccountPanel::showFreshness() {
    QString line;
    // Nothing read yet: the panel is not shown, and its zeros claim nothing.
    if (m_lastRead.isValid()) {
        long long interval = m_values.number("update_time");
        if (interval <= 0)
            interval = kDefaultPollIntervalMs;
        // With an interval of 300000 ms, figures count as aged once more than 600000 ms have
        // passed, so a single late poll raises no warning. A reported failure does not wait for
        // this.
        const bool aged = m_lastRead.msecsTo(m_clock()) > 2 * interval;
        if (!m_failure.isEmpty() || aged)
            line = QStringLiteral("обновлено в %1, %2")
                       .arg(m_lastRead.toString(QStringLiteral("HH:mm")),
                            m_failure.isEmpty() ? QString::fromUtf8(kAgedReason) : m_failure);
    }
    // The timer comes here every five seconds; an unchanged line must not repaint the labels or
    // emit the signal again.
    if (line == m_staleLine)
        return;
    m_staleLine = line;
    for (QLabel* label : {m_uploaded, m_downloaded, m_ratio, m_messages})
        setTextColour(label,
                      line.isEmpty() ? label->property("freshColour").toString() : QString::fromUtf8(kGrey));
    setToolTip(plainHint(line));
    // An empty line tells listeners that the warning is over.
    emit freshnessChanged(line);
}

} // namespace relquill
