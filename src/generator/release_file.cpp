/*
 * Reads and writes release files. Each reader fetches its keys through the ini functions and
 * undoes the hex, while serializeRelease builds the whole file in memory for writeRelease to put
 * on disk in one step. The texts of [main] and [Values] go through the lossless codec and those of
 * [relquill] through plain hex, so a value must be read with the decoder that matches its section.
 */
#include "generator/release_file.h"

#include "core/case_fold.h"
#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/hex.h"
#include "core/ini_document.h"
#include "core/ini_file.h"

namespace relquill {

bool isReleaseFileName(std::string_view pathUtf8) {
    const std::string name = pathToUtf8(pathFromUtf8(pathUtf8).filename());
    static constexpr std::string_view kSuffix = ".rql";
    // For a shorter name the subtraction below would wrap around and substr would throw.
    if (name.size() < kSuffix.size())
        return false;
    return equalsNoCase(std::string_view(name).substr(name.size() - kSuffix.size()), kSuffix);
}

namespace {

constexpr std::string_view kExtrasSection = "relquill";

// The keys of [relquill] besides the post's, in the order they are written.
struct ExtraKey {
    const char* key;
    // A pointer to member, so that one loop can reach a different string of ReleaseExtras for each
    // row.
    std::string ReleaseExtras::*text;
};
// Reading and writing both walk this table, so a further text needs one row here. The keys are
// part of the saved format: after a rename, existing files would read back as empty for that text.
constexpr ExtraKey kExtraKeys[] = {
    {"Media", &ReleaseExtras::mediaPath},   {"Torrent", &ReleaseExtras::torrentPath},
    {"Shots", &ReleaseExtras::shots},       {"Topic", &ReleaseExtras::topicAddress},
    {"FormSize", &ReleaseExtras::formSize},
};

std::string readExtra(const std::filesystem::path& file, std::string_view key) {
    return hexDecode(ini::readWholeString(file, kExtrasSection, key));
}

// Hex keeps line breaks, "=" and brackets in the text from being taken for INI syntax: "a=b" is
// stored as 613D62.
void addExtra(std::string& out, std::string_view key, std::string_view text) {
    out.append(key).append("=").append(hexEncode(text)).append("\r\n");
}

std::string extrasLines(const ReleaseExtras& extras) {
    std::string out;
    if (!extras.templateName.empty())
        addExtra(out, "Template", extras.templateName);
    // Both keys are written even when their texts are empty, since readReleaseExtras knows an
    // edited post by the presence of PostText, not by its contents.
    if (extras.postEdited) {
        addExtra(out, "PostTitle", extras.postTitle);
        addExtra(out, "PostText", extras.postText);
    }
    for (const ExtraKey& key : kExtraKeys) {
        if (!(extras.*key.text).empty())
            addExtra(out, key.key, extras.*key.text);
    }
    // The section header goes in front only once some key was collected, so a release without
    // extras gets no section.
    if (out.empty())
        return out;
    std::string section = "[";
    section.append(kExtrasSection).append("]\r\n").append(out);
    return section;
}

std::optional<std::string> lossless(std::string_view text, const std::string& where, std::string* problem) {
    std::size_t badAt = 0;
    std::optional<std::string> hex = hexEncodeTextLossless(text, &badAt);
    // The offset counts from zero while the message counts from one: a bad byte at offset 4 is
    // reported as byte 5.
    if (!hex && problem)
        *problem = where + ": испорченный текст (байт " + std::to_string(badAt + 1) +
                   " не из UTF-8) — сохранить его без потерь нельзя";
    return hex;
}

} // namespace

std::string readReleaseSection(const std::filesystem::path& file) {
    return hexDecodeTextLossless(ini::readWholeString(file, "main", "Type"));
}

std::string readReleaseValue(const std::filesystem::path& file, const std::string& identifier) {
    return hexDecodeTextLossless(ini::readWholeString(file, "Values", identifier));
}

ReleaseExtras readReleaseExtras(const std::filesystem::path& file) {
    ReleaseExtras extras;
    extras.templateName = readExtra(file, "Template");
    extras.postEdited = ini::hasKey(file, kExtrasSection, "PostText");
    if (extras.postEdited) {
        extras.postTitle = readExtra(file, "PostTitle");
        extras.postText = readExtra(file, "PostText");
    }
    for (const ExtraKey& key : kExtraKeys)
        extras.*key.text = readExtra(file, key.key);
    return extras;
}

std::optional<std::string> serializeRelease(const std::string& section,
                                            const std::vector<std::pair<std::string, std::string>>& values,
                                            const ReleaseExtras& extras, std::string* problem) {
    const std::optional<std::string> type = lossless(section, "раздел «" + section + "»", problem);
    if (!type)
        return std::nullopt;
    std::string out = "[main]\r\nType=" + *type + "\r\n[Values]\r\n";
    for (const auto& [identifier, value] : values) {
        // Identifiers are section names of a shared field file: one that cannot stand as a key (such
        // as "[x" or "a=b") could never be read back and would break the lines after it.
        if (!IniDocument::isWritableKeyName(identifier))
            continue;
        const std::optional<std::string> hex = lossless(value, "поле «" + identifier + "»", problem);
        if (!hex)
            return std::nullopt;
        // Only the value is hex; the identifier stands in the file as text, in windows-1251.
        out += utf8ToCp1251(identifier) + "=" + *hex + "\r\n";
    }
    return out + extrasLines(extras);
}

ReleaseWrite writeRelease(const std::filesystem::path& file, const std::string& section,
                          const std::vector<std::pair<std::string, std::string>>& values,
                          const ReleaseExtras& extras) {
    ReleaseWrite result;
    // The encoding is finished before the file is touched, so a text that cannot be kept returns
    // here with the old release still in place.
    const std::optional<std::string> bytes = serializeRelease(section, values, extras, &result.problem);
    if (!bytes)
        return result;
    result.written = writeFileAtomically(file, *bytes, &result.failure);
    // Has the ini functions drop this file, so that later reads do not answer from contents taken
    // before the write. It happens after a failed write too.
    ini::forget(file);
    return result;
}

} // namespace relquill
