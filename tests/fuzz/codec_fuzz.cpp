// windows-1251 and hex: every byte string survives windows-1251 → UTF-8 → windows-1251 and hex
// encoding and decoding; UTF-8 that the code page can hold survives the other way round.

#include "core/case_fold.h"
#include "core/cp1251.h"
#include "core/cp1251_lossless.h"
#include "core/hex.h"
#include "core/text.h"
#include "fuzz_support.h"

using namespace relquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);

    const std::string utf8 = cp1251ToUtf8(bytes);
    RELQUILL_FUZZ_CHECK(utf8ToCp1251(utf8) == bytes);
    RELQUILL_FUZZ_CHECK(utf8Length(utf8) == bytes.size());
    RELQUILL_FUZZ_CHECK(cp1251ToUtf8(utf8ToCp1251(utf8)) == utf8);
    RELQUILL_FUZZ_CHECK(utf8ToCp1251(utf8, true) == bytes.substr(0, bytes.find('\0')));

    // Any text as UTF-8: one byte (or "?") per character, and stable from then on.
    const std::string narrowed = utf8ToCp1251(bytes);
    RELQUILL_FUZZ_CHECK(narrowed.size() == utf8Length(bytes));
    RELQUILL_FUZZ_CHECK(utf8ToCp1251(cp1251ToUtf8(narrowed)) == narrowed);
    const std::size_t count = bytes.size() / 3;
    const std::string_view left = utf8Left(bytes, count);
    RELQUILL_FUZZ_CHECK(bytes.starts_with(left) && utf8Length(left) == std::min(count, utf8Length(bytes)));

    const std::string hex = hexEncode(bytes);
    RELQUILL_FUZZ_CHECK(hex.size() == 2 * bytes.size() && hexDecode(hex) == bytes);
    RELQUILL_FUZZ_CHECK(hexDecodeText(hexEncodeText(utf8)) == utf8);
    const std::string decoded = hexDecode(bytes);
    RELQUILL_FUZZ_CHECK(decoded.size() <= bytes.size() / 2 && hexEncode(decoded).size() <= bytes.size());

    // Without loss: UTF-8 comes back exactly, text the code page holds (with no "&#") is its bytes, and
    // whatever a file holds reads as text that is saved and read back the same.
    if (const std::optional<std::string> kept = utf8ToCp1251Lossless(bytes))
        RELQUILL_FUZZ_CHECK(cp1251LosslessToUtf8(*kept) == bytes);
    if (bytes.find("&#") == std::string_view::npos)
        RELQUILL_FUZZ_CHECK(utf8ToCp1251Lossless(utf8) == bytes);
    const std::string read = cp1251LosslessToUtf8(bytes);
    const std::optional<std::string> saved = utf8ToCp1251Lossless(read);
    RELQUILL_FUZZ_CHECK(saved && cp1251LosslessToUtf8(*saved) == read);

    // Folding keeps the length in characters and settles after one pass.
    const std::string folded = foldCase(utf8);
    RELQUILL_FUZZ_CHECK(utf8Length(folded) == utf8Length(utf8) && foldCase(folded) == folded);
    RELQUILL_FUZZ_CHECK(equalsNoCase(utf8, folded));

    (void)textToInt(bytes);
    return 0;
}
