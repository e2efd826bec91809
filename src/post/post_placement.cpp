#include "post/post_placement.h"

#include "post/post_window.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace relquill {

namespace {

constexpr int kMargin = 10;
constexpr int kRowStep = 25; // a 20-pixel button and the gap below it
constexpr int kMinimumEditorHeight = 100;

class ToolbarFlow : public QObject {
public:
    explicit ToolbarFlow(QWidget& toolbar)
        : QObject(&toolbar)
        , m_toolbar(toolbar)
        , m_height(toolbar.height()) {
        for (auto* button : toolbar.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            m_places.emplace_back(button, button->geometry());
        std::sort(m_places.begin(), m_places.end(),
                  [](const auto& a, const auto& b) { return a.second.left() < b.second.left(); });
        toolbar.installEventFilter(this);
    }

    // The narrowest toolbar that shows every button: the widest button with its margins.
    int minimumWidth() const {
        int widest = 0;
        for (const auto& [button, place] : m_places)
            widest = std::max(widest, place.width());
        return widest + 2 * kMargin;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_toolbar && event->type() == QEvent::Resize)
            flow();
        return false;
    }

private:
    // Buttons keep their places while they fit; the first one that would be cut off starts a new row
    // at the left margin, and the buttons after it follow it at their usual distances.
    void flow() {
        const int width = m_toolbar.width();
        int row = 0;
        int shift = 0;
        for (const auto& [button, place] : m_places) {
            if (place.right() - shift >= width - kMargin / 2 && place.left() - shift > kMargin) {
                ++row;
                shift = place.left() - kMargin;
            }
            button->move(place.left() - shift, place.top() + row * kRowStep);
        }
        m_toolbar.setFixedHeight(m_height + row * kRowStep);
    }

    QWidget& m_toolbar;
    int m_height;
    std::vector<std::pair<QPushButton*, QRect>> m_places;
};

} // namespace

void fitPostWindowToSmallScreens(PostWindow& window) {
    QPushButton* first = window.button(QStringLiteral("b"));
    QPushButton* lastTag = window.button(QStringLiteral("url"));
    if (!first || !first->parentWidget() || !lastTag)
        return;
    auto* flow = new ToolbarFlow(*first->parentWidget());
    const int tagsWidth = lastTag->geometry().right() + kMargin;
    window.setMinimumSize(std::max(tagsWidth, flow->minimumWidth()),
                          window.titleBox()->sizeHint().height() + 3 * kRowStep + kMinimumEditorHeight);
}

} // namespace relquill
