#include "platform/webengine_html_view.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace relquill {

namespace {

// Plain literals: registerHtmlViewScheme may run during static initialisation, before any Qt object of
// this file would be constructed.
constexpr char kScheme[] = "relquill-page";
constexpr char kPageName[] = "index.htm";

} // namespace

void registerHtmlViewScheme() {
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme)
        return;
    QWebEngineUrlScheme scheme(QByteArray{kScheme});
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Local like file://, and allowed to show file:// pictures.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// Serves the current page at "/<generation>/index.htm" and, below the same folder, the files of the base
// folder, so that relative addresses in a page find pictures beside the program.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    void setPage(QByteArray utf8, const QString& baseFolder, int generation) {
        m_page = std::move(utf8);
        m_baseFolder = baseFolder;
        m_generation = generation;
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QString path = job->requestUrl().path();
        const QString prefix = QStringLiteral("/%1/").arg(m_generation);
        if (path == prefix + QLatin1String(kPageName)) {
            reply(job, QByteArrayLiteral("text/html;charset=utf-8"), m_page);
            return;
        }
        if (!path.startsWith(QLatin1Char('/')) || m_baseFolder.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // "/<any generation>/rest": rest is relative to the base folder and must stay inside it.
        const qsizetype second = path.indexOf(QLatin1Char('/'), 1);
        const QString relative = second < 0 ? QString() : path.mid(second + 1);
        const QString base = QDir(m_baseFolder).canonicalPath();
        const QString file = QFileInfo(QDir(base).filePath(relative)).canonicalFilePath();
        if (relative.isEmpty() || base.isEmpty() || file.isEmpty() ||
            !file.startsWith(base + QLatin1Char('/'))) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        reply(job, QMimeDatabase().mimeTypeForFile(file).name().toUtf8(), in.readAll());
    }

private:
    static void reply(QWebEngineUrlRequestJob* job, const QByteArray& type, const QByteArray& bytes) {
        auto* buffer = new QBuffer(job); // lives as long as the job reads from it
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(type, buffer);
    }

    QByteArray m_page;
    QString m_baseFolder;
    int m_generation = 0;
};

WebEngineHtmlView::WebEngineHtmlView() = default;

WebEngineHtmlView::~WebEngineHtmlView() {
    // The page must go before its profile, the profile before the handler it uses.
    delete m_view.data();
    m_profile.reset();
    m_handler.reset();
}

void WebEngineHtmlView::ensureView() {
    if (m_view)
        return;
    m_handler = std::make_unique<PageSchemeHandler>();
    m_profile = std::make_unique<QWebEngineProfile>(); // off the record: nothing is written to disk
    m_profile->installUrlSchemeHandler(kScheme, m_handler.get());
    m_view = new QWebEngineView();
    auto* page = new QWebEnginePage(m_profile.get(), m_view);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    m_view->setPage(page);
    QObject::connect(page, &QWebEnginePage::loadStarted, page, [this] { m_loading = true; });
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [this] { m_loading = false; });
}

QWidget* WebEngineHtmlView::widget() {
    ensureView(); // a new view is blank already; the page that follows is its first load
    return m_view;
}

void WebEngineHtmlView::setPage(const QString& html, const QString& baseFolder) {
    ensureView();
    // A new address for every page, so the view never answers from its cache.
    ++m_generation;
    m_baseFolder = baseFolder;
    m_handler->setPage(html.toUtf8(), baseFolder, m_generation);
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setPath(QStringLiteral("/%1/%2").arg(m_generation).arg(QLatin1String(kPageName)));
    m_view->setUrl(url);
}

// The new page goes into the document that is shown, in one step: no blank moment, and the reader
// stays where they were. The swap is a script of the view's own world; the page's scripts stay out:
// script elements that come in through a parsed document never run.
void WebEngineHtmlView::updatePage(const QString& html, const QString& baseFolder) {
    if (!m_view || m_loading || baseFolder != m_baseFolder ||
        m_view->url().scheme() != QLatin1String(kScheme)) {
        setPage(html, baseFolder);
        return;
    }
    m_handler->setPage(html.toUtf8(), baseFolder, m_generation); // what a reload shows
    const QByteArray text = QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact);
    const QString swap = QStringLiteral("(function (html) {"
                                        "  var x = window.scrollX, y = window.scrollY;"
                                        "  var next = new DOMParser().parseFromString(html, 'text/html');"
                                        "  document.head.replaceWith(document.adoptNode(next.head));"
                                        "  document.body.replaceWith(document.adoptNode(next.body));"
                                        "  window.scrollTo(x, y);"
                                        "})(%1[0]);")
                             .arg(QString::fromUtf8(text));
    m_view->page()->runJavaScript(swap, QWebEngineScript::ApplicationWorld);
}

void WebEngineHtmlView::showBlank() {
    ensureView();
    m_view->setUrl(QUrl(QStringLiteral("about:blank")));
}

} // namespace relquill
