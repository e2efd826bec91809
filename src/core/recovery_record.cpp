/*
 * Turns a RecoveryRecord into lines of text and back. Both directions share the first line and the
 * kExtraLines table, so an optional text of a form that is added to the table is both written and
 * read. The parser goes through the bytes once and needs the kind before any item, because the
 * kind decides which keys are known. It gives a whole record or none: every departure from the
 * format ends in damaged().
 */
#include "core/recovery_record.h"

#include "core/hex.h"

#include <cstddef>

namespace relquill {

namespace {

constexpr std::string_view kFirstLine = "relquill-recovery 1";

void addLine(std::string& out, std::string_view key, std::string_view text) {
    // Hex holds neither spaces nor line breaks, so no text can be taken for a separator. An empty
    // text still leaves the space after its key.
    out.append(key).append(" ").append(hexEncode(text)).append("\n");
}

struct Line {
    std::string_view key;
    std::vector<std::string_view> words;
};

Line splitLine(std::string_view line) {
    Line result;
    std::size_t space = line.find(' ');
    result.key = line.substr(0, space);
    // Each space starts a word, even an empty one: "file " gives the key "file" and one empty
    // word, while "end" gives no words. That is how an empty text still counts as one.
    while (space != std::string_view::npos) {
        line.remove_prefix(space + 1);
        space = line.find(' ');
        result.words.push_back(line.substr(0, space));
    }
    return result;
}

RecoveryParse damaged(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

// A form's one-text lines besides "section", "file" and "template", in the order they are written.
struct ExtraLine {
    std::string_view key;
    std::string ReleaseExtras::*text;
};
// Pointers to members name a field without an object, so the same table serves the const record
// being written and the one being filled.
constexpr ExtraLine kExtraLines[] = {
    {"media", &ReleaseExtras::mediaPath},    {"torrent", &ReleaseExtras::torrentPath},
    {"shots", &ReleaseExtras::shots},        {"topic", &ReleaseExtras::topicAddress},
    {"form-size", &ReleaseExtras::formSize},
};

// Gives the place in `record` where the single text of a form's line belongs, or null for a key
// that takes none, "value" with its two texts included. The post keys also set postEdited here,
// before the caller has counted the texts; a line refused after that discards the whole record.
std::string* formText(RecoveryRecord& record, std::string_view key) {
    if (key == "section")
        return &record.section;
    if (key == "file")
        return &record.releaseFile;
    if (key == "template")
        return &record.extras.templateName;
    if (key == "post-title") {
        record.extras.postEdited = true;
        return &record.extras.postTitle;
    }
    if (key == "post-text") {
        record.extras.postEdited = true;
        return &record.extras.postText;
    }
    for (const ExtraLine& line : kExtraLines) {
        if (key == line.key)
            return &(record.extras.*line.text);
    }
    return nullptr;
}

} // namespace

std::string serializeRecovery(const RecoveryRecord& record) {
    std::string out(kFirstLine);
    out += '\n';
    if (record.kind == RecoveryRecord::Kind::Form) {
        out += "kind form\n";
        addLine(out, "section", record.section);
        addLine(out, "file", record.releaseFile);
        addLine(out, "template", record.extras.templateName);
        for (const auto& [identifier, value] : record.values)
            out.append("value ")
                .append(hexEncode(identifier))
                .append(" ")
                .append(hexEncode(value))
                .append("\n");
        // Written even when both texts are empty: the presence of these lines is what tells the
        // parser that the post was edited.
        if (record.extras.postEdited) {
            addLine(out, "post-title", record.extras.postTitle);
            addLine(out, "post-text", record.extras.postText);
        }
        for (const ExtraLine& line : kExtraLines) {
            if (!(record.extras.*line.text).empty())
                addLine(out, line.key, record.extras.*line.text);
        }
    } else {
        out += "kind post\n";
        addLine(out, "title", record.title);
        addLine(out, "text", record.text);
    }
    out += "end\n";
    return out;
}

RecoveryParse parseRecovery(std::string_view bytes) {
    // The line break is part of the comparison, so a first line that merely begins the same way,
    // such as "relquill-recovery 10", is refused. substr stops at the end of a shorter input,
    // which then compares unequal.
    if (bytes.substr(0, kFirstLine.size() + 1) != std::string(kFirstLine) + "\n")
        return damaged("not a recovery file of this version");
    bytes.remove_prefix(kFirstLine.size() + 1);

    RecoveryRecord record;
    bool haveKind = false;
    bool ended = false;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        // Every line needs its LF, the last one too, and no bytes may follow "end".
        if (end == std::string_view::npos || ended)
            return damaged("cut off or followed by other text");
        const Line line = splitLine(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);

        if (line.key == "end" && line.words.empty()) {
            ended = true;
            continue;
        }
        // A second "kind" line does not enter here; it falls through to the item checks and is
        // refused there.
        if (line.key == "kind" && line.words.size() == 1 && !haveKind) {
            if (line.words[0] != "form" && line.words[0] != "post")
                return damaged("unknown kind");
            record.kind = line.words[0] == "form" ? RecoveryRecord::Kind::Form : RecoveryRecord::Kind::Post;
            haveKind = true;
            continue;
        }
        if (!haveKind)
            return damaged("no kind");
        std::vector<std::string> texts;
        for (std::string_view word : line.words) {
            std::optional<std::string> text = hexDecodeStrict(word);
            if (!text)
                return damaged("a value that is not hex");
            texts.push_back(std::move(*text));
        }
        const bool form = record.kind == RecoveryRecord::Kind::Form;
        std::string* single = nullptr;
        if (form)
            single = formText(record, line.key);
        else if (line.key == "title")
            single = &record.title;
        else if (line.key == "text")
            single = &record.text;
        // The key and the number of texts must both fit. A repeated single line replaces the
        // earlier text, while each "value" line adds a pair, which keeps the field order.
        if (single && texts.size() == 1)
            *single = std::move(texts[0]);
        else if (form && line.key == "value" && texts.size() == 2)
            record.values.emplace_back(std::move(texts[0]), std::move(texts[1]));
        else
            return damaged("an unknown line");
    }
    // Catches a file cut exactly between two lines, where each remaining line is still well
    // formed.
    if (!ended)
        return damaged("cut off");
    return {std::move(record), {}};
}

} // namespace relquill
