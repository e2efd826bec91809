#include "core/case_fold.h"
#include "core/cp1251.h"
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
