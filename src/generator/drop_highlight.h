#pragma once

#include <QColor>
#include <QWidget>

namespace relquill {

class MediaDrop;

// Outlines a window while a file it would take is dragged over it, so the member sees where to let go.
// It lies over the whole window and takes no mouse input; the outline is the palette's highlight
// colour, moved just far enough toward black or white to stand out 3:1 against the window.
class DropHighlight : public QWidget {
    Q_OBJECT
public:
    DropHighlight(QWidget& window, MediaDrop& drop);

    // The outline's colour in the window's palette as it is now.
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovering(bool over);
};

} // namespace relquill
