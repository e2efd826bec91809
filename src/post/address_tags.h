#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// The [img] and [url] buttons want an address. They wrap a selection as every tag button does; with
// nothing selected (and [url] with a selection that is no address, which then becomes the link's text)
// the address is asked for first.

// Whether the button of `tag` ("img", "url"; any other tag never asks) asks for an address.
bool tagAsksForAddress(std::string_view tag, std::string_view selected);

// What the question offers: the clipboard's text when, without the blanks and line breaks around it,
// it is one http or https address; nothing for any other text (a file, a script, a bare word).
std::optional<std::string> offeredAddress(std::string_view clipboard);

// What goes into the post for the answer `typed`: [img]A[/img], [url]A[/url], or [url=A]selected[/url];
// nothing for an answer without any character. The answer goes in as text: the blanks and line
// breaks around it and every control character or line separator are dropped, and square brackets are written
// as %5B and %5D, so that it can neither close its tag nor open another one.
std::optional<std::string> addressTagText(std::string_view tag, std::string_view typed,
                                          std::string_view selected);

} // namespace relquill
