// The HTML view module: the WebEngine view, in a library of its own that the program loads the first
// time it shows a page.
#include "platform/html_view_module.h"
#include "platform/webengine_html_view.h"

#include <QObject>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace relquill {

class WebEngineModule : public QObject, public HtmlViewModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RELQUILL_HTML_VIEW_MODULE_IID)
    Q_INTERFACES(relquill::HtmlViewModule)
public:
    WebEngineModule() {
        registerHtmlViewScheme(); // before any web profile exists
        // The engine draws through OpenGL contexts that share with one made before its first view.
        // Qt's ways of making it at start would load OpenGL (or the engine) into a program that may
        // never show a page, so the engine's own initialisation makes it now, late. Qt logs that this
        // is deprecated; it is sound while no window has made an OpenGL context before, which holds in
        // this program (docs/architecture.md, "The web engine").
        QtWebEngineQuick::initialize();
    }

    std::unique_ptr<HtmlView> createView(ShellOpener& shell, MessageBoxes& messages) override {
        return std::make_unique<WebEngineHtmlView>(&shell, &messages);
    }
};

} // namespace relquill

#include "webengine_module.moc"
