#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// The chat wire format: frames "{>cmd<}data{/>cmd<}" in windows-1251, each scrambled on its own with a
// short repeating key. Frames carry no length and no terminator, so a receiver only ever sees whatever
// one read delivered.

// The key as the scrambling uses it: padded with spaces to a multiple of four bytes (an empty key
// becomes four spaces, so that the operation stays defined).
std::string paddedChatKey(std::string_view key);

// Byte i of `bytes` exclusive-or byte (i mod K) of the padded key. Its own inverse; the key position
// starts at 0 for every call.
std::string scrambleChat(std::string_view bytes, std::string_view key);

// "{>" + command + "<}" + data + "{/>" + command + "<}".
std::string buildChatFrame(std::string_view command, std::string_view data);

// Whether the whole text has the shape "{>*<}*{/>*<}" (each * any run, none included), compared
// without regard to letter case.
bool hasChatFrameShape(std::string_view text);

// What one received (already unscrambled) chunk says.
struct ChatChunk {
    std::string command;             // between the first "{>" and the first "<}" after it
    std::optional<std::string> data; // the last "{>cmd<}...{/>cmd<}" block; none when there is no block
};

// Reads a chunk: nothing when it fails the shape check. Only the first frame's command counts; its data
// is the last block of that command anywhere in the chunk.
std::optional<ChatChunk> readChatChunk(std::string_view text);

} // namespace relquill
