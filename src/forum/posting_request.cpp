/*
 * Turns a page read by readPostingPage into a submission, and finds the topic a finished post
 * leads to. submissionParts lists the parts in UTF-8; multipartBody writes them out, and it is
 * there that pageText changes line breaks and charset. postingTarget and topicOf both pass
 * addresses through onForumHost, which drops those of another host, and read numbers and the
 * session id with queryOf and queryValue.
 */
#include "forum/posting_request.h"

#include "core/case_fold.h"
#include "core/cp1251_lossless.h"

#include <algorithm>

namespace relquill {

namespace {

// Nine digits at most, as 999999999 still fits a 32-bit int: std::stoi cannot throw on a text that
// passed here.
bool allDigits(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of `name` in a query ("a=1&f=2" gives "2" for "f"); "&amp;" counts as "&".
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
    // The first match wins, and the result is a view into `query`. In "a=1&amp;f=2" the split at
    // '&' leaves "amp;f=2", whose "amp;" is then taken off.
    std::size_t at = 0;
    while (at <= query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string_view::npos)
            end = query.size();
        std::string_view pair = query.substr(at, end - at);
        if (pair.starts_with("amp;"))
            pair.remove_prefix(4);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name)
            return pair.substr(equals + 1);
        // The last pair ends at query.size(), so this step goes one past it and ends the loop.
        at = end + 1;
    }
    return std::nullopt;
}

// Without '?' and without the fragment: "/x?f=2#p5" gives "f=2".
std::string_view queryOf(std::string_view address) {
    const std::size_t question = address.find('?');
    if (question == std::string_view::npos)
        return {};
    std::string_view query = address.substr(question + 1);
    return query.substr(0, query.find('#'));
}

// "http://host/x" and "//host/x" give "host" and "/x"; an address without a host gives nothing.
struct HostAndPath {
    // Both are views into the address that was split, which has to outlive them.
    std::string_view host;
    std::string_view path;
};
std::optional<HostAndPath> splitAbsolute(std::string_view address) {
    for (const std::string_view scheme : {"http://", "https://", "//"}) {
        if (startsWithNoCase(address, scheme)) {
            address.remove_prefix(scheme.size());
            const std::size_t slash = address.find_first_of("/?#");
            HostAndPath parts{address.substr(0, slash),
                              slash == std::string_view::npos ? "/" : address.substr(slash)};
            return parts;
        }
    }
    return std::nullopt;
}

bool sameHost(std::string_view host, std::string_view forumHost) {
    // Whatever port is written, the request goes over the session's own connection; the host decides
    // whether the address is the forum's at all.
    const std::size_t colon = host.rfind(':');
    // A host in brackets is an IPv6 address with colons of its own, so it is compared as written.
    if (colon != std::string_view::npos && !host.starts_with('['))
        host = host.substr(0, colon);
    return equalsNoCase(host, forumHost);
}

// The path and query of an address on the forum host, relative ones resolved against the board's
// root (where posting.php and viewtopic.php live); nothing for another host.
std::optional<std::string> onForumHost(std::string_view address, std::string_view forumHost) {
    // An absolute address is reduced to its path, after which both kinds take the same way.
    if (const std::optional<HostAndPath> absolute = splitAbsolute(address)) {
        if (!sameHost(absolute->host, forumHost))
            return std::nullopt;
        address = absolute->path;
    }
    // The fragment is dropped and leading "./" taken off, so "./posting.php?mode=reply#x" gives
    // "/posting.php?mode=reply". A "../" is not resolved; postingTarget refuses the path that
    // comes of it.
    std::string_view rest = address.substr(0, address.find('#'));
    while (rest.starts_with("./"))
        rest.remove_prefix(2);
    std::string path;
    if (!rest.starts_with('/'))
        path += '/';
    path += rest;
    return path;
}

// pageText has run before the escaping, so a lone LF in a name goes out as "%0D%0A".
void appendQuotedName(std::string& out, std::string_view utf8, std::string_view charset) {
    // As browsers write them: a quote and line breaks escaped, so a name cannot end its header.
    for (const char c : pageText(utf8, charset)) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
}

MultipartPart textPart(std::string name, std::string value) {
    MultipartPart part;
    part.name = std::move(name);
    part.value = std::move(value);
    return part;
}

} // namespace

std::optional<int> forumNumberOf(std::string_view sectionAddress) {
    const std::optional<std::string_view> number = queryValue(queryOf(sectionAddress), "f");
    if (!number || !allDigits(*number))
        return std::nullopt;
    const int value = std::stoi(std::string(*number));
    // Zero counts as no forum number.
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}

// Makes every line break CR LF, as forms are sent, then converts the charset: "a\rb\nc" becomes
// "a\r\nb\r\nc". Any charset other than exactly "utf-8" is written as windows-1251, which matches
// the two names readPostingPage gives.
std::string pageText(std::string_view utf8, std::string_view charset) {
    std::string lines;
    lines.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            lines += "\r\n";
            // Skips the LF of a CR LF pair, which would otherwise count as a second break.
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else if (utf8[i] == '\n') {
            lines += "\r\n";
        } else {
            lines += utf8[i];
        }
    }
    return charset == "utf-8" ? lines : utf8ToCp1251AsForm(lines);
}

