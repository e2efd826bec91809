// A section's field definitions (null.ini) and its value lists, read from the same bytes, then the
// value rules of every field and the value picker's text over the list.

#include "core/ini_file.h"
#include "fuzz_support.h"
#include "generator/field_definition.h"
#include "generator/field_model.h"
#include "generator/value_picker_rules.h"

using namespace relquill;

namespace {

// Every line break of a memo is CR LF.
bool onlyCrLfBreaks(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const std::filesystem::path folder = fuzz::scratch();
    const std::filesystem::path fieldFile = folder / "release" / "x" / "null.ini";
    const std::filesystem::path listFile = folder / "release" / "x" / "list.txt";
    fuzz::writeFile(fieldFile, bytes);
    fuzz::writeFile(listFile, bytes);
    ini::forget(fieldFile);

    const std::vector<std::string> values = parseListFile(bytes);
    RELQUILL_FUZZ_CHECK(readListFile(listFile) == values);
    for (const std::string& value : values)
        RELQUILL_FUZZ_CHECK(value.find('\r') == std::string::npos && value.find('\x1a') == std::string::npos);

    const std::vector<FieldDefinition> fields = readFieldDefinitions(folder, "release/x/null.ini", "x");
    RELQUILL_FUZZ_CHECK(fields.size() == ini::sectionNames(fieldFile).size());
    for (const FieldDefinition& field : fields) {
        RELQUILL_FUZZ_CHECK(field.listFile.empty() || field.kind == FieldKind::Combobox);
        RELQUILL_FUZZ_CHECK(field.hint.find("/r/n") == std::string::npos);
        FieldModel model(field.kind);
        for (std::size_t i = 0; i < values.size() && i < 16; ++i)
            model.setValue(values[i]);
        model.setControlText(bytes);
        const std::string value = model.value();
        if (field.kind == FieldKind::Text)
            RELQUILL_FUZZ_CHECK(onlyCrLfBreaks(model.controlText()) && onlyCrLfBreaks(value));
        if (!field.kind)
            RELQUILL_FUZZ_CHECK(value.empty());
    }
    // The memo rules settle after one pass.
    const std::string memo = memoText(bytes);
    RELQUILL_FUZZ_CHECK(onlyCrLfBreaks(memo) && memoText(memo) == memo);
    RELQUILL_FUZZ_CHECK(textFieldValue(textFieldValue(bytes)) == textFieldValue(bytes));

    // Spaces and then commas are cut off both ends: no comma is left at either.
    const std::string picked = pickedText(values);
    RELQUILL_FUZZ_CHECK(picked.empty() || (picked.front() != ',' && picked.back() != ','));
    return 0;
}
