#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace relquill {

// An embedded HTML view. Pages are loaded from memory (no size limit); file:// pictures load.
class HtmlView {
public:
    virtual ~HtmlView() = default;
    virtual QWidget* widget() = 0;
    // Loads a whole page; `baseFolder` is where relative and file:// addresses resolve.
    virtual void setPage(const QString& html, const QString& baseFolder) = 0;
    // Replaces the page keeping the reader's scroll position.
    virtual void updatePage(const QString& html, const QString& baseFolder) = 0;
    virtual void showBlank() = 0; // "about:blank"
};

// Makes HTML views; windows that show pages take theirs from here, so tests can hand out fakes.
class HtmlViewFactory {
public:
    virtual ~HtmlViewFactory() = default;
    virtual std::unique_ptr<HtmlView> create() = 0;
};

} // namespace relquill
