// Custom uploader files and replies: reading JSON, what a file may ask for, and the texts over a host's
// reply.
#include "hosting/custom_uploader.h"
#include "hosting/qt_json.h"
#include "hosting/qt_reply_readers.h"
#include "hosting/reply_syntax.h"
#include "hosting/uploader_file.h"

#include <gtest/gtest.h>

namespace relquill {
namespace {

// Runs a path the whole way: parse the text, split the path into steps, follow them, turn the
// value into text. Broken JSON, a malformed path and a value that is not there all come back as
// "<nothing>", so the caller cannot tell which of them happened.
std::string textAt(std::string_view json, std::string_view path) {
    const std::optional<QJsonValue> root = readJson(json);
    const std::optional<std::vector<JsonStep>> steps = jsonPathSteps(path);
    if (!root || !steps)
        return "<nothing>";
    const QJsonValue found = jsonValueAt(*root, *steps);
    return found.isUndefined() ? "<nothing>" : jsonText(found);
}

TEST(Json, ReadsValuesAndRefusesBrokenOrHostileText) {
    std::string error;
    // The text opens with a UTF-8 byte order mark, which has to be skipped. The escaped surrogate
    // pair must join into one character, and -2.5e3 is written back as -2500.
    const std::optional<QJsonValue> good = readJson(
        "\xEF\xBB\xBF{\"a\": [1, -2.5e3, true, null, \"\\u0416\\ud83d\\ude00\\n\"], \"b\": {}}", &error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(jsonText(*good), "{\"a\":[1,-2500,true,null,\"Ж😀\\n\"],\"b\":{}}");
    // A string at the root comes out bare, without the quotes it has inside the serialized object
    // above.
    EXPECT_EQ(jsonText(*readJson("\"a bare text\"")), "a bare text");
    // Exactly kDeepestJson nested arrays, the deepest text still accepted; the table below wraps
    // the same text in one more pair of brackets to cross the limit.
    const std::string deepest = std::string(kDeepestJson, '[') + std::string(kDeepestJson, ']');
    EXPECT_TRUE(readJson(deepest));

    const struct {
        std::string text;
        const char* error;
    } bad[] = {
        {"", "ошибка в строке 1"},
        {"{\"a\":1,}", "ошибка в строке 1"},
        {"[1 2]", "ошибка в строке 1"},
        {"{\"a\":\n\"x}", "ошибка в строке 2"},
        {"1, 2", "ошибка в строке 1"},
        {"{} {}", "ошибка в строке 1"},
        {"nul", "ошибка в строке 1"},
        {"[" + deepest + "]", "вложено глубже 64 уровней"},
        {std::string(100000, '{'), "вложено глубже 64 уровней"},
        {std::string(kLargestJson + 1, ' '), "длиннее 4 МиБ"},
    };
    for (const auto& c : bad) {
        // The string is shared by all rows; clearing it keeps an earlier message from passing for
        // a new one.
        error.clear();
        EXPECT_FALSE(readJson(c.text, &error)) << c.text.substr(0, 40);
        EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
    }
}

// Hosts give picture ids as whole numbers that a double cannot hold: each reads back as written.
TEST(Json, PathsOfTheKindUploaderFilesUseAndNumbersAsWritten) {
    // 9007199254740993 is 2^53 + 1, which a double would round to ...992, and the id is above the
    // largest signed 64-bit integer. "text" holds the same long digits after an escaped quote, so
    // keeping big numbers exact must not disturb digits inside a string.
    const std::string json =
        R"({"data":{"link":"L","id":12345678901234567890,"small":9007199254740993,"neg":-9223372036854775808,)"
        R"("ratio":0.1,"text":"x\"12345678901234567890"},"files":[{"url":"U0"},{"url":"U1"}],"a b":{"c":"C"}})";
    // An index past the end, a non-numeric index, an index into an object and an unclosed bracket
    // must each find nothing. Quoted brackets reach a key with a space in it, and a leading $
    // changes nothing.
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"data.link", "L"},
        {"$.data.link", "L"},
        {"data.id", "12345678901234567890"},
        {"data.small", "9007199254740993"},
        {"data.neg", "-9223372036854775808"},
        {"data.ratio", "0.1"},
        {"data.text", "x\"12345678901234567890"},
        {"files[1].url", "U1"},
        {"files[2].url", "<nothing>"},
        {"['a b'].c", "C"},
        {"$['a b']['c']", "C"},
        {"data.none", "<nothing>"},
        {"files[x]", "<nothing>"},
        {"data[0]", "<nothing>"},
        {"files[", "<nothing>"},
        {"files[0]", R"({"url":"U0"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textAt(json, c.path), c.text) << c.path;
}

