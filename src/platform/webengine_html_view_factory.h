#pragma once

#include "platform/html_view.h"

namespace relquill {

// Hands out WebEngine views (each builds its web view on first use).
class WebEngineHtmlViewFactory : public HtmlViewFactory {
public:
    std::unique_ptr<HtmlView> create() override;
};

} // namespace relquill
