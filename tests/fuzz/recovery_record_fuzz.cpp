// Recovery records: a file left in the recovery folder may be anything. Reading never fails in any
// other way than "no record", a record read is written back to a file that reads the same, and any
// record the program makes (here from the input's parts) reads back unchanged.

#include "core/recovery_record.h"
#include "fuzz_support.h"

using namespace relquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);

    const RecoveryParse parse = parseRecovery(input);
    RELQUILL_FUZZ_CHECK(parse.record.has_value() == parse.problem.empty());
    if (parse.record) {
        const std::string again = serializeRecovery(*parse.record);
        const RecoveryParse reread = parseRecovery(again);
        RELQUILL_FUZZ_CHECK(reread.record && *reread.record == *parse.record);
        RELQUILL_FUZZ_CHECK(serializeRecovery(*reread.record) == again);
    }

    // The input's parts as the texts of a record, whatever bytes they hold.
    const auto parts = fuzz::splitParts(input, 10);
    RecoveryRecord made;
    made.kind =
        !parts[0].empty() && (parts[0][0] & 1) ? RecoveryRecord::Kind::Post : RecoveryRecord::Kind::Form;
    const auto part = [&parts](std::size_t i) {
        return i < parts.size() ? std::string(parts[i]) : std::string();
    };
    if (made.kind == RecoveryRecord::Kind::Form) {
        made.section = part(1);
        made.releaseFile = part(2);
        made.extras.templateName = part(3);
        made.extras.mediaPath = part(4);
        made.extras.postText = part(5);
        made.extras.postEdited = !made.extras.postText.empty(); // an edited post is what is kept of it
        for (std::size_t i = 6; i + 1 < parts.size(); i += 2)
            made.values.emplace_back(part(i), part(i + 1));
    } else {
        made.title = part(1);
        made.text = part(2);
    }
    const RecoveryParse back = parseRecovery(serializeRecovery(made));
    RELQUILL_FUZZ_CHECK(back.record && *back.record == made);
    return 0;
}