TEST(UploaderFile, ReadsWhatAHostPublishes) {
    const UploaderRead read = readCustomUploader(R"({
        "Version": "14.1.0", "Name": "Пример", "DestinationType": "ImageUploader, FileUploader",
        "RequestMethod": "post", "RequestURL": "https://img.example/api/{filename}",
        "Parameters": {"key": "K", "n": 2}, "Headers": {"Authorization": "Bearer SECRET"},
        "Body": "MultipartFormData", "Arguments": {"album": "a\\{b\\}"}, "FileFormName": "image",
        "URL": "{json:data.link}", "ThumbnailURL": "{json:data.thumb}", "ErrorMessage": "{json:error.message}"})");
    ASSERT_TRUE(read.uploader) << read.error;
    const CustomUploader& uploader = *read.uploader;
    EXPECT_EQ(uploader.name, "Пример");
    // The file says "post"; the reader turns the method to upper case.
    EXPECT_EQ(uploader.method, "POST");
    // The number 2 in the file arrives as the text "2", since parameters are kept as pairs of
    // texts.
    EXPECT_EQ(uploader.parameters, (TextPairs{{"key", "K"}, {"n", "2"}}));
    EXPECT_EQ(uploader.headers, (TextPairs{{"Authorization", "Bearer SECRET"}}));
    EXPECT_EQ(uploader.body, UploadBody::MultipartFormData);
    EXPECT_EQ(uploader.fileFormName, "image");
    EXPECT_EQ(uploader.url, "{json:data.link}");
    // Expansion puts the file name in as it is: the space is not percent-encoded at this step.
    EXPECT_EQ(expandRequestText(uploader.requestUrl, "a b.png"), "https://img.example/api/a b.png");
    // Two layers of escaping come off: JSON decoding turns a\\{b\\} into a\{b\}, and expansion
    // drops the remaining backslashes, leaving literal braces.
    EXPECT_EQ(expandRequestText(uploader.arguments[0].second, "x"), "a{b}");

    // Older files: RequestType, no Body but a FileFormName, $json:…$ and a RegexList.
    const UploaderRead older =
        readCustomUploader(R"json({"RequestType":"POST","RequestURL":"http://old.example/up",
        "FileFormName":"file","URL":"$json:url$","RegexList":["id=(\\d+)"]})json");
    ASSERT_TRUE(older.uploader) << older.error;
    EXPECT_EQ(older.uploader->body, UploadBody::MultipartFormData);
    // The doubled backslash in the file is JSON's escape and the one here is C++'s; both stand for
    // the expression id=(\d+).
    EXPECT_EQ(older.uploader->regexList, std::vector<std::string>{"id=(\\d+)"});
}