// `boundary` must not occur inside any part, or the receiver would take that place for the part's
// end.
std::string multipartBody(const std::vector<MultipartPart>& parts, std::string_view boundary,
                          std::string_view charset) {
    std::string body;
    for (const MultipartPart& part : parts) {
        body.append("--").append(boundary).append("\r\nContent-Disposition: form-data; name=\"");
        appendQuotedName(body, part.name, charset);
        body += '"';
        // File bytes go out untouched, as pageText would alter their line breaks and charset. A
        // file field left empty still gets a part, with an empty file name and the general content
        // type.
        if (part.file) {
            body += "; filename=\"";
            appendQuotedName(body, part.fileName, charset);
            body.append("\"\r\nContent-Type: ")
                .append(part.contentType.empty() ? "application/octet-stream" : part.contentType);
            body.append("\r\n\r\n").append(part.value);
        } else {
            body.append("\r\n\r\n").append(pageText(part.value, charset));
        }
        body += "\r\n";
    }
    // The two dashes after the boundary mark the end of the whole body.
    body.append("--").append(boundary).append("--\r\n");
    return body;
}

// Keeps the form's own order and sends each control back as served, hidden ones included, except
// that the subject and the message are put in.
std::vector<MultipartPart> submissionParts(const PostingPage& page, std::string_view subject,
                                           std::string_view message, std::string_view button,
                                           const std::optional<Attachment>& attachment) {
    std::vector<MultipartPart> parts;
    bool haveSubject = false;
    bool haveMessage = false;
    for (const FormControl& control : page.controls) {
        MultipartPart part = textPart(control.name, control.value);
        if (control.name == "subject") {
            // A second control of the same name goes out empty, so the text is not sent twice.
            part.value = haveSubject ? std::string() : std::string(subject);
            haveSubject = true;
        } else if (control.name == "message") {
            part.value = haveMessage ? std::string() : std::string(message);
            haveMessage = true;
        }
        parts.push_back(std::move(part));
    }
    // A form without the field still gets the text, after its own controls.
    if (!haveSubject)
        parts.push_back(textPart("subject", std::string(subject)));
    if (!haveMessage)
        parts.push_back(textPart("message", std::string(message)));
    // The attachment goes into the first file field and the others stay empty. A page without file
    // fields gives it no part, so PostingPage::fileFields has to be looked at beforehand.
    bool attached = false;
    for (const std::string& field : page.fileFields) {
        MultipartPart part = textPart(field, {});
        part.file = true;
        if (attachment && !attached) {
            part.value = attachment->bytes;
            part.fileName = attachment->fileName;
            part.contentType = "application/x-bittorrent";
            attached = true;
        }
        parts.push_back(std::move(part));
    }
    // Of all submit buttons just the pressed one is sent, as in a browser. A name the page lacks
    // adds nothing; PostingPage::hasSubmitButton tells that in advance.
    for (const FormControl& submit : page.submitButtons) {
        if (submit.name == button) {
            parts.push_back(textPart(submit.name, submit.value));
            break;
        }
    }
    return parts;
}

std::optional<std::string> postingTarget(std::string_view action, std::string_view forumHost,
                                         std::string_view sessionId, std::string& problem) {
    // A form without an action is taken to post to posting.php. `problem` is written only when
    // nothing is returned.
    std::optional<std::string> target = onForumHost(action.empty() ? "./posting.php" : action, forumHost);
    if (!target) {
        problem = "форма форума ведёт на другой сайт";
        return std::nullopt;
    }
    // Blanks, control characters and bytes beyond ASCII are refused, as a blank or line break
    // would split the request line.
    const bool safe = std::all_of(target->begin(), target->end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F;
    });
    // The path must match exactly, so the member's text and session id go to no other page of the
    // host.
    const std::string_view path = std::string_view(*target).substr(0, target->find('?'));
    if (!safe || path != "/posting.php") {
        problem = "форма форума ведёт не на страницу публикации";
        return std::nullopt;
    }
    // A session id already in the action is kept. Otherwise "/posting.php" gains "?sid=…" and
    // "/posting.php?f=2" gains "&sid=…".
    if (!queryValue(queryOf(*target), "sid"))
        target->append(target->find('?') == std::string::npos ? "?" : "&").append("sid=").append(sessionId);
    return target;
}

// The first link that names both a topic and the wanted forum decides, in the order the page gave
// them; links to other forums are passed over.
std::optional<std::string> topicOf(const PostingPage& page, int forumNumber, std::string_view forumHost) {
    for (const std::string& link : page.topicLinks) {
        const std::optional<std::string> path = onForumHost(link, forumHost);
        if (!path || !path->starts_with("/viewtopic.php?"))
            continue;
        const std::optional<std::string_view> forum = queryValue(queryOf(*path), "f");
        const std::optional<std::string_view> topic = queryValue(queryOf(*path), "t");
        // allDigits has to come before std::stoi, which throws on text that is no number.
        if (!forum || !topic || !allDigits(*forum) || !allDigits(*topic) ||
            std::stoi(std::string(*forum)) != forumNumber)
            continue;
        // Built anew from the two numbers, so session ids, post numbers and the like fall away:
        // "./viewtopic.php?p=9&f=2&t=7" gives "viewtopic.php?f=2&t=7".
        return "viewtopic.php?f=" + std::string(*forum) + "&t=" + std::string(*topic);
    }
    return std::nullopt;
}

} // namespace relquill
