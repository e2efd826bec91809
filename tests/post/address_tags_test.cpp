/*
 * Checks the three decisions behind the post editor's address tags: whether a button has to ask
 * for an address, whether the clipboard holds one worth offering, and what text the answer puts
 * into the post. Each test is a table of inputs and expected results.
 */
#include "post/address_tags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace relquill {
namespace {

TEST(AddressTags, WhichButtonsAsk) {
    const struct {
        const char* tag;
        const char* selected;
        bool asks;
    } cases[] = {
        {"img", "", true},
        {"img", "http://host/a.png", false}, // a selection is wrapped as it is
        {"img", "some words", false},
        {"url", "", true},
        {"url", "a link text", true}, // the text becomes the link's, the address is asked for
        {"url", "http://host/page", false},
        {"url", " https://host/page\n", false},
        {"url", "www.host", true},
        {"url", "javascript:alert(1)", true},
        {"b", "", false},
        {"quote", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tagAsksForAddress(c.tag, c.selected), c.asks) << c.tag << " / " << c.selected;
}

TEST(AddressTags, OnlyAWebAddressOnTheClipboardIsOffered) {
    const struct {
        const char* clipboard;
        std::optional<std::string> offered;
    } cases[] = {
        {"http://host/a.png", "http://host/a.png"},
        {"  HTTPS://host/a?b=c#d\r\n", "HTTPS://host/a?b=c#d"},
        {"", std::nullopt},
        {"host/a.png", std::nullopt},
        {"www.host/a.png", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"ftp://host/file", std::nullopt},
        {"http://", std::nullopt},
        {"http://host/a b", std::nullopt}, // a sentence with an address in it is not an address
        {"http://host/a\nhttp://host/b", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offeredAddress(c.clipboard), c.offered) << c.clipboard;
}

TEST(AddressTags, TheAnswerGoesInAsText) {
    // Brackets in the typed address become %5B and %5D, so "x[/img]" turns into "x%5B/img%5D" and
    // cannot close the tag early. Letters outside ASCII stay as they are. An answer that is empty
    // after trimming gives no text at all, not an empty tag.
    const struct {
        const char* tag;
        const char* typed;
        const char* selected;
        std::optional<std::string> text;
    } cases[] = {
        {"img", "http://host/a.png", "", "[img]http://host/a.png[/img]"},
        {"url", "http://host/", "", "[url]http://host/[/url]"},
        {"url", "http://host/", "the host", "[url=http://host/]the host[/url]"},
        {"url", "  http://host/ \t", "", "[url]http://host/[/url]"},
        {"img", "", "", std::nullopt},
        {"img", " \r\n ", "", std::nullopt},
        // Whatever is typed stays inside its tag.
        {"img", "x[/img][b]bold[/b]", "", "[img]x%5B/img%5D%5Bb%5Dbold%5B/b%5D[/img]"},
        {"url", "http://h/]evil[/url]", "text", "[url=http://h/%5Devil%5B/url%5D]text[/url]"},
        // Control characters and line separators go (\x01 and \x7f end their literals).
        {"img",
         "a\x01"
         "b\x7f"
         "c\nd\u2028e\u2029f",
         "", "[img]abcdef[/img]"},
        {"img", "http://хост/картинка.png", "", "[img]http://хост/картинка.png[/img]"},
        {"url", "not an address", "", "[url]not an address[/url]"}, // the member's word counts
    };
    // With a selection the address goes into the opening tag and the selection between the tags;
    // without one the address itself stands between them.
    for (const auto& c : cases)
        EXPECT_EQ(addressTagText(c.tag, c.typed, c.selected), c.text) << c.typed;
}

} // namespace
} // namespace relquill
