/*
 * Turns the parsed members of an uploader file into a checked CustomUploader, or into an error
 * text for the member. checkCustomUploader goes through destination, method, address, headers,
 * body and reply texts in turn and stops at the first problem, so only one is reported. Request
 * texts may hold no placeholder but the file name, which expandRequestText puts in; the scan here
 * and that expansion have to agree on how a backslash escapes.
 */
#include "hosting/custom_uploader.h"

#include "core/case_fold.h"
#include "hosting/reply_syntax.h"

#include <array>

namespace relquill {

namespace {

bool isWebAddress(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (startsWithNoCase(address, scheme)) {
            const std::string_view rest = address.substr(scheme.size());
            return !rest.empty() && rest.front() != '/' && rest.front() != '{';
        }
    }
    return false;
}

// The first {…} or $…$ syntax of a request text other than {filename}; "" when there is none.
std::string unsupportedSyntax(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escaped character is skipped, as expandRequestText writes it out literally: "\{json}"
        // is no placeholder.
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == '{') {
            const std::size_t close = text.find('}', i);
            // Without a closing brace, up to 12 characters after the opening one are taken, enough
            // to name the spot in the message.
            const std::string_view inside =
                text.substr(i + 1, close == std::string_view::npos ? 12 : close - i - 1);
            if (inside != "filename") {
                std::string named = "{";
                named.append(inside).append(close == std::string_view::npos ? "" : "}");
                return named;
            }
            if (close == std::string_view::npos)
                break; // "{filename" left open ends the text as it stands
            // Scanning goes on after the closing brace, so a later placeholder is still found.
            i = close;
        }
    }
    return {};
}

// An absent key is fine and leaves pairs empty, while plain text under the key is an error. On
// failure pairs may already hold some entries, so the caller must drop the result.
bool readPairs(const UploaderFileMembers& root, const char* key, TextPairs& pairs, std::string& error) {
    const auto object = root.objects.find(key);
    if (object == root.objects.end()) {
        if (!root.texts.contains(key))
            return true;
        error = std::string(key) + " должно быть объектом";
        return false;
    }
    for (const auto& [name, value] : object->second) {
        if (!value) {
            error = std::string(key) + ": значение " + name + " не текст";
            return false;
        }
        pairs.emplace_back(name, *value);
    }
    return true;
}

// A missing key and an empty text look the same to the callers.
std::string textOf(const UploaderFileMembers& root, const char* key) {
    const auto found = root.texts.find(key);
    return found != root.texts.end() ? found->second : std::string();
}

std::string checkHeaders(const TextPairs& headers) {
    // These headers describe the message framing or the connection, so a file may not set them;
    // the names are compared without regard to case.
    constexpr std::array<std::string_view, 5> owned{"host", "content-length", "transfer-encoding",
                                                    "connection", "expect"};
    for (const auto& [name, value] : headers) {
        if (name.empty() || name.find_first_not_of("!#$%&'*+-.^_`|~0123456789"
                                                   "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
                                std::string::npos)
            return "недопустимое имя заголовка";
        for (std::string_view taken : owned) {
            if (equalsNoCase(name, taken))
                return "заголовок " + name + " задаёт сама программа";
        }
        // A line break in a value would end the header early and let the rest pass as another
        // header.
        for (const char c : value) {
            if (c == '\r' || c == '\n' || c == '\0')
                return "заголовок " + name + " с переводом строки";
        }
    }
    return {};
}

} // namespace