TEST(UploaderFile, RefusesWhatIsNotSafeToSend) {
    // A valid ending shared by most rows, so that the field under test is what gets the file
    // refused. Rows about a missing FileFormName or URL write their own ending.
    const std::string rest = R"("FileFormName":"f","URL":"{json:url}")";
    const struct {
        std::string json;
        const char* error;
    } cases[] = {
        {"[1]", "не файл загрузчика (JSON): не объект"},
        {"{", "не файл загрузчика (JSON): ошибка в строке 1"},
        {R"({"RequestURL":"http://h/",)" + std::string(100, '['),
         "не файл загрузчика (JSON): вложено глубже 64"},
        {R"({"RequestURL":"file:///etc/passwd",)" + rest + "}", "адрес запроса не http:// и не https://"},
        {R"({"RequestURL":"ftp://host/",)" + rest + "}", "адрес запроса не http:// и не https://"},
        {R"({"RequestURL":"http:///etc/passwd",)" + rest + "}", "адрес запроса не http:// и не https://"},
        {R"({"RequestURL":"{filename}",)" + rest + "}", "адрес запроса не http:// и не https://"},
        {R"({"RequestURL":"http://{filename}",)" + rest + "}", "адрес запроса не http:// и не https://"},
        {R"({"RequestURL":"http://h/ x",)" + rest + "}", "адрес запроса с пробелом"},
        {R"({"RequestMethod":"GET","RequestURL":"http://h/",)" + rest + "}", "метод GET не отправляет файл"},
        {R"({"RequestURL":"http://h/","Body":"JSON","Data":"{\"a\":1}",)" + rest + "}", "тело запроса JSON"},
        {R"({"RequestURL":"http://h/","Body":"FormURLEncoded",)" + rest + "}", "тело запроса FormURLEncoded"},
        {R"({"RequestURL":"http://h/","Body":"MultipartFormData","URL":"x"})", "нет FileFormName"},
        {R"({"RequestURL":"http://h/","FileFormName":"f"})", "нет URL"},
        {R"({"DestinationType":"TextUploader","RequestURL":"http://h/",)" + rest + "}",
         "загрузчик не для картинок"},
        {R"({"RequestURL":"http://h/","Arguments":{"a":"{filepath}"},)" + rest + "}",
         "в запросе не поддерживается {filepath}"},
        {R"({"RequestURL":"http://h/","Headers":{"X":"{base64:{inputbox}}"},)" + rest + "}",
         "в запросе не поддерживается {base64:{inputbox}"},
        {R"({"RequestURL":"http://h/?f={select:a|b}",)" + rest + "}",
         "в запросе не поддерживается {select:a|b}"},
        {R"({"RequestURL":"http://h/","Headers":{"Host":"evil"},)" + rest + "}",
         "заголовок Host задаёт сама программа"},
        {R"({"RequestURL":"http://h/","Headers":{"X":"a\r\nEvil: 1"},)" + rest + "}",
         "заголовок X с переводом строки"},
        {R"({"RequestURL":"http://h/","Headers":{"Bad Name":"1"},)" + rest + "}",
         "недопустимое имя заголовка"},
        {R"({"RequestURL":"http://h/","Arguments":[1],)" + rest + "}", "Arguments должно быть объектом"},
    };
    for (const auto& c : cases) {
        const UploaderRead read = readCustomUploader(c.json);
        EXPECT_FALSE(read.uploader) << c.json;
        // Only the beginning is compared, so a row may leave out the tail of a message, as the
        // depth row does with its last word.
        EXPECT_TRUE(read.error.starts_with(c.error)) << c.json << " → " << read.error;
    }
}

TEST(ReplyText, EverySyntaxReadsOnlyTheReply) {
    CustomUploader uploader;
    // The $regex:n,group$ form counts this list from 1 and takes a group by number or name: "1,1"
    // gives 42 from "id=42", "2,name" gives pic from "pic.png", and "3,1" points past the end and
    // gives nothing.
    uploader.regexList = {"id=(\\d+)", "(?<name>[a-z]+)\\.png"};
    UploadReply reply;
    reply.fileName = "shot.png";
    reply.finalUrl = "https://img.example/done";
    reply.headers = {{"Location", "https://img.example/loc"}};
    const QtReplyReaders readers;
    // Changes only the body of the shared reply; the file name, final address and headers stay the
    // same for every row.
    const auto expand = [&](const std::string& body, const char* text) {
        reply.body = body;
        return expandReplyText(text, reply, uploader, readers);
    };
    const std::string json =
        R"({"data":{"link":"https://i.example/a.png","thumb":"https://i.example/t.png"},"ok":true})";
    const std::string xml =
        R"(<?xml version="1.0"?><rsp stat="ok"><image><url>https://x.example/a.png</url></image></rsp>)";
    const std::string text = "id=42 file=pic.png";
    // `body` is a reference, so the long texts are not copied per row. The temporary string made
    // for "not json" lives as long as the array, because brace initialization of an aggregate
    // extends its lifetime.
    const struct {
        const std::string& body;
        const char* text;
        const char* expanded;
    } cases[] = {
        {json, "{json:data.link}", "https://i.example/a.png"},
        {json, "$json:data.thumb$", "https://i.example/t.png"},
        {json, "[{json:ok}] {json:missing}.", "[true] ."},
        {json, "{response}", json.c_str()},
        {json, "$response$|{responseurl}|{filename}|{header:location}", nullptr},
        {xml, "{xml:/rsp/image/url}", "https://x.example/a.png"},
        {xml, "{xml://url}", "https://x.example/a.png"},
        {xml, "$xml:/rsp/@stat$", "ok"},
        {xml, "{xml:/rsp/none}", ""},
        {text, "https://h/{regex:id=(\\d+)|1}", "https://h/42"},
        {text, "{regex:[a-z]+\\.png}", "pic.png"},
        {text, "$regex:1,1$ $regex:2,name$ $regex:3,1$", "42 pic "},
        {text, "{regex:(unclosed|1}", ""},
        {text, "{filepath} {env:HOME} {inputbox} {random:a|b} {", "    {"},
        {text, "\\{json:x\\} 5$ a$b", "{json:x} 5$ a$b"},
        {"not json", "{json:data.link}", ""},
    };
    // A syntax that cannot be filled gives empty text rather than an error. In the row with
    // {filepath} and {env:HOME} four syntaxes vanish, leaving their four spaces and the lone
    // brace. Request texts differ: there an unsupported syntax gets the file refused.
    for (const auto& c : cases) {
        // A null expectation marks the row whose result contains the whole body; it is compared
        // after the loop, where the string can be built.
        if (c.expanded) {
            EXPECT_EQ(expand(c.body, c.text), c.expanded) << c.text;
        }
    }
    // The header is stored as "Location" and asked for as "location", so the lookup must ignore
    // case.
    EXPECT_EQ(expand(json, "$response$|{responseurl}|{filename}|{header:location}"),
              json + "|https://img.example/done|shot.png|https://img.example/loc");
}

TEST(ReplyText, AddressesAreHttpAndSafeInBbcodeAndMessagesArePlain) {
    // An empty result means the address was refused: another scheme, no scheme or no host.
    // Accepted ones are trimmed and have spaces, square brackets and quotes percent-encoded, so
    // that a closing bracket cannot end the BBCode tag around the address. The scheme is matched
    // in any case but kept as written.
    const struct {
        const char* text;
        const char* address;
    } cases[] = {
        {" https://i.example/a.png\n", "https://i.example/a.png"},
        {"HTTP://i.example/a b.png", "HTTP://i.example/a%20b.png"},
        {"https://i.example/a.png][url=https://evil]", "https://i.example/a.png%5D%5Burl=https://evil%5D"},
        {"https://i.example/\"onload=\"x", "https://i.example/%22onload=%22x"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"https:///x", ""},
        {"", ""},
        {"//i.example/a.png", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeImageAddress(c.text), c.address) << c.text;
    // Runs of whitespace, line breaks included, become one space and the ends are trimmed; tags
    // stay in place as ordinary text.
    EXPECT_EQ(plainLine("  <b>Слишком\r\n\tбольшой</b>  файл "), "<b>Слишком большой</b> файл");
    // The limit counts characters, not bytes: three Cyrillic letters take six bytes in UTF-8. The
    // ellipsis comes on top of the limit.
    EXPECT_EQ(plainLine("абвгд", 3), "абв…");
    // The cut leaves the third character, a space, in front of the ellipsis.
    EXPECT_EQ(plainLine("ab cd", 3), "ab …");
}

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A "{filename" never closed is text as it stands; reading the file ends (it once went round forever).
TEST(UploaderFile, AFileNameSyntaxLeftOpenIsText) {
    // The last value has a closed syntax before the open one, so the scan must move past a match
    // and still come to an end.
    for (const char* value : {"{filename", "a{filename", "{filename}{filename"}) {
        const std::string json = std::string(R"({"RequestURL":"http://h/","Arguments":{"a":")") + value +
                                 R"("},"FileFormName":"f","URL":"{json:url}"})";
        const UploaderRead read = readCustomUploader(json);
        EXPECT_TRUE(read.uploader) << json << " → " << read.error;
    }
}

TEST(UploaderFile, RefusesReplyTextsWithMoreSyntaxesThanTheBound) {
    // Builds a file that is acceptable apart from the text under test. The default URL is left out
    // when URL is itself the key, which avoids a duplicate. The text goes in unescaped, so a row
    // has to double its backslashes for JSON.
    const auto file = [](const std::string& key, const std::string& text) {
        const std::string json = R"({"RequestURL":"http://h/","FileFormName":"f")";
        return json + (key == "URL" ? "" : R"(,"URL":"{json:url}")") + ",\"" + key + "\":\"" + text + "\"}";
    };
    // The bound is inclusive: 16 syntaxes are read and 17 refused. Unknown ones count too: nine
    // pairs of {json:a}{unknown} make 18, while the nine known ones alone would pass.
    const struct {
        std::string key;
        std::string text;
        const char* error; // nullptr: read
    } cases[] = {
        {"URL", repeated("{response}", 16), nullptr},
        {"URL", repeated("{response}", 17), "URL: больше 16 подстановок"},
        {"ThumbnailURL", repeated("{xml:/a}x", 17), "ThumbnailURL: больше 16 подстановок"},
        {"ErrorMessage", repeated("$regex:1,1$", 17), "ErrorMessage: больше 16 подстановок"},
        {"ErrorMessage", repeated("{json:a}{unknown}", 9), "ErrorMessage: больше 16 подстановок"},
        {"URL", repeated("\\\\{response\\\\} $5 ", 100), nullptr}, // escaped braces and a lone $ are text
    };
    for (const auto& c : cases) {
        const UploaderRead read = readCustomUploader(file(c.key, c.text));
        if (!c.error) {
            EXPECT_TRUE(read.uploader) << c.text << " → " << read.error;
            // The checks below need a message to compare with, and this row has none.
            continue;
        }
        EXPECT_FALSE(read.uploader) << c.text;
        EXPECT_TRUE(read.error.starts_with(c.error)) << c.text << " → " << read.error;
    }
}

// Uploaders made otherwise than by reading a file are bounded at expansion all the same.
TEST(ReplyText, TheExpansionIsBoundedHoweverOftenATextRepeatsTheReply) {
    const QtReplyReaders readers;
    CustomUploader uploader;
    uploader.regexList = {"(ж+)"};
    UploadReply reply;
    reply.fileName = "ab";
    reply.body = "https://i.example/" + repeated("ж", 30000); // 60 KB
    // Only the first 16 syntaxes are filled. Of 20 copies of "$filename$-" the last four lose
    // their syntax but keep the dash, hence "----" at the end. The odd bound of 101 falls inside a
    // two-byte letter and forces the cut back to 100 bytes.
    const struct {
        std::string text;
        std::size_t longest;
        std::string expanded; // "": only bounded
    } cases[] = {
        {repeated("{filename}", 40), kLongestReplyMessage, repeated("ab", 16)},
        {repeated("$filename$-", 20), kLongestReplyMessage, repeated("ab-", 16) + "----"},
        {repeated("{response}", 5000), kLongestReplyMessage, ""},
        {repeated("{regex:ж+}", 5000), kLongestReplyAddress, ""},
        {repeated("$regex:1,1$", 5000), 101, ""},
        {repeated("{xml:/a}", 5000), kLongestReplyMessage, ""},
    };
    for (const auto& c : cases) {
        const std::string out = expandReplyText(c.text, reply, uploader, readers, c.longest);
        EXPECT_LE(out.size(), c.longest) << c.text.substr(0, 40);
        if (!c.expanded.empty()) {
            // The xml row is left out of the lower limit, as the body holds no XML to fill the
            // text with.
            EXPECT_EQ(out, c.expanded);
        } else if (c.text.find("xml") == std::string::npos) {
            // The letters here take two bytes, so cutting at a character's start loses at most one
            // byte of the bound.
            EXPECT_GE(out.size() + 1, c.longest) << "cut at a character's start";
        }
        // The last byte must be ASCII or a UTF-8 continuation byte; a lead byte there would mean
        // its letter was split. That is enough for two-byte letters, but would not notice a longer
        // character missing only its final byte.
        EXPECT_TRUE(out.empty() || (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80 ||
                    static_cast<unsigned char>(out.back()) < 0x80)
            << "a character cut in half";
    }

    // An address over its bound is none; a message is cut, then shown as one short line.
    uploader.url = "{response}";
    uploader.thumbnailUrl = "https://i.example/t.png";
    uploader.errorMessage = repeated("{response}", 16);
    const ReplyTexts texts = readReplyTexts(uploader, reply, readers);
    EXPECT_EQ(texts.url, "");
    EXPECT_EQ(texts.thumbnail, "https://i.example/t.png");
    // Sixteen copies and a single one give the same line only because the short cut falls within
    // the first copy.
    EXPECT_EQ(texts.message, plainLine(reply.body));
    reply.body = "https://i.example/a.png";
    EXPECT_EQ(readReplyTexts(uploader, reply, readers).url, "https://i.example/a.png");
}

// Counts the readers' work, doing it with Qt's.
class CountingReaders : public ReplyReaders {
public:
    ReplyAnswers answer(std::string_view body, const ReplyQuestions& questions, std::size_t longest,
                        const std::atomic<bool>* stop) const override {
        ++calls;
        // Keeps the questions of the latest call only, which suffices where a single call is
        // expected.
        asked = questions;
        return QtReplyReaders().answer(body, questions, longest, stop);
    }
    // Mutable because answer() is const and still has to record what it was asked.
    mutable int calls = 0;
    mutable ReplyQuestions asked;
};

TEST(ReplyText, EachReplyIsReadOnceForAllItsTexts) {
    CustomUploader uploader;
    uploader.regexList = {"id=(\\d+)"};
    // Repeats are planted on purpose: /r/u occurs three times over the three texts, and
    // $regex:1,1$ names the same expression and group as the one written out here.
    uploader.url = "https://h/{xml:/r/u}{xml:/r/u}/{regex:id=(\\d+)|1}.png";
    uploader.thumbnailUrl = "https://h/{xml://t}/$regex:1,1$/{xml:/r/@n}";
    uploader.errorMessage = "{xml:/r/u} {regex:id=(\\d+)|0}";
    UploadReply reply;
    reply.body = R"(<r n="7"><u>a<b>b</b></u><t>id=42</t></r>)";
    CountingReaders readers;
    const ReplyTexts texts = readReplyTexts(uploader, reply, readers);
    // An element's text includes that of its children: <u> holds "a" and a nested "b", giving
    // "ab", and the path is used twice. The expression searches the raw body and finds 42.
    EXPECT_EQ(texts.url, "https://h/abab/42.png");
    EXPECT_EQ(texts.thumbnail, "https://h/id=42/42/7");
    // Group 0 is the whole match, "id=42", where group 1 is only the digits.
    EXPECT_EQ(texts.message, "ab id=42");
    EXPECT_EQ(readers.calls, 1);
    // Each path is asked once, in order of first appearance across the address, the thumbnail and
    // the message.
    EXPECT_EQ(readers.asked.xmlPaths, (std::vector<std::string>{"/r/u", "//t", "/r/@n"}));
    // Three uses shrink to two questions, as the same expression with another group is a question
    // of its own.
    ASSERT_EQ(readers.asked.regexes.size(), 2u);
    EXPECT_EQ(readers.asked.regexes[0].group, "1");
    EXPECT_EQ(readers.asked.regexes[1].group, "0");

    // A stop before the reading leaves the texts unread.
    const std::atomic<bool> stop{true};
    CountingReaders stopped;
    // The flag is tested before the readers are called, so the count below stays at 0.
    EXPECT_TRUE(readReplyTexts(uploader, reply, stopped, &stop).stopped);
    EXPECT_EQ(stopped.calls, 0);
}

} // namespace
} // namespace relquill
