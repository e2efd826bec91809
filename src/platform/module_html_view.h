#pragma once

#include "platform/html_view.h"
#include "platform/html_view_module.h"
#include "platform/module_loader.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace relquill {

class MessageBoxes;
class ShellOpener;

// Hands out HTML views that load the module the first time one of them is used, so an idle program
// never maps the web engine. When the module cannot be loaded, the first use of each view tells the
// member so (and why) and the view shows that in place of pages; the rest of the program works on.
class ModuleHtmlViewFactory : public HtmlViewFactory {
public:
    // `moduleFiles` empty: where the program's modules lie (ModuleOf).
    ModuleHtmlViewFactory(MessageBoxes& messageBoxes, ShellOpener& shell, QStringList moduleFiles = {});
    ~ModuleHtmlViewFactory() override;

    std::unique_ptr<HtmlView> create() override;

private:
    MessageBoxes& m_messageBoxes;
    ShellOpener& m_shell;
    ModuleOf<HtmlViewModule> m_loader;
};

} // namespace relquill
