#include "core/case_fold.h"
#include "core/cp1251.h"
#include "core/cp1251_lossless.h"
#include "core/hex.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace relquill;

namespace {
// The system's own windows-1251 decoder, as a reference for the table.
std::string iconvToUtf8(unsigned char byte, bool& ok) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return std::string(out, sizeof out - outLeft);
}
} // namespace

TEST(Cp1251, TableAgreesWithIconv) {
    int checked = 0;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        bool ok = false;
        const std::string reference = iconvToUtf8(static_cast<unsigned char>(byte), ok);
        if (!ok)
            continue; // 0x98 is unassigned
        EXPECT_EQ(cp1251ToUtf8(std::string(1, static_cast<char>(byte))), reference) << byte;
        ++checked;
    }
    EXPECT_GE(checked, 127);
}

TEST(Cp1251, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

TEST(Cp1251, UnmappableAndInvalidBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp1251("Фильмы"), "\xD4\xE8\xEB\xFC\xEC\xFB");
    EXPECT_EQ(utf8ToCp1251("a\xE4\xB8\xAD"
                           "b"),
              "a?b"); // a CJK letter
    EXPECT_EQ(utf8ToCp1251("a\xFF\xC3"
                           "b"),
              "a??b");                                    // stray bytes
    EXPECT_EQ(utf8ToCp1251("ab\xF0\x9F\x98\x80"), "ab?"); // an emoji
    EXPECT_EQ(utf8ToCp1251(std::string("a\0b", 3), true), "a");
    EXPECT_EQ(utf8ToCp1251(std::string("a\0b", 3), false), std::string("a\0b", 3));
}

TEST(Utf8, LengthAndLeftCountCodePoints) {
    EXPECT_EQ(utf8Length("Фильм"), 5u);
    EXPECT_EQ(utf8Left("Фильм", 2), "Фи");
    EXPECT_EQ(utf8Left("ab", 5), "ab");
}

TEST(CaseFold, LatinAndCyrillicAlike) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {{"Release", "rELEASE", true}, {"ФИЛЬМЫ", "фильмы", true}, {"Ёлка", "ёЛКА", true},
                 {"Іі", "ІІ", true},           {"Ґ", "ґ", true},           {"Їжак", "їжак", true},
                 {"ab", "abc", false},         {"е", "ё", false}};
    for (const auto& c : cases)
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_TRUE(startsWithNoCase("HTTPS://Форум", "https://"));
    EXPECT_TRUE(startsWithNoCase("ФИЛЬМЫ (2008)", "фильмы"));
    EXPECT_FALSE(startsWithNoCase("http", "https://"));
    // Protocol words: ASCII alone, byte for byte, so that an offset found in the lowered text holds.
    EXPECT_EQ(lowerAscii("URL=./ФИЛЬМ?T=7"), "url=./ФИЛЬМ?t=7");
}

TEST(Hex, EncodesUpperCaseAndDecodesForgivingly) {
    EXPECT_EQ(hexEncodeText("Фильмы"), "D4E8EBFCECFB");
    EXPECT_EQ(hexEncodeText("a\r\nb"), "610D0A62");
    EXPECT_EQ(hexEncode("abc"), "616263");
    EXPECT_EQ(hexEncode(""), "");
    const struct {
        const char* hex;
        const char* text;
    } cases[] = {{"616263", "abc"}, {"6a6B", "jk"}, {"61G263", "a"}, {"61626", "ab"},
                 {"", ""},          {"zz61", ""},   {"6", ""},       {"D4E8EBFCECFB", "Фильмы"}};
    for (const auto& c : cases)
        EXPECT_EQ(hexDecodeText(c.hex), c.text) << c.hex;
}

// The lossless form keeps every character: what windows-1251 holds is its byte, the rest "&#N;".
TEST(Cp1251Lossless, KeepsEveryCharacterAndReadsItBack) {
    const struct {
        const char* name;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"windows-1251 only: byte for byte as before", "Фильмы — «Ёж» №1 €",
         utf8ToCp1251("Фильмы — «Ёж» №1 €")},
        {"Latin, CJK, a fraction and a film clapper", "Amélie — 海洋 ½ 🎬",
         "Am&#233;lie \x97 &#28023;&#27915; &#189; &#127916;"},
        {"astral characters", "𝄞😀\xF4\x8F\xBF\xBF", "&#119070;&#128512;&#1114111;"},
        {"a reference the member typed", "&#65; and &#x41;", "&#38;#65; and &#38;#x41;"},
        {"an escape the member typed", "&#38;#", "&#38;#38;#"},
        {"a lone ampersand and hash", "a & b # c &", "a & b # c &"},
        {"an ampersand before a reference", "&海", "&&#28023;"},
        {"the replacement character itself", "\xEF\xBF\xBD", "&#65533;"},
        {"a zero byte", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"line breaks", "a\r\nб\n", "a\r\n\xE1\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> bytes = utf8ToCp1251Lossless(c.text);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, c.bytes);
        EXPECT_EQ(cp1251LosslessToUtf8(*bytes), c.text);
        EXPECT_EQ(hexDecodeTextLossless(hexEncodeTextLossless(c.text).value_or("?")), c.text);
    }
    EXPECT_EQ(hexEncodeTextLossless("Фильмы"), "D4E8EBFCECFB");
    EXPECT_EQ(hexEncodeTextLossless("é"), "26233233333B");
}

// Only the references the writer makes are read as characters; any other "&#" is text, so files of
// older programs in which a member typed references read as they always did.
TEST(Cp1251Lossless, OtherReferencesStayText) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"&#233;", "é"},
        {"&#0233;", "é"},                     // leading zeros are still the number
        {"&#65;", "&#65;"},                   // windows-1251 holds A: never written as a reference
        {"&#1044;", "&#1044;"},               // nor Д
        {"&#38;", "&"},                       // the escape
        {"&#233", "&#233"},                   // no ";"
        {"&#;", "&#;"},                       // no digits
        {"&#xE9;", "&#xE9;"},                 // no hexadecimal form
        {"&# 233;", "&# 233;"},               //
        {"&#55296;", "&#55296;"},             // a surrogate is no character
        {"&#1114112;", "&#1114112;"},         // beyond the last code point
        {"&#99999999999;", "&#99999999999;"}, // more digits than any code point has
        {"&#&#233;;", "&#é;"},
        {"&#233;&#233;", "éé"},
        {"&", "&"},
        {"&#", "&#"},
        {"\xE0&#233;\xFF", "аéя"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp1251LosslessToUtf8(c.bytes), c.text) << c.bytes;
}

TEST(Cp1251Lossless, TextThatIsNotUtf8CannotBeKept) {
    const struct {
        std::string text;
        std::size_t badAt;
    } cases[] = {
        {"\xFF", 0},
        {"ab\xC3", 2},           // cut short
        {"Ёж\xED\xA0\x80", 4},   // an encoded surrogate
        {"a\xC0\xAF", 1},        // an overlong form
        {"\xF4\x90\x80\x80", 0}, // beyond the last code point
        {"海洋\x80", 6},         // a stray continuation byte
    };
    for (const auto& c : cases) {
        std::size_t badAt = 99;
        EXPECT_FALSE(utf8ToCp1251Lossless(c.text, &badAt)) << c.badAt;
        EXPECT_EQ(badAt, c.badAt);
        EXPECT_FALSE(hexEncodeTextLossless(c.text));
    }
}
