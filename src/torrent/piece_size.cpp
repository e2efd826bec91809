/*
 * Picks a torrent's piece size from its total size, checks sizes entered by hand, and reads a
 * section's limits from the catalogue.
 */
#include "torrent/piece_size.h"

#include "core/ini_file.h"

#include <algorithm>
#include <bit>

namespace relquill {

namespace {

constexpr std::uint64_t kTargetPieces = 2000;
constexpr std::uint64_t kSmallestPiece = 16 * kKiB;
constexpr std::uint64_t kLargestPiece = 256 * kMiB;

// A KiB count of the catalogue, when it is a plain positive number.
std::optional<std::uint64_t> kibValue(const std::string& text) {
    // Nine digits at most keep both stoull and the multiplication by 1024 far from overflow.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::uint64_t kib = std::stoull(text);
    if (kib == 0)
        return std::nullopt;
    return kib * kKiB;
}

} // namespace

std::uint64_t choosePieceSize(std::uint64_t totalSize, const PieceLimits& limits) {
    std::uint64_t size = limits.min;
    // For 1 GiB, 256 KiB gives 4096 pieces and 512 KiB gives 2048, both over 2000, so 1 MiB with
    // 1024 is chosen.
    while (size < limits.max && (totalSize + size - 1) / size > kTargetPieces)
        size *= 2;
    return size;
}

bool isValidPieceSize(std::uint64_t size) {
    return std::has_single_bit(size) && size >= kSmallestPiece && size <= kLargestPiece;
}

PieceLimits sectionPieceLimits(const std::filesystem::path& catalogueFile, const std::string& section) {
    PieceLimits limits;
    const PieceLimits usual;
    // 300 KiB becomes 512 as a minimum and 256 as a maximum. Powers of two let the doubling in
    // choosePieceSize land exactly on the maximum.
    if (const auto min = kibValue(ini::readString(catalogueFile, section, "PieceMin")))
        limits.min = std::clamp(std::bit_ceil(*min), usual.min, usual.max);
    if (const auto max = kibValue(ini::readString(catalogueFile, section, "PieceMax")))
        limits.max = std::clamp(std::bit_floor(*max), usual.min, usual.max);
    if (limits.min > limits.max)
        return usual;
    return limits;
}

} // namespace relquill
