// A view prepared ahead of its first page: preparing loads an empty page so that the first real one
// finds the page's machinery made and its page process started, and that empty page is nobody's page:
// it never counts as the page set, whether it ends before the first page is set or is overtaken by it.
// Every later page is shown by the same page process.
#include "platform/page_scheme_handler.h"
#include "platform/webengine_html_view.h"
#include "support/page_script.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace relquill {
namespace {

TEST(PreparedView, TheEmptyPageLoadedAheadIsNobodysPage) {
    for (const bool setWhileTheEmptyPageLoads : {false, true}) {
        SCOPED_TRACE(setWhileTheEmptyPageLoads ? "set at once" : "set after the empty page");
        QTemporaryDir folder;
        WebEngineHtmlView view;
        int ready = 0;
        view.onPageReady([&] { ++ready; });
        view.prepare();
        QWebEngineView* web = view.webView();
        ASSERT_NE(web, nullptr) << "preparing builds the view";
        web->resize(300, 200);
        web->show();
        QSignalSpy ends(web->page(), &QWebEnginePage::loadFinished);
        qint64 process = 0;
        if (!setWhileTheEmptyPageLoads) {
            ASSERT_TRUE(ends.wait(30000)) << "preparing loads a page ahead";
            EXPECT_EQ(web->url(), pageAddress(1));
            QTest::qWait(100);
            EXPECT_EQ(ready, 0) << "nobody waits for the empty page";
            process = web->page()->renderProcessPid();
            EXPECT_NE(process, 0);
        }
        view.setPage(QStringLiteral("<p id=\"p\">страница</p>"), folder.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready > 0; }, 30000));
        QTest::qWait(200); // an end of the empty page that came late would count here
        EXPECT_EQ(ready, 1);
        EXPECT_EQ(test::evaluate(web->page(), QStringLiteral("document.getElementById('p').textContent")),
                  QStringLiteral("страница"));
        if (process != 0) {
            EXPECT_EQ(web->page()->renderProcessPid(), process) << "the page process started ahead shows it";
        }
        process = web->page()->renderProcessPid();
        view.setPage(QStringLiteral("<p>вторая</p>"), folder.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready == 2; }, 30000));
        EXPECT_EQ(web->page()->renderProcessPid(), process) << "a new page, the same page process";

        view.prepare(); // a second form opens: nothing is loaded over the page shown
        QTest::qWait(200);
        EXPECT_EQ(ready, 2);
        EXPECT_EQ(web->url(), pageAddress(3));
    }
}

} // namespace
} // namespace relquill