UploaderRead checkCustomUploader(const UploaderFileMembers& root) {
    UploaderRead read;
    CustomUploader uploader;
    uploader.name = textOf(root, "Name");

    // No destination at all is accepted, and the search is for a substring, so a list such as
    // "ImageUploader, FileUploader" passes too.
    if (const std::string destination = textOf(root, "DestinationType");
        !destination.empty() && destination.find("ImageUploader") == std::string::npos) {
        read.error = "загрузчик не для картинок (" + destination + ")";
        return read;
    }
    std::string method = textOf(root, "RequestMethod");
    if (method.empty())
        method = textOf(root, "RequestType"); // older files
    // With neither key given, the method CustomUploader starts with stays and goes through the
    // same check below.
    if (!method.empty())
        uploader.method = method;
    // Converts ASCII letters only, independent of the locale: "post" becomes "POST".
    for (char& c : uploader.method)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (uploader.method != "POST" && uploader.method != "PUT" && uploader.method != "PATCH") {
        read.error = "метод " + uploader.method + " не отправляет файл";
        return read;
    }
    uploader.requestUrl = textOf(root, "RequestURL");
    if (!isWebAddress(uploader.requestUrl)) {
        read.error = "адрес запроса не http:// и не https://";
        return read;
    }
    for (const char c : uploader.requestUrl) {
        // The cast matters where char is signed: bytes of non-ASCII letters would be negative
        // there and be refused as control characters.
        if (static_cast<unsigned char>(c) <= 0x20) {
            read.error = "адрес запроса с пробелом или управляющим знаком";
            return read;
        }
    }
    // Short-circuiting keeps the error of the first group that fails.
    if (!readPairs(root, "Parameters", uploader.parameters, read.error) ||
        !readPairs(root, "Headers", uploader.headers, read.error) ||
        !readPairs(root, "Arguments", uploader.arguments, read.error))
        return read;
    if (const std::string problem = checkHeaders(uploader.headers); !problem.empty()) {
        read.error = problem;
        return read;
    }
    uploader.fileFormName = textOf(root, "FileFormName");
    const std::string body = textOf(root, "Body");
    // A binary body needs no FileFormName, since there is no form field to name.
    if (body == "Binary") {
        uploader.body = UploadBody::Binary;
    } else if (body == "MultipartFormData" || (body.empty() && !uploader.fileFormName.empty())) {
        uploader.body = UploadBody::MultipartFormData;
        if (uploader.fileFormName.empty()) {
            read.error = "нет FileFormName: не в каком поле отправлять файл";
            return read;
        }
    } else {
        read.error = "тело запроса " + (body.empty() ? std::string("без файла") : body) +
                     " не отправляет картинку (только MultipartFormData и Binary)";
        return read;
    }
    // Names are checked along with values, so a placeholder in a header or parameter name is
    // caught as well.
    std::vector<std::string> requestTexts{uploader.requestUrl, uploader.fileFormName};
    for (const TextPairs* pairs : {&uploader.parameters, &uploader.headers, &uploader.arguments}) {
        for (const auto& [name, value] : *pairs) {
            requestTexts.push_back(name);
            requestTexts.push_back(value);
        }
    }
    for (const std::string& text : requestTexts) {
        if (const std::string syntax = unsupportedSyntax(text); !syntax.empty()) {
            read.error = "в запросе не поддерживается " + syntax + " (только {filename})";
            return read;
        }
    }
    // These texts skip the request check above, because they may use reply placeholders; only the
    // number of those is limited below.
    uploader.url = textOf(root, "URL");
    uploader.thumbnailUrl = textOf(root, "ThumbnailURL");
    uploader.errorMessage = textOf(root, "ErrorMessage");
    if (const auto list = root.lists.find("RegexList"); list != root.lists.end())
        uploader.regexList = list->second;
    if (uploader.url.empty()) {
        read.error = "нет URL: откуда брать адрес картинки";
        return read;
    }
    for (const auto& [key, text] : {std::pair<const char*, const std::string&>{"URL", uploader.url},
                                    {"ThumbnailURL", uploader.thumbnailUrl},
                                    {"ErrorMessage", uploader.errorMessage}}) {
        if (replySyntaxCount(text) > kMostReplySyntaxes) {
            read.error = std::string(key) + ": больше " + std::to_string(kMostReplySyntaxes) +
                         " подстановок ({json:…}, {response} и других)";
            return read;
        }
    }
    // The uploader is handed over only here, after every check, so a result with an error carries
    // none of the values read so far.
    read.uploader = std::move(uploader);
    return read;
}

std::string expandRequestText(std::string_view text, std::string_view fileName) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash makes the next character literal, so "\{filename}" comes out as
        // "{filename}"; a lone one at the very end is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else if (text.substr(i, 10) == "{filename}") {
            out += fileName;
            // Nine more characters here and one from the loop skip the ten of the placeholder. The
            // inserted name is not scanned again, so braces in it stay as they are.
            i += 9;
        } else if (text.substr(i, 10) == "$filename$") {
            out += fileName;
            i += 9;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace relquill
