#include "platform/module_html_view.h"

#include "platform/html_view_module.h"
#include "platform/message_boxes.h"
#include "platform/shell_opener.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace relquill {

namespace {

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
    // fifth of a second), then the engine, the view and an empty page (a second or more). A module that
    // will not load is told about at the first page, not now.
    void prepare() override {
        if (std::exchange(m_preparing, true) || m_tried)
            return;
        QTimer::singleShot(kPrepareAfterMs, &m_timers, [this] {
            if (m_tried)
                return;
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
    , m_loader(std::move(moduleFiles)) {}

ModuleHtmlViewFactory::~ModuleHtmlViewFactory() = default;

std::unique_ptr<HtmlView> ModuleHtmlViewFactory::create() {
    return std::make_unique<LazyHtmlView>(m_loader, m_messageBoxes, m_shell);
}

} // namespace relquill
