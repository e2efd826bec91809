#include "platform/webengine_html_view.h"

#include "platform/message_boxes.h"
#include "platform/page_scheme_handler.h"
#include "platform/shell_opener.h"

#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QtDebug>

#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace relquill {

namespace {
constexpr char kAfterLoadScript[] = "relquill-after-load";
} // namespace

void registerHtmlViewScheme() {
    registerPageScheme();
}

namespace {

// The engine will not run sandboxed as root: it ends the whole program at its start, with no word to
// the member. As root it is started without its sandbox (its own switch, read when the engine starts),
// and the log says so once.
void startWithoutSandboxAsRoot() {
#ifdef Q_OS_UNIX
    if ((::getuid() != 0 && ::geteuid() != 0) || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qWarning("relquill: running as root, the web engine is started without its sandbox");
#endif
}

} // namespace

// Every request a page makes passes here. Local files only when isPageResource allows them, web
// addresses only for pictures and style sheets, the page scheme always (its handler judges), the rest
// never.
class PageRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    explicit PageRequestGuard(const PageSchemeHandler& handler)
        : m_handler(handler) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        const auto type = info.resourceType();
        const bool picture = type == QWebEngineUrlRequestInfo::ResourceTypeImage ||
                             type == QWebEngineUrlRequestInfo::ResourceTypeStylesheet;
        bool allowed = false;
        if (scheme == QLatin1String(kPageScheme) || scheme == QLatin1String("about") ||
            scheme == QLatin1String("data"))
            allowed = true;
        else if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            allowed = picture;
        else if (scheme == QLatin1String("file"))
            allowed =
                picture && url.host().isEmpty() && isPageResource(m_handler.baseFolder(), url.toLocalFile());
        info.block(!allowed);
    }

private:
    const PageSchemeHandler& m_handler;
};

// A page that runs no script and goes nowhere on its own: only the address the view loads is accepted
// (and jumps inside it); a link click is handed to the program.
class InertPage : public QWebEnginePage {
public:
    InertPage(QWebEngineProfile* profile, QObject* parent, std::function<void(const QUrl&)> linkClicked)
        : QWebEnginePage(profile, parent)
        , m_linkClicked(std::move(linkClicked)) {
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        // Without it a page of the local page scheme shows no web pictures; with no page script, it
        // grants nothing more, and PageRequestGuard keeps web requests to pictures and style sheets.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }

    // The one address the next main-frame navigation may go to.
    void expect(const QUrl& url) { m_expected = url; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        const bool sameDocument = url.adjusted(QUrl::RemoveFragment) == m_expected;
        if (type == NavigationTypeLinkClicked) {
            if (isMainFrame && sameDocument && url.hasFragment())
                return true; // a jump to an anchor of the page shown
            if (m_linkClicked)
                m_linkClicked(url);
            return false;
        }
        return isMainFrame && sameDocument;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    std::function<void(const QUrl&)> m_linkClicked;
    QUrl m_expected;
};

WebEngineHtmlView::WebEngineHtmlView(ShellOpener* shell, MessageBoxes* messages)
    : m_shell(shell)
    , m_messages(messages) {}

WebEngineHtmlView::~WebEngineHtmlView() {
    // The page must go before its profile, the profile before the handler and guard it uses.
    delete m_view.data();
    m_profile.reset();
    m_guard.reset();
    m_handler.reset();
}

void WebEngineHtmlView::ensureView() {
    if (m_view)
        return;
    registerPageScheme();
    startWithoutSandboxAsRoot(); // before the first profile starts the engine
    m_handler = std::make_unique<PageSchemeHandler>();
    m_guard = std::make_unique<PageRequestGuard>(*m_handler);
    m_profile = std::make_unique<QWebEngineProfile>(); // off the record: nothing is written to disk
    m_profile->installUrlSchemeHandler(kPageScheme, m_handler.get());
    m_profile->setUrlRequestInterceptor(m_guard.get());
    m_view = new QWebEngineView();
    m_page = new InertPage(m_profile.get(), m_view, [this](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (m_shell && url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            m_shell->openUrl(url.toString(QUrl::FullyEncoded));
    });
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu); // its entries would navigate or open windows
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_view,
                     [this](const QWebEngineLoadingInfo& info) {
                         if (!m_warmUp.isEmpty() && info.url() == m_warmUp) {
                             if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                                 m_warmUp.clear();
                             return; // nobody waits for the warm-up page
                         }
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                             m_loading = true;
                         else
                             loadFinished();
                     });
    QObject::connect(m_page, &QWebEnginePage::renderProcessTerminated, m_view,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                         if (status != QWebEnginePage::NormalTerminationStatus)
                             renderProcessEnded(exitCode);
                     });
}

