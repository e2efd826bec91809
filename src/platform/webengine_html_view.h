#pragma once

#include "platform/html_view.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <memory>

class QWebEngineProfile;

namespace relquill {

class InertPage;
class MessageBoxes;
class PageRequestGuard;
class PageSchemeHandler;
class ShellOpener;

// Registers the private URL scheme that WebEngineHtmlView serves its pages from. WebEngine takes
// schemes only before its first profile is made: the view does it itself, this is for callers that
// make WebEngine objects of their own first.
void registerHtmlViewScheme();

// The HTML view on Qt WebEngine. Pages are served from memory through a private URL scheme, so they
// have no size limit. The page is inert: JavaScript is off, the page may load only the pictures and
// style sheets of its base folder (by relative or file:// address) and web pictures and style sheets,
// and every navigation but the view's own loads is refused; a click on a web (http, https) link opens
// it through `shell`, other links do nothing. When the engine's page process dies (the page is gone
// until the next one), the member is told so through `messages`.
// The web view itself is only built on first use. As root the engine is started without its sandbox,
// which it cannot start with there.
class WebEngineHtmlView : public HtmlView {
public:
    explicit WebEngineHtmlView(ShellOpener* shell = nullptr, MessageBoxes* messages = nullptr);
    ~WebEngineHtmlView() override;

    QWidget* widget() override;
    void setPage(const QString& html, const QString& baseFolder) override;
    void updatePage(const QString& html, const QString& baseFolder) override;
    void showBlank() override;
    void scrollToEnd() override;
    // Starts the engine, builds the view and loads an empty page into it (the slow part of a first page,
    // a second or more).
    void prepare() override;

    // The web view, null before first use (for tests).
    QWebEngineView* webView() const { return m_view; }

private:
    void ensureView();
    void load(const QString& html, const QString& baseFolder);
    void setAfterLoad(const QString& script);
    void loadFinished();
    void renderProcessEnded(int exitCode);

    ShellOpener* m_shell;
    MessageBoxes* m_messages;
    std::unique_ptr<PageSchemeHandler> m_handler;
    std::unique_ptr<PageRequestGuard> m_guard;
    std::unique_ptr<QWebEngineProfile> m_profile;
    QPointer<QWebEngineView> m_view;
    InertPage* m_page = nullptr; // owned by the view
    int m_generation = 0;
    bool m_loading = false;
    QString m_afterLoad; // application-world script run when the page being loaded is ready
    QUrl m_warmUp;       // the empty page that prepare loads, until it has loaded
};

} // namespace relquill
