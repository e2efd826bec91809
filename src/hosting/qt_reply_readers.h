#pragma once

#include "hosting/reply_syntax.h"

namespace relquill {

// Reads replies with Qt: XML with QXmlStreamReader (no external entities, bounded expansion), regular
// expressions with QRegularExpression (PCRE2, whose match limit stops a pattern that would run away).
class QtReplyReaders : public ReplyReaders {
public:
    ReplyAnswers answer(std::string_view body, const ReplyQuestions& questions, std::size_t longest,
                        const std::atomic<bool>* stop) const override;
};

} // namespace relquill
