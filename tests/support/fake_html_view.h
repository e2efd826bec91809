#pragma once

#include "platform/html_view.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace relquill::test {

// An HTML view that records what it is asked to show; its pages are ready at once unless held. Its widget is
// a plain QWidget made on first use; whoever puts it in a layout owns it from then on.
class FakeHtmlView : public HtmlView {
public:
    FakeHtmlView() = default;
    FakeHtmlView(const FakeHtmlView&) = delete;
    FakeHtmlView& operator=(const FakeHtmlView&) = delete;
    ~FakeHtmlView() override { delete m_widget.data(); }

    QWidget* widget() override {
        ++widgetCalls;
        if (!m_widget)
            m_widget = new QWidget;
        return m_widget;
    }
    void setPage(const QString& html, const QString& baseFolder) override {
        pages << html;
        baseFolders << baseFolder;
        shown << html;
        readyUnlessHeld();
    }
    void updatePage(const QString& html, const QString& baseFolder) override {
        updates << html;
        pages << html;
        baseFolders << baseFolder;
        shown << html;
        readyUnlessHeld();
    }
    void showBlank() override {
        shown << QStringLiteral("about:blank");
        readyUnlessHeld();
    }
    void scrollToEnd() override { scrolledPages << lastPage(); }
    void prepare() override { ++prepareCalls; }

    // A page given while `holdPages` is set is ready only once the test says so.
    void finishLoading() { pageReady(); }

    QString lastPage() const { return pages.isEmpty() ? QString() : pages.last(); }

    QStringList pages;         // every page set or updated, in order
    QStringList updates;       // the pages given through updatePage, in order
    QStringList baseFolders;   // the base folder of each page
    QStringList shown;         // pages and "about:blank", in the order they were shown
    QStringList scrolledPages; // for every scrollToEnd, the page last set at that moment
    int widgetCalls = 0;
    int prepareCalls = 0;
    bool holdPages = false;

private:
    void readyUnlessHeld() {
        if (!holdPages)
            pageReady();
    }

    QPointer<QWidget> m_widget;
};

} // namespace relquill::test
