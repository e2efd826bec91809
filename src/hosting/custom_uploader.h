#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relquill {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

// How the picture travels in the request.
enum class UploadBody {
    MultipartFormData, // a form with the file as the field FileFormName and Arguments beside it
    Binary,            // the file's bytes as the whole body
};

// A custom uploader file (.sxcu): how one image host takes a picture and where its reply says the
// picture now is. Someone else's file: readCustomUploader admits only what is safe to send.
struct CustomUploader {
    std::string name;
    std::string method = "POST";
    std::string requestUrl; // http:// or https://
    TextPairs parameters;   // added to the query of the address
    TextPairs headers;      // may hold the member's key: never logged or shown
    UploadBody body = UploadBody::MultipartFormData;
    TextPairs arguments;
    std::string fileFormName;
    // Texts over the reply ({json:…}, {xml:…}, {regex:…}, {response}, {filename}, …).
    std::string url;
    std::string thumbnailUrl;
    std::string errorMessage;
    std::vector<std::string> regexList; // older files' $regex:N,G$ name these patterns
};

struct UploaderRead {
    std::optional<CustomUploader> uploader;
    std::string error; // why the file is refused
};

// An uploader file's members as its JSON object holds them, before any check (readCustomUploader in
// hosting/uploader_file.h reads them). Null members are left out.
struct UploaderFileMembers {
    // A text, number or true/false as text; an array as compact JSON.
    std::map<std::string, std::string> texts;
    // An object: each member's text, none for one that is an object or array.
    std::map<std::string, std::vector<std::pair<std::string, std::optional<std::string>>>> objects;
    // An array: each item as text.
    std::map<std::string, std::vector<std::string>> lists;
};

// The uploader an uploader file's members describe. Refuses (saying why) any file whose request is not
// POST/PUT/PATCH to an http:// or https:// address, whose body is not a multipart form or the bare
// file, whose request texts use any syntax but {filename}, or that sets headers the transport owns
// (Host, Content-Length, Transfer-Encoding, Connection) or holds a line break in a header, or whose
// reply texts hold more than kMostReplySyntaxes syntaxes each.
UploaderRead checkCustomUploader(const UploaderFileMembers& members);

// A request text with {filename} (and the older $filename$) replaced by `fileName`, and a character
// after a backslash taken as it stands.
std::string expandRequestText(std::string_view text, std::string_view fileName);

} // namespace relquill
