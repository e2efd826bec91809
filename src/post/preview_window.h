#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>

class QLabel;
class QStackedLayout;

namespace relquill {

class BbcodeConverter;
class HtmlView;

// Shows a post as the forum would roughly render it: the post text is converted to a page (tag table
// and page template of the program folder's preview folder) and shown in an HTML view. The tag table
// is read when the window is built; the HTML view's widget is only asked for at the first show, so an
// unused preview costs nothing at start-up (`prepare` gets the view ready ahead of that). Until a page
// shown anew is ready, the window shows "загрузка…" in its place. Closing only hides the window.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(std::unique_ptr<HtmlView> view, std::filesystem::path programFolder,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    HtmlView& view() const { return *m_view; }
    // The page last shown (UTF-8 as given to the view).
    const QString& page() const { return m_page; }

    // Whether "загрузка…" stands in for the page.
    bool showsLoading() const;

public slots:
    // Shows the window and the converted post; the page replaces the previous one as a whole.
    void show(const QString& postText);
    // A preview may be asked for soon: the view gets ready in the background.
    void prepare();
    void caption(const QString& title);
    // While the window is open, shows the post as edited, keeping the reader's place in the page;
    // a hidden window ignores it (the next "просмотр" shows the post anew).
    void follow(const QString& postText);

private:
    void embedView();
    QString convert(const QString& postText);

    std::unique_ptr<HtmlView> m_view;
    QStackedLayout* m_stack;
    QLabel* m_loading;
    QWidget* m_viewWidget = nullptr; // in m_stack once embedded
    std::unique_ptr<BbcodeConverter> m_converter;
    QString m_programFolder;
    QString m_page;
    bool m_viewEmbedded = false;
};

} // namespace relquill
