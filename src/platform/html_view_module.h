#pragma once

#include "platform/html_view.h"

#include <QtPlugin>

#include <memory>

namespace relquill {

class MessageBoxes;
class ShellOpener;

// What the HTML view module (a plugin loaded on first use, so that the web engine costs nothing
// until a page is shown) offers the program.
class HtmlViewModule {
public:
    static constexpr char kModuleName[] = "relquill-webengine";
    virtual ~HtmlViewModule() = default;
    // A new view; a web link the member clicks in it opens through `shell`, the view never follows one.
    // When the engine's page process dies, the member hears of it through `messages`.
    virtual std::unique_ptr<HtmlView> createView(ShellOpener& shell, MessageBoxes& messages) = 0;
};

} // namespace relquill

#define RELQUILL_HTML_VIEW_MODULE_IID "org.relquill.HtmlViewModule/2"
Q_DECLARE_INTERFACE(relquill::HtmlViewModule, RELQUILL_HTML_VIEW_MODULE_IID)
