#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

class QUrl;
class QWebEngineUrlRequestJob;

namespace relquill {

// The private scheme that HTML views load their pages from.
inline constexpr char kPageScheme[] = "relquill-page";

// Registers the page scheme with WebEngine; must run before the first web profile is made.
void registerPageScheme();

// The address of page number `generation` (relquill-page://page/<generation>/index.htm); relative
// addresses in it resolve below "/<generation>/".
QUrl pageAddress(int generation);

// True for a local file (absolute, or relative to `baseFolder`) that a page may show: a picture or a style
// sheet (by its name), a regular file, and inside `baseFolder` once every link and "..", encoded or not, is
// resolved. Neither the settings, nor release files, nor anything else of the folder.
bool isPageResource(const QString& baseFolder, const QString& path);

// Serves the current page at its address and, below the same folder, the pictures and style sheets of
// the base folder that isPageResource allows. Anything else is "not found".
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    void setPage(QByteArray utf8, const QString& baseFolder, int generation);
    const QString& baseFolder() const { return m_baseFolder; }
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QByteArray m_page;
    QString m_baseFolder;
    int m_generation = 0;
};

} // namespace relquill
