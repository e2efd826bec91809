#pragma once

#include "platform/html_view.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWebEngineView>

#include <memory>

class QWebEngineProfile;

namespace relquill {

class PageSchemeHandler;

// Registers the private URL scheme that WebEngineHtmlView serves its pages from. Qt WebEngine wants
// schemes registered before the QApplication is built: call this first thing in main.
void registerHtmlViewScheme();

// The HTML view on Qt WebEngine. Pages are served from memory through a private URL scheme, so they
// have no size limit; relative addresses in a page resolve inside the base folder (and nowhere
// outside it), file:// and web addresses load as they are. The web view itself is only built on first
// use, which keeps start-up light.
class WebEngineHtmlView : public HtmlView {
public:
    WebEngineHtmlView();
    ~WebEngineHtmlView() override;

    QWidget* widget() override;
    void setPage(const QString& html, const QString& baseFolder) override;
    void updatePage(const QString& html, const QString& baseFolder) override;
    void showBlank() override;

    // The web view, null before first use (for tests).
    QWebEngineView* webView() const { return m_view; }

private:
    void ensureView();

    std::unique_ptr<PageSchemeHandler> m_handler;
    std::unique_ptr<QWebEngineProfile> m_profile;
    QPointer<QWebEngineView> m_view;
    int m_generation = 0;
    QString m_baseFolder;
    bool m_loading = false;
};

} // namespace relquill
