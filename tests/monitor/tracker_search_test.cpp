/*
 * Checks how text typed into the tracker search becomes a web address. The keywords are compared
 * with fixed examples, then set between the fixed parts of the full address, and finally tried
 * with the code page's byte values 1 to 255. For that last test a small decoder turns the keywords
 * back into text, to show that nothing was lost.
 */
#include "core/cp1251.h"
#include "core/text.h"
#include "monitor/tracker_search.h"

#include <gtest/gtest.h>

#include <string>

using namespace relquill;

namespace {

// The submit value is the word "Поиск" as percent-encoded UTF-8, the same bytes as in the keyword
// cases below.
constexpr const char* kTail = "&terms=all&author=&sc=1&sf=titleonly&sk=t&sd=d&sr=topics&st=0&ch=300&t=0"
                              "&submit=%D0%9F%D0%BE%D0%B8%D1%81%D0%BA";

// Takes digits and capital A to F only, the form the encoder writes.
int hexDigit(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

std::string percentDecode(const std::string& encoded) {
    std::string bytes;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // A percent sign without two characters after it is copied as it is. "%2B" gives 2 * 16 +
        // 11 = 43, a "+".
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            bytes += static_cast<char>(hexDigit(encoded[i + 1]) * 16 + hexDigit(encoded[i + 2]));
            i += 2;
        } else {
            bytes += encoded[i];
        }
    }
    return bytes;
}

} // namespace

TEST(TrackerSearch, KeywordEncoding) {
    struct Case {
        const char* typed;
        const char* keywords;
    };
    // Spaces at the ends are dropped and each inner one becomes "+", which is then encoded itself;
    // so "a b" and "a+b" give the same keywords. Tabs are not trimmed.
    const Case cases[] = {
        {"", ""},
        {"     ", ""},
        {"a+b", "a%2Bb"},
        {"a b", "a%2Bb"},
        {" abc  x.y ", "abc%2B%2Bx.y"},
        {"Поиск", "%D0%9F%D0%BE%D0%B8%D1%81%D0%BA"},
        {"AZaz09_*-.", "AZaz09_*-."},
        {"/", "%2F"},
        {"&", "%26"},
        {"%", "%25"},
        {"=?#", "%3D%3F%23"},
        {"\tx\t", "%09x%09"},
        {" \t ", "%09"},
        {"a\tb", "a%09b"},
        {"Ёж ", "%D0%81%D0%B6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeSearchKeywords(c.typed), c.keywords) << "typed: [" << c.typed << "]";
}

TEST(TrackerSearch, AddressIsTheFourPartsWithNothingBetween) {
    EXPECT_EQ(trackerSearchAddress("tarnhall.example", " abc  x.y "),
              std::string("http://tarnhall.example/search.php?tracker_search=forum&keywords=abc%2B%2Bx.y") +
                  kTail);
    EXPECT_EQ(trackerSearchAddress("127.0.0.1", "  "),
              std::string("http://127.0.0.1/search.php?tracker_search=forum&keywords=") + kTail);
}

TEST(TrackerSearch, EveryByteValueOfTheCodePageBecomesASafeAddress) {
    std::string typed;
    // Byte 0 is left out. The one space, byte 32, has neighbours on both sides, so it is joined
    // and not trimmed.
    for (int byte = 1; byte <= 255; ++byte)
        typed += static_cast<char>(byte);
    const std::string utf8 = cp1251ToUtf8(typed);
    const std::string keywords = encodeSearchKeywords(utf8);
    for (const char c : keywords) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '*' || c == '-' || c == '.' || c == '%';
        ASSERT_TRUE(safe) << "unexpected byte " << static_cast<int>(static_cast<unsigned char>(c));
    }
    // Nothing lost: decoding gives the typed text back, its inner space joined as "+".
    EXPECT_EQ(percentDecode(keywords), replaceAll(utf8, " ", "+"));
}
