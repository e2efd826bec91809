#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace relquill {

// An embedded HTML view. Pages are loaded from memory (no size limit) and are inert: no page script
// runs, the page reads nothing but the pictures and style sheets it names inside its base folder, and
// it navigates nowhere (a click on a web link goes to the member's browser).
class HtmlView {
public:
    virtual ~HtmlView() = default;
    virtual QWidget* widget() = 0;
    // Loads a whole page; `baseFolder` is where relative and file:// addresses resolve.
    virtual void setPage(const QString& html, const QString& baseFolder) = 0;
    // Like setPage, for a new version of the page being read: the reader's scroll position stays.
    virtual void updatePage(const QString& html, const QString& baseFolder) = 0;
    virtual void showBlank() = 0; // "about:blank"
    // Scrolls to the end of the page, once the page last set has loaded.
    virtual void scrollToEnd() = 0;
    // Gets ready for a first page soon, so that it shows at once: whatever is slow to start is started
    // now, from the event loop. Views with nothing to start ignore it.
    virtual void prepare() {}

    // `ready` runs each time the page last set or updated is there to be seen (loaded, or given up).
    void onPageReady(std::function<void()> ready) { m_ready = std::move(ready); }

protected:
    void pageReady() {
        if (m_ready)
            m_ready();
    }

private:
    std::function<void()> m_ready;
};

// Makes HTML views; windows that show pages take theirs from here, so tests can hand out fakes.
class HtmlViewFactory {
public:
    virtual ~HtmlViewFactory() = default;
    virtual std::unique_ptr<HtmlView> create() = 0;
};

} // namespace relquill
