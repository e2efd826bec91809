/*
 * Parses a posting page with libxml2 and collects what a submission needs into a PostingPage.
 * readPostingPage settles size and charset before it parses, then walks the tree once with
 * forEachElement, whose visitor decides by its result whether an element's content is walked too.
 * The posting form gets a walk of its own in readForm, which hands inputs and selects to addInput
 * and addSelect; the outer walk still enters the form afterwards for links, errors and password
 * boxes. Strings that libxml2 allocates are copied and freed inside the small helpers.
 */
#include "forum/posting_page.h"

#include "core/case_fold.h"
#include "core/text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace relquill {

namespace {

// The board's messages are a line or two; a page cannot fill a message box with megabytes.
constexpr std::size_t kMostErrorBytes = 4096;
// Links past this count are dropped, the earliest in the page being kept.
constexpr std::size_t kMostTopicLinks = 64;

// The charset names the forum may give, in the form the parser and the submission use; "" for one we
// do not speak.
std::string knownCharset(std::string_view name) {
    const std::string lower = lowerAscii(name);
    if (lower == "windows-1251" || lower == "cp1251" || lower == "win-1251" || lower == "x-cp1251")
        return "windows-1251";
    if (lower == "utf-8" || lower == "utf8")
        return "utf-8";
    return {};
}

// The charset a page declares in its first bytes (<meta charset=…> or the http-equiv form), as a
// browser's prescan finds it; "" when it declares none.
std::string metaCharset(std::string_view body) {
    // The search runs on a lower-case copy, so the name comes out in lower case too.
    const std::string head = lowerAscii(body.substr(0, 4096));
    const std::size_t meta = head.find("<meta");
    if (meta == std::string::npos)
        return {};
    std::size_t at = head.find("charset=", meta);
    if (at == std::string::npos)
        return {};
    at += 8;
    // Steps over an opening quote, so charset="utf-8" and content="text/html; charset=utf-8" both
    // give "utf-8".
    while (at < head.size() && (head[at] == '"' || head[at] == '\'' || head[at] == ' '))
        ++at;
    std::size_t end = at;
    // The cast matters: isalnum is undefined for the negative values a plain char may hold.
    while (end < head.size() &&
           (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-' || head[end] == '_'))
        ++end;
    return head.substr(at, end - at);
}

// Frees the whole tree on every way out of readPostingPage. Nodes belong to the tree, so no node
// pointer may be kept in the page.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// xmlGetProp returns an allocated copy with entities decoded, which has to be freed here. A
// missing attribute and an empty one both give ""; hasAttribute tells them apart where that
// matters.
std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

bool hasAttribute(const xmlNode* node, const char* name) {
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// The view points into the tree and is good only while the document lives.
std::string_view nameOf(const xmlNode* node) {
    return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

// Joins the text of the node and everything below it; like an attribute's value, it is an
// allocated copy.
std::string textOf(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    if (!content)
        return {};
    std::string out(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return out;
}

// Runs of white space become one space, none at either end: how the text reads on the page.
std::string collapsedSpace(std::string_view text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            // White space is only remembered here and written before the next visible character,
            // so it vanishes at both ends: " a \n b " gives "a b".
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Compares whole words of the class list: "box error" holds "error", "errorbox" does not.
bool hasClass(const xmlNode* node, std::string_view wanted) {
    const std::string classes = attribute(node, "class");
    std::size_t at = 0;
    while (at < classes.size()) {
        const std::size_t end = classes.find_first_of(" \t\r\n\f", at);
        const std::string_view word =
            std::string_view(classes).substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (word == wanted)
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

// Every element below `root` in document order, without recursion (a page may nest deeply).
template <typename Visit> void forEachElement(xmlNode* root, Visit visit) {
    // The stack starts with `root` itself and the siblings after it, so passing a parent's first
    // child covers all its content. A null `root` visits nothing.
    std::vector<xmlNode*> stack;
    for (xmlNode* node = root; node; node = node->next)
        stack.push_back(node);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        xmlNode* node = stack.back();
        stack.pop_back();
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (!visit(node))
            continue; // its content is not wanted
        std::vector<xmlNode*> children;
        for (xmlNode* child = node->children; child; child = child->next)
            children.push_back(child);
        // Pushed in reverse on top of the waiting siblings, so the first child is popped next and
        // document order holds.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

// A select's value as a browser sends it: the last option marked selected, else the first one.
void addSelect(PostingPage& page, xmlNode* select, const std::string& name) {
    std::optional<std::string> chosen;
    std::optional<std::string> first;
    // A multiple select sends each selected option as a control of its own, and nothing at all
    // when none is selected.
    const bool multiple = hasAttribute(select, "multiple");
    forEachElement(select->children, [&](xmlNode* node) {
        if (nameOf(node) != "option")
            return true;
        // An option without a value attribute sends its text; value="" is a real, empty value and
        // stays so.
        const std::string value =
            hasAttribute(node, "value") ? attribute(node, "value") : collapsedSpace(textOf(node));
        // A disabled option cannot become the default choice.
        if (!first && !hasAttribute(node, "disabled"))
            first = value;
        if (hasAttribute(node, "selected")) {
            if (multiple)
                page.controls.push_back({name, value});
            else
                chosen = value;
        }
        return false;
    });
    if (multiple)
        return;
    if (chosen)
        page.controls.push_back({name, *chosen});
    else if (first)
        page.controls.push_back({name, *first});
}

// Sorts one input by its type. The password check stands before the name check, so even a nameless
// password box marks the page.
void addInput(PostingPage& page, xmlNode* input, const std::string& name) {
    const std::string type = lowerAscii(attribute(input, "type"));
    if (type == "password")
        page.askedForPassword = true;
    if (name.empty())
        return;
    if (type == "submit") {
        page.submitButtons.push_back({name, attribute(input, "value")});
    } else if (type == "file") {
        page.fileFields.push_back(name);
    } else if (type == "checkbox" || type == "radio") {
        // An unticked box or radio button is left out altogether, as browsers do.
        if (hasAttribute(input, "checked"))
            page.controls.push_back({name, hasAttribute(input, "value") ? attribute(input, "value") : "on"});
    } else if (type != "image" && type != "button" && type != "reset") {
        page.controls.push_back({name, attribute(input, "value")});
    }
}

void readForm(PostingPage& page, xmlNode* form) {
    // Set first: the outer walk tests it, so only the first form with the wanted id is read.
    page.hasForm = true;
    page.action = attribute(form, "action");
    forEachElement(form->children, [&](xmlNode* node) {
        const std::string_view element = nameOf(node);
        // Anything else, such as a table or a fieldset, is walked into, so controls are found at
        // any depth.
        if (element != "input" && element != "textarea" && element != "select" && element != "button")
            return true;
        const std::string name = attribute(node, "name");
        // A disabled control is not part of a submission.
        if (hasAttribute(node, "disabled"))
            return false;
        if (element == "input")
            addInput(page, node, name);
        else if (element == "textarea" && !name.empty())
            page.controls.push_back({name, textOf(node)});
        else if (element == "select" && !name.empty())
            addSelect(page, node, name);
        else if (element == "button" && !name.empty() &&
                 (!hasAttribute(node, "type") || lowerAscii(attribute(node, "type")) == "submit"))
            page.submitButtons.push_back({name, attribute(node, "value")});
        return false;
    });
}

// "5; url=./viewtopic.php?f=2&t=7" gives "./viewtopic.php?f=2&t=7".
std::string refreshTarget(std::string_view content) {
    // The position found in the lower-case copy is used on the original, so the address keeps its
    // case. This relies on lowerAscii keeping the length.
    const std::string lower = lowerAscii(content);
    const std::size_t at = lower.find("url=");
    if (at == std::string::npos)
        return {};
    return std::string(trimCharacters(content.substr(at + 4), "'\" "));
}

void noteTopicLink(PostingPage& page, std::string link) {
    if (page.topicLinks.size() < kMostTopicLinks && link.find("viewtopic.php") != std::string::npos)
        page.topicLinks.push_back(std::move(link));
}

// Adds one message on a line of its own while the total stays within kMostErrorBytes.
void appendError(PostingPage& page, const std::string& text) {
    if (text.empty() || page.errors.size() >= kMostErrorBytes)
        return;
    if (!page.errors.empty())
        page.errors += '\n';
    // The line break counts towards the limit: with 4000 bytes held, it makes 4001 and at most 95
    // more are taken.
    page.errors += text.substr(0, kMostErrorBytes - std::min(kMostErrorBytes, page.errors.size()));
}

} // namespace

// The first control of that name answers; later ones are reachable only through `controls`.
std::optional<std::string> PostingPage::control(std::string_view name) const {
    for (const FormControl& control : controls) {
        if (control.name == name)
            return control.value;
    }
    return std::nullopt;
}

bool PostingPage::hasSubmitButton(std::string_view name) const {
    return std::any_of(submitButtons.begin(), submitButtons.end(),
                       [&](const FormControl& button) { return button.name == name; });
}

PostingPage readPostingPage(std::string_view body, std::string_view declaredCharset) {
    PostingPage page;
    // Besides bounding the work, this limit keeps the size within the int that htmlReadMemory
    // takes below.
    if (body.size() > kMostPostingPageBytes) {
        page.problem = "страница форума слишком велика (" + std::to_string(body.size() / 1024) + " КиБ)";
        return page;
    }
    std::string declared(declaredCharset);
    if (declared.empty())
        declared = metaCharset(body);
    // Only a page that declares nothing falls back to windows-1251. A declared name that is not
    // known gives "" and ends the read, as guessing would garble both the page and the submission.
    page.charset = declared.empty() ? "windows-1251" : knownCharset(declared);
    if (page.charset.empty()) {
        page.problem =
            "страница форума в кодировке «" + declared.substr(0, 40) + "», которую relquill не знает";
        return page;
    }

    xmlInitParser();
    // The encoding passed here overrides what the page says of itself. Recovery builds a tree from
    // broken markup, and NONET keeps the parser from fetching anything.
    const Doc doc(
        htmlReadMemory(body.data(), static_cast<int>(body.size()), "posting.php",
                       page.charset == "utf-8" ? "UTF-8" : "windows-1251",
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
    if (!doc) {
        page.problem = "ответ форума — не страница";
        return page;
    }
    forEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
        const std::string_view element = nameOf(node);
        // This branch does not stop the walk: the return at the end lets it go on into the form's
        // content.
        if (element == "form" && !page.hasForm && attribute(node, "id") == "postform") {
            readForm(page, node);
        } else if (element == "input" && lowerAscii(attribute(node, "type")) == "password") {
            // Catches password boxes outside the posting form, as on a page that asks for a
            // log-in.
            page.askedForPassword = true;
        } else if (element == "meta" && lowerAscii(attribute(node, "http-equiv")) == "refresh") {
            noteTopicLink(page, refreshTarget(attribute(node, "content")));
        } else if (element == "a" && hasAttribute(node, "href")) {
            noteTopicLink(page, attribute(node, "href"));
        }
        // Tested apart from the chain above, so a link that is itself an error message is noted as
        // both.
        if (hasClass(node, "error")) {
            appendError(page, collapsedSpace(textOf(node)));
            // textOf already took the text of everything inside, so a nested error element would
            // repeat it.
            return false;
        }
        return true;
    });
    return page;
}

} // namespace relquill
