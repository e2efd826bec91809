#include "platform/page_scheme_handler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace relquill {

namespace {

constexpr char kPageName[] = "index.htm";

// What a page may take from its folder, by name.
bool hasResourceSuffix(const QString& path) {
    static const QStringList kSuffixes{QStringLiteral("png"),  QStringLiteral("gif"), QStringLiteral("jpg"),
                                       QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("ico"),
                                       QStringLiteral("webp"), QStringLiteral("css")};
    return kSuffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

void reply(QWebEngineUrlRequestJob* job, const QByteArray& type, const QByteArray& bytes) {
    auto* buffer = new QBuffer(job); // lives as long as the job reads from it
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}

} // namespace

void registerPageScheme() {
    if (QWebEngineUrlScheme::schemeByName(kPageScheme).name() == kPageScheme)
        return;
    QWebEngineUrlScheme scheme(QByteArray{kPageScheme});
    // With a host, the pages of a view have one origin, and each new page is shown by the page process
    // of the one before: without, every page was an origin of its own and got a new process (a fifth
    // of a second or more).
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Local like file://, so that its pages may show file:// pictures (which the view then limits to the
    // base folder). Page script, which could read them, never runs.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl pageAddress(int generation) {
    QUrl url;
    url.setScheme(QString::fromLatin1(kPageScheme));
    url.setHost(QStringLiteral("page"));
    url.setPath(QStringLiteral("/%1/%2").arg(generation).arg(QLatin1String(kPageName)));
    return url;
}

bool isPageResource(const QString& baseFolder, const QString& path) {
    if (baseFolder.isEmpty() || path.isEmpty())
        return false;
    const QString base = QDir(baseFolder).canonicalPath();
    const QFileInfo file(QDir(base).filePath(path));
    const QString resolved = file.canonicalFilePath(); // links and ".." resolved; empty when missing
    if (base.isEmpty() || resolved.isEmpty() || !resolved.startsWith(base + QLatin1Char('/')))
        return false;
    return QFileInfo(resolved).isFile() && hasResourceSuffix(resolved);
}

void PageSchemeHandler::setPage(QByteArray utf8, const QString& baseFolder, int generation) {
    m_page = std::move(utf8);
    m_baseFolder = baseFolder;
    m_generation = generation;
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url == pageAddress(m_generation)) {
        reply(job, QByteArrayLiteral("text/html;charset=utf-8"), m_page);
        return;
    }
    // "/<any generation>/rest": rest names a file relative to the base folder. Decoded in full, so that
    // an encoded "..%2F" is judged as the ".." it is.
    const QString path = url.path(QUrl::FullyDecoded);
    const qsizetype second = path.startsWith(QLatin1Char('/')) ? path.indexOf(QLatin1Char('/'), 1) : -1;
    const QString relative = second < 0 ? QString() : path.mid(second + 1);
    if (!isPageResource(m_baseFolder, relative)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString file = QFileInfo(QDir(m_baseFolder).filePath(relative)).canonicalFilePath();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    reply(job, QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toUtf8(),
          in.readAll());
}

} // namespace relquill
