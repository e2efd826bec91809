#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relquill {

// What the forum's posting page holds, read with a real HTML parser: the posting form as a browser
// would submit it, the board's error message, and where a finished post leads. Every text is UTF-8.

// A control that goes with the form as the page served it: hidden inputs, text boxes, text areas,
// ticked check boxes and radio buttons ("on" when they have no value), each select's chosen option.
struct FormControl {
    std::string name;
    std::string value;
    bool operator==(const FormControl&) const = default;
};

struct PostingPage {
    // The page could not be read; what the member is told (the form and the rest are then empty).
    std::string problem;
    // "windows-1251" or "utf-8": what the page was written in, and what the submission goes in.
    std::string charset;

    bool hasForm = false; // a form with the id "postform"
    std::string action;   // its action, entities decoded, as written (relative or not)
    std::vector<FormControl> controls;
    std::vector<FormControl> submitButtons; // name and value of each named submit button
    std::vector<std::string> fileFields;    // names of its file inputs
    bool askedForPassword = false;          // the page is a log-in page

    // The board's messages (elements of class "error"), as plain text, one a line.
    std::string errors;
    // Addresses the page leads to that name a topic ("viewtopic.php"): its refresh first, then links.
    std::vector<std::string> topicLinks;

    // The named control's value, if the form holds it.
    std::optional<std::string> control(std::string_view name) const;
    bool hasSubmitButton(std::string_view name) const;
};

// More than any posting page; a larger answer is refused unread.
inline constexpr std::size_t kMostPostingPageBytes = std::size_t(2) * 1024 * 1024;

// `body` is the answer's body; `declaredCharset` the charset its head gave ("" for none). Without
// one, the page's own meta charset counts, and without that windows-1251, the forum's own.
PostingPage readPostingPage(std::string_view body, std::string_view declaredCharset);

} // namespace relquill
