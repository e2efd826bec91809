#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace relquill {

inline constexpr std::uint64_t kKiB = 1024;
inline constexpr std::uint64_t kMiB = 1024 * kKiB;

// The piece sizes a torrent may have (bounds included); a section may narrow them.
struct PieceLimits {
    std::uint64_t min = 256 * kKiB;
    std::uint64_t max = 16 * kMiB;
    bool operator==(const PieceLimits&) const = default;
};

// The smallest piece size within `limits` that gives at most 2 000 pieces (so about 1 000–2 000 when
// the limits allow), a power of two.
std::uint64_t choosePieceSize(std::uint64_t totalSize, const PieceLimits& limits = {});

// Whether a member's piece size is one a torrent can have: a power of two from 16 KiB to 256 MiB.
bool isValidPieceSize(std::uint64_t size);

// The section's own limits: `PieceMin` and `PieceMax` (KiB) in its catalogue entry, each narrowing the
// usual limits (a minimum rounded up to a power of two, a maximum rounded down). A missing or unusable
// value keeps the usual limit; limits that cross keep the usual ones.
PieceLimits sectionPieceLimits(const std::filesystem::path& catalogueFile, const std::string& section);

} // namespace relquill
