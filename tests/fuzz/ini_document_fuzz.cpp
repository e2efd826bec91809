// INI documents: parsing, reading every section, writing and serializing. The first part of the input
// is the file; every further three parts are one write (section, key, value).

#include "core/case_fold.h"
#include "core/cp1251.h"
#include "core/ini_document.h"
#include "core/text.h"
#include "fuzz_support.h"

#include <algorithm>

using namespace relquill;

namespace {

constexpr std::size_t kMaxWrites = 8;
const char* const kKeys[] = {"Dir", "Name", "Type", "username", ""};

bool isPlainAscii(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// A serialized document parses back to the same bytes.
void checkStable(const IniDocument& doc) {
    const std::string bytes = doc.serialize();
    RELQUILL_FUZZ_CHECK(IniDocument::parse(bytes).serialize() == bytes);
}

void readAll(const IniDocument& doc) {
    for (const std::string& section : doc.sectionNames()) {
        for (const char* key : kKeys) {
            const std::string whole = doc.readWholeString(section, key);
            const std::string value = doc.readString(section, key);
            RELQUILL_FUZZ_CHECK(value == utf8Left(whole, IniDocument::kMaxValueLength));
            RELQUILL_FUZZ_CHECK(doc.hasKey(section, key) || whole.empty());
        }
    }
}

// The known keys of every section, so that a write can be shown to change no other key.
std::vector<std::string> knownValues(const IniDocument& doc, std::string_view section, std::string_view key) {
    std::vector<std::string> values;
    for (const std::string& name : doc.sectionNames()) {
        for (const char* known : kKeys) {
            const bool written = foldCase(trimBlanks(name)) == foldCase(trimBlanks(section)) &&
                                 foldCase(known) == foldCase(trimBlanks(key));
            values.push_back(written ? std::string("(written)") : doc.readWholeString(name, known));
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::splitParts(fuzz::asText(data, size), 1 + 3 * kMaxWrites);
    IniDocument doc = IniDocument::parse(parts[0]);
    readAll(doc);
    checkStable(doc);

    for (std::size_t i = 1; i + 2 < parts.size(); i += 3) {
        const std::string section(parts[i]), key(parts[i + 1]), value(parts[i + 2]);
        const std::vector<std::string> namesBefore = doc.sectionNames();
        const std::string before = doc.serialize();
        const std::vector<std::string> valuesBefore = knownValues(doc, section, key);
        if (!doc.writeString(section, key, value)) {
            RELQUILL_FUZZ_CHECK(doc.serialize() == before);
            continue;
        }
        // What was written reads back, from the document and from its bytes alike.
        const IniDocument again = IniDocument::parse(doc.serialize());
        RELQUILL_FUZZ_CHECK(again.serialize() == doc.serialize());
        RELQUILL_FUZZ_CHECK(again.hasKey(section, key));
        RELQUILL_FUZZ_CHECK(again.readWholeString(section, key) == doc.readWholeString(section, key));
        if (isPlainAscii(value))
            RELQUILL_FUZZ_CHECK(again.readWholeString(section, key) == value);
        // A write adds at most its own section, at the end, and no other.
        const std::vector<std::string> namesAfter = again.sectionNames();
        RELQUILL_FUZZ_CHECK(
            namesAfter.size() == namesBefore.size() ||
            (namesAfter.size() == namesBefore.size() + 1 && namesAfter.back() == trimBlanks(section)));
        RELQUILL_FUZZ_CHECK(std::equal(namesBefore.begin(), namesBefore.end(), namesAfter.begin()));
        const std::vector<std::string> valuesAfter = knownValues(again, section, key);
        RELQUILL_FUZZ_CHECK(valuesAfter.size() >= valuesBefore.size());
        RELQUILL_FUZZ_CHECK(std::equal(valuesBefore.begin(), valuesBefore.end(), valuesAfter.begin()));
        readAll(again);
    }
    return 0;
}
