#include "chat/chat_frames.h"

#include "core/text.h"

namespace relquill {

namespace {

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Wildcard match where "*" stands for any run of characters. Greedy with one backtrack point, which is
// enough for a pattern of stars and literals: O(text × pattern) at worst. Not fnmatch: a frame is bytes
// from the network that may hold NUL, where a C string would end.
bool matchesWildcard(std::string_view text, std::string_view pattern) {
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && foldAscii(pattern[p]) == foldAscii(text[t])) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::string paddedChatKey(std::string_view key) {
    std::string padded(key);
    if (padded.empty() || padded.size() % 4 != 0)
        padded.append(4 - padded.size() % 4, ' ');
    return padded;
}

std::string scrambleChat(std::string_view bytes, std::string_view key) {
    const std::string padded = paddedChatKey(key);
    std::string result(bytes);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char>(result[i] ^ padded[i % padded.size()]);
    return result;
}

std::string buildChatFrame(std::string_view command, std::string_view data) {
    std::string frame;
    frame.reserve(command.size() * 2 + data.size() + 9);
    frame.append("{>").append(command).append("<}").append(data).append("{/>").append(command).append("<}");
    return frame;
}

bool hasChatFrameShape(std::string_view text) {
    return matchesWildcard(text, "{>*<}*{/>*<}");
}

std::optional<ChatChunk> readChatChunk(std::string_view text) {
    if (!hasChatFrameShape(text))
        return std::nullopt;
    // The shape check guarantees the text opens with "{>" and holds a "<}" after it.
    const std::size_t open = text.find("{>");
    const std::size_t close = text.find("<}", open + 2);
    ChatChunk chunk;
    chunk.command = std::string(text.substr(open + 2, close - open - 2));
    const std::string start = "{>" + chunk.command + "<}";
    const std::string end = "{/>" + chunk.command + "<}";
    const BlockSearchResult blocks = blockSearch(text, start, end);
    if (!blocks.blocks.empty())
        chunk.data = std::string(blocks.blocks.back());
    return chunk;
}

} // namespace relquill
