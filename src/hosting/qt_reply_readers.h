#pragma once

#include "hosting/reply_syntax.h"

namespace relquill {

// Reads replies with Qt: XML with QXmlStreamReader (no external entities, bounded expansion), regular
// expressions with QRegularExpression (PCRE2, whose match limit stops a pattern that would run away).
class QtReplyReaders : public ReplyReaders {
public:
    std::optional<std::string> xml(std::string_view body, std::string_view path) const override;
    std::optional<std::string> regex(std::string_view body, std::string_view pattern,
                                     std::string_view group) const override;
};

} // namespace relquill
