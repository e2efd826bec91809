/*
 * Makes a WebEngine view with neither a shell opener nor a message interface, both left null.
 */
#include "platform/webengine_html_view_factory.h"

#include "platform/webengine_html_view.h"

namespace relquill {

std::unique_ptr<HtmlView> WebEngineHtmlViewFactory::create() {
    return std::make_unique<WebEngineHtmlView>();
}

} // namespace relquill
