#include "platform/module_html_view.h"

#include "platform/html_view_module.h"
#include "platform/message_boxes.h"
#include "platform/shell_opener.h"

#include <QCoreApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>

#include <utility>

// QtGui's own setter of the context that every OpenGL context shares with, which QGuiApplication
// calls when Qt::AA_ShareOpenGLContexts is set before it.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace relquill {

namespace {

// The web engine draws through OpenGL contexts that must share with one the program made before the
// engine is loaded. The application object would make it at start (Qt::AA_ShareOpenGLContexts), loading
// the whole OpenGL stack into a program that may never show a page: it is made here instead, with the
// first page.
void makeSharedOpenGlContext() {
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext;
    context->create(); // the engine draws without OpenGL where this fails
    qt_gl_set_global_share_context(context);
    qAddPostRoutine([] {
        QOpenGLContext* context = QOpenGLContext::globalShareContext();
        qt_gl_set_global_share_context(nullptr);
        delete context;
    });
}

// How long preparing waits, so that the window whose opening asked for it is drawn first.
constexpr int kPrepareAfterMs = 300;

// Stands for a view of the module until its first use, then either passes everything on to the real
// view or, with no module, shows why there is none.
class LazyHtmlView : public HtmlView {
public:
    LazyHtmlView(ModuleOf<HtmlViewModule>& loader, MessageBoxes& messageBoxes, ShellOpener& shell)
        : m_loader(loader)
        , m_messageBoxes(messageBoxes)
        , m_shell(shell) {}
    ~LazyHtmlView() override { delete m_placeholder.data(); }

    QWidget* widget() override {
        if (HtmlView* view = real())
            return view->widget();
        return m_placeholder;
    }
    // Without the module, the message in place of pages is all there is to see.
    void setPage(const QString& html, const QString& baseFolder) override {
        if (HtmlView* view = real())
            view->setPage(html, baseFolder);
        else
            pageReady();
    }
    void updatePage(const QString& html, const QString& baseFolder) override {
        if (HtmlView* view = real())
            view->updatePage(html, baseFolder);
        else
            pageReady();
    }
    void showBlank() override {
        if (HtmlView* view = real())
            view->showBlank();
        else
            pageReady();
    }
    void scrollToEnd() override {
        if (HtmlView* view = real())
            view->scrollToEnd();
    }
    // Two steps, each from the event loop once the windows on screen have been drawn: the module (a
    // fifth of a second), then the engine and the view (a second or more). A module that will not load
    // is told about at the first page, not now.
    void prepare() override {
        if (std::exchange(m_preparing, true) || m_tried)
            return;
        QTimer::singleShot(kPrepareAfterMs, &m_timers, [this] {
            if (m_tried)
                return;
            makeSharedOpenGlContext();
            if (!m_loader.module())
                return;
            QTimer::singleShot(0, &m_timers, [this] {
                if (HtmlView* view = real())
                    view->prepare();
            });
        });
    }

private:
    HtmlView* real() {
        if (!m_tried) {
            m_tried = true;
            makeSharedOpenGlContext();
            if (HtmlViewModule* module = m_loader.module()) {
                m_view = module->createView(m_shell, m_messageBoxes);
                m_view->onPageReady([this] { pageReady(); });
            } else {
                const QString text =
                    QStringLiteral("Просмотр страниц недоступен: не загружен модуль веб-движка.\r\n%1")
                        .arg(m_loader.error());
                m_placeholder = new QLabel(text);
                m_placeholder->setTextFormat(Qt::PlainText);
                m_placeholder->setWordWrap(true);
                m_placeholder->setAlignment(Qt::AlignCenter);
                m_messageBoxes.inform(text, QStringLiteral("relquill"), MessageBoxes::Icon::Error);
            }
        }
        return m_view.get();
    }

    ModuleOf<HtmlViewModule>& m_loader;
    MessageBoxes& m_messageBoxes;
    ShellOpener& m_shell;
    std::unique_ptr<HtmlView> m_view;
    QPointer<QLabel> m_placeholder; // whoever puts it in a layout owns it from then on
    bool m_tried = false;
    bool m_preparing = false;
    QObject m_timers; // the preparation's steps go with the view
};

} // namespace

ModuleHtmlViewFactory::ModuleHtmlViewFactory(MessageBoxes& messageBoxes, ShellOpener& shell,
                                             QStringList moduleFiles)
    : m_messageBoxes(messageBoxes)
    , m_shell(shell)
    , m_loader(std::move(moduleFiles), moduleFileName()) {}

ModuleHtmlViewFactory::~ModuleHtmlViewFactory() = default;

QString ModuleHtmlViewFactory::moduleFileName() {
    return ModuleLoader::moduleFileName(QStringLiteral("relquill-webengine"));
}

QStringList ModuleHtmlViewFactory::defaultModuleFiles(const QString& executableFolder) {
    return ModuleLoader::defaultModuleFiles(executableFolder, moduleFileName());
}

std::unique_ptr<HtmlView> ModuleHtmlViewFactory::create() {
    return std::make_unique<LazyHtmlView>(m_loader, m_messageBoxes, m_shell);
}

} // namespace relquill
