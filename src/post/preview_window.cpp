/*
 * Converts post text to a page and shows it in an HTML view that shares a stack with a loading
 * label. Showing a post embeds the view's widget on first use and hands over the page; the view's
 * ready callback then brings the widget to the front. Edits go through the same conversion, and
 * are compared with the page kept from the last hand-over.
 */
#include "post/preview_window.h"

#include "core/file_io.h"
#include "platform/html_view.h"
#include "post/bbcode_converter.h"
#include "widgets/keyboard_access.h"
#include "widgets/window_sizing.h"

#include <QLabel>
#include <QStackedLayout>

namespace relquill {

PreviewWindow::PreviewWindow(std::unique_ptr<HtmlView> view, std::filesystem::path programFolder,
                             QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_view(std::move(view))
    , m_stack(new QStackedLayout(this))
    , m_loading(new QLabel(QStringLiteral("загрузка…"), this))
    , m_converter(std::make_unique<BbcodeConverter>(programFolder))
    , m_programFolder(QString::fromStdString(pathToUtf8(programFolder))) {
    setWindowTitle(QStringLiteral("preview"));
    move(35, 105);
    setOuterSize(*this, {400, 300}, WindowFrame::Sizeable);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setBackgroundRole(QPalette::Base); // where the page will be
    m_loading->setAutoFillBackground(true);
    m_stack->addWidget(m_loading);
    // The widget is null until the first show, so a page reported ready before that leaves the
    // label in front.
    m_view->onPageReady([this] {
        if (m_viewWidget)
            m_stack->setCurrentWidget(m_viewWidget);
    });
    useWindowKeys(*this, {.closeOnEscape = true});
}

PreviewWindow::~PreviewWindow() {
    // The view's widget sits in this window's layout; the view takes it down itself, first.
    m_view.reset();
}

void PreviewWindow::embedView() {
    if (m_viewEmbedded)
        return;
    m_viewEmbedded = true;
    m_viewWidget = m_view->widget();
    // The label was added first and stays current: a stacked layout does not switch when another
    // widget is added.
    m_stack->addWidget(m_viewWidget);
}

void PreviewWindow::prepare() {
    m_view->prepare();
}

bool PreviewWindow::showsLoading() const {
    return m_stack->currentWidget() == m_loading;
}

void PreviewWindow::show(const QString& postText) {
    embedView();
    // This has to be tested before QWidget::show, which makes the window visible. In a window
    // already open the stack is left as it is.
    if (!isVisible()) // the page of an earlier preview is not this one
        m_stack->setCurrentWidget(m_loading);
    QWidget::show();
    raise();
    activateWindow();

    m_page = convert(postText);
    m_view->setPage(m_page, m_programFolder);
}

void PreviewWindow::follow(const QString& postText) {
    if (!isVisible() || !m_viewEmbedded)
        return;
    QString page = convert(postText);
    if (page == m_page)
        return; // nothing the reader would see changed: no reload
    m_page = std::move(page);
    m_view->updatePage(m_page, m_programFolder);
}

QString PreviewWindow::convert(const QString& postText) {
    // The bytes need a named owner, because the string_view passed to the converter does not keep
    // them alive.
    const QByteArray utf8 = postText.toUtf8();
    const std::string page = m_converter->convert(std::string_view(utf8.constData(), utf8.size()));
    return QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
}

void PreviewWindow::caption(const QString& title) {
    setWindowTitle(title);
}

} // namespace relquill
