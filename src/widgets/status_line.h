#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QString>

namespace relquill {

// A one-line label that never cuts its text off at its edge: a text too long for it loses its middle
// ("начало…конец"), and the whole text is its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_full; }
    // Whether the text shown is shortened.
    bool isElided() const { return text() != m_full; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_full;
};

// A window's status bar whose messages (QStatusBar::showMessage) are shown whole or elided in the middle
// with the whole text as tooltip, in the room the permanent widgets leave; with no message, a resting
// text shows there instead.
class StatusLine : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    void setRestingText(const QString& text);
    ElidedLabel* line() const { return m_line; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(const QString& message);

    ElidedLabel* m_line;
    QString m_resting;
};

} // namespace relquill
