// Where the forum's answers end, read from their own framing: whatever the bytes, an answer ends
// within them, at the same place however they were delivered, and the answers that follow it on the
// same connection are read the same way.

#include "forum/forum_transport_framing.h"
#include "fuzz_support.h"

#include <algorithm>
#include <optional>

using namespace relquill;

namespace {

struct Reading {
    std::optional<std::size_t> length;
    bool framed = true;
};

Reading readWhole(std::string_view bytes) {
    ReplyFraming framing;
    Reading reading;
    reading.length = framing.completeLength(bytes);
    reading.framed = framing.framed();
    return reading;
}

// The same bytes as a trickling connection delivers them: growing by steps taken from the bytes
// themselves, from one byte to a few hundred.
Reading readInSteps(std::string_view bytes) {
    ReplyFraming framing;
    Reading reading;
    std::size_t received = 0;
    std::size_t step = 0;
    do {
        const unsigned char c = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[step++ % bytes.size()]);
        received = std::min(bytes.size(), received + 1 + (c % 8 == 0 ? c : c % 8));
        reading.length = framing.completeLength(bytes.substr(0, received));
        reading.framed = framing.framed();
    } while (!reading.length && received < bytes.size());
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);

    const Reading whole = readWhole(input);
    // A complete answer is framed, not empty, and lies within what arrived.
    RELQUILL_FUZZ_CHECK(!whole.length || (whole.framed && *whole.length > 0 && *whole.length <= size));

    // Delivered in steps, the answer ends at the same place, or is as incomplete.
    const Reading steps = readInSteps(input);
    RELQUILL_FUZZ_CHECK(steps.length == whole.length);
    RELQUILL_FUZZ_CHECK(steps.length || steps.framed == whole.framed);

    if (!whole.length)
        return 0;
    // What comes after the end plays no part: the answer alone ends where it did.
    const Reading alone = readWhole(input.substr(0, *whole.length));
    RELQUILL_FUZZ_CHECK(alone.length == whole.length);

    // The answers that follow on the same connection, each read with a fresh framing as the transport
    // does: every one moves on, none reaches past the bytes.
    std::size_t at = *whole.length;
    while (at < size) {
        const Reading next = readWhole(input.substr(at));
        if (!next.length)
            break;
        RELQUILL_FUZZ_CHECK(*next.length > 0 && *next.length <= size - at);
        at += *next.length;
    }
    return 0;
}
