#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace relquill {

// One part of a media file as MediaInfo describes it: the general part or one track, as MediaInfo's
// own parameter names ("Format", "Width", "BitRate/String", ...) with their texts, in UTF-8.
class MediaPart {
public:
    MediaPart() = default;
    MediaPart(std::initializer_list<std::pair<std::string, std::string>> parameters)
        : m_parameters(parameters) {}

    // The parameter's text; "" when the part has no such parameter. Names match without regard to
    // the letter case of Latin letters, as MediaInfo's own look-up does.
    std::string get(std::string_view name) const;
    // Sets (or adds) a parameter.
    void set(std::string_view name, std::string value);
    void remove(std::string_view name);
    const std::vector<std::pair<std::string, std::string>>& parameters() const { return m_parameters; }

private:
    std::vector<std::pair<std::string, std::string>> m_parameters;
};

// What reading a media file gives: the general part, the tracks of each kind in file order and the
// whole text report (lines ending in CR LF).
struct MediaProperties {
    MediaPart general;
    std::vector<MediaPart> video;
    std::vector<MediaPart> audio;
    std::vector<MediaPart> text;
    std::string report;
};

// Why a dropped file or folder gave nothing. The reader fills properties only with None (or with
// FolderWithoutMedia, which still knows the folder's size).
enum class MediaFailure {
    None,
    Missing,            // the path does not exist (any more)
    Unreadable,         // no access, or a read error
    Empty,              // a zero-byte file
    NotMedia,           // no video and no audio track
    Truncated,          // the file ends before its own headers say it does
    FolderWithoutMedia, // a folder with no playable file: only its size is known
    Cancelled,          // the reading was stopped (the window went away)
};

struct MediaReading {
    MediaFailure failure = MediaFailure::None;
    std::string name;            // what was read, as the member knows it (file name, folder/file)
    MediaProperties properties;  // the file read; for a folder, General FileSize is the folder's sum
    std::uint64_t bytesRead = 0; // how much of the file MediaInfo was given
    bool sizeIncomplete = false; // a folder walk stopped early: no FileSize is given for the folder
};

// The status line for a reading: "MediaInfo: <name>" when it gave properties, otherwise the name and
// why not, in words a member understands.
std::string mediaStatusText(const MediaReading& reading);

} // namespace relquill
