#pragma once

#include "platform/html_view.h"

#include <QString>
#include <QStringList>

#include <memory>

class QPluginLoader;

namespace relquill {

class HtmlViewModule;
class MessageBoxes;
class ShellOpener;

// Loads the HTML view module (the web engine) once, from the first of its candidate files that loads,
// and remembers why it could not.
class HtmlViewModuleLoader {
public:
    explicit HtmlViewModuleLoader(QStringList moduleFiles);
    ~HtmlViewModuleLoader();
    HtmlViewModuleLoader(const HtmlViewModuleLoader&) = delete;
    HtmlViewModuleLoader& operator=(const HtmlViewModuleLoader&) = delete;

    // The module, loaded on the first call; null when it is missing or broken (see error()).
    HtmlViewModule* module();
    const QString& error() const { return m_error; }

private:
    QStringList m_moduleFiles;
    std::unique_ptr<QPluginLoader> m_loader; // never unloaded: views of it may live to the end
    HtmlViewModule* m_module = nullptr;
    bool m_tried = false;
    QString m_error;
};

// Hands out HTML views that load the module the first time one of them is used, so an idle program
// never maps the web engine. When the module cannot be loaded, the first use of each view tells the
// member so (and why) and the view shows that in place of pages; the rest of the program works on.
class ModuleHtmlViewFactory : public HtmlViewFactory {
public:
    ModuleHtmlViewFactory(MessageBoxes& messageBoxes, ShellOpener& shell, QStringList moduleFiles);
    ~ModuleHtmlViewFactory() override;

    // Where the module is looked for: beside the executable (the portable folder), then in
    // ../lib/relquill (an installed program).
    static QStringList defaultModuleFiles(const QString& executableFolder);
    static QString moduleFileName();

    std::unique_ptr<HtmlView> create() override;

private:
    MessageBoxes& m_messageBoxes;
    ShellOpener& m_shell;
    HtmlViewModuleLoader m_loader;
};

} // namespace relquill