QWidget* WebEngineHtmlView::widget() {
    ensureView(); // a new view is blank already; the page that follows is its first load
    return m_view;
}

void WebEngineHtmlView::load(const QString& html, const QString& baseFolder) {
    // A new address for every page, so the view never answers from its cache.
    ++m_generation;
    m_handler->setPage(html.toUtf8(), baseFolder, m_generation);
    m_page->expect(pageAddress(m_generation));
    m_loading = true;
    m_view->setUrl(pageAddress(m_generation));
}

void WebEngineHtmlView::setPage(const QString& html, const QString& baseFolder) {
    ensureView();
    setAfterLoad(QString());
    load(html, baseFolder);
}

void WebEngineHtmlView::updatePage(const QString& html, const QString& baseFolder) {
    ensureView();
    // The new page is put where the reader was as soon as its document is there, before it is painted,
    // and again once its pictures have loaded.
    const QPointF at = m_page->scrollPosition();
    setAfterLoad(QStringLiteral("window.scrollTo(%1, %2);").arg(at.x()).arg(at.y()));
    load(html, baseFolder);
}

void WebEngineHtmlView::showBlank() {
    ensureView();
    setAfterLoad(QString());
    const QUrl blank(QStringLiteral("about:blank"));
    m_page->expect(blank);
    m_view->setUrl(blank);
}

void WebEngineHtmlView::scrollToEnd() {
    ensureView();
    const QString script = QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight);");
    if (m_loading)
        setAfterLoad(script);
    else
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

// The page is gone, the view stays: the next page starts a new page process. The member is told from
// the event loop, as the engine is still inside its handling of the death.
void WebEngineHtmlView::renderProcessEnded(int exitCode) {
    m_loading = false;
    pageReady(); // no page is coming: whatever waits for it stops waiting
    qWarning("relquill: the web engine's page process ended (exit code %d)", exitCode);
    if (!m_messages)
        return;
    QTimer::singleShot(0, m_view, [this, exitCode] {
        m_messages->inform(QStringLiteral("Процесс веб-движка, показывавший страницу, завершился аварийно "
                                          "(код %1). Страница появится снова со следующим её обновлением.")
                               .arg(exitCode),
                           QStringLiteral("relquill"), MessageBoxes::Icon::Error);
    });
}

// The program's own scripts run in the application world, which page content cannot reach and which
// runs with page script off.
void WebEngineHtmlView::setAfterLoad(const QString& script) {
    m_afterLoad = script;
    QWebEngineScriptCollection& scripts = m_page->scripts();
    for (const QWebEngineScript& old : scripts.find(QString::fromLatin1(kAfterLoadScript)))
        scripts.remove(old);
    if (script.isEmpty())
        return;
    QWebEngineScript early;
    early.setName(QString::fromLatin1(kAfterLoadScript));
    early.setWorldId(QWebEngineScript::ApplicationWorld);
    early.setInjectionPoint(QWebEngineScript::DocumentReady);
    early.setSourceCode(script);
    scripts.insert(early);
}

void WebEngineHtmlView::loadFinished() {
    m_loading = false;
    if (!m_afterLoad.isEmpty())
        m_page->runJavaScript(m_afterLoad, QWebEngineScript::ApplicationWorld);
    pageReady();
}

// Besides the engine, the page's own machinery is made now: the first load makes the page's web
// contents (a fifth of a second or more on the window thread), so an empty page is loaded ahead. Its
// end is nobody's page: a page set meanwhile replaces it.
void WebEngineHtmlView::prepare() {
    const bool first = !m_view;
    ensureView();
    if (!first || m_generation != 0)
        return;
    ++m_generation;
    m_warmUp = pageAddress(m_generation);
    m_handler->setPage(QByteArray(), QString(), m_generation);
    m_page->expect(m_warmUp);
    m_view->setUrl(m_warmUp);
}

} // namespace relquill
