#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace relquill {

// Where one HTTP/1.1 answer ends, read from its own framing: the status line and headers, then
// Content-Length bytes, a chunked body up to its last chunk and trailers, or nothing at all for a
// 1xx interim answer (skipped), 204 and 304. An answer that gives none of these (no length, a
// malformed one, bytes that are not HTTP) ends only when the forum closes the connection.
//
// Fed the answer's bytes as they grow; it remembers how far it has read, so an answer that trickles in
// a byte at a time costs no more than one that arrives whole.
class ReplyFraming {
public:
    // `received` is every byte of this answer so far; an earlier call saw a beginning of it. Gives
    // the answer's length once it is complete (the bytes after it belong to the next answer).
    std::optional<std::size_t> completeLength(std::string_view received);
    // False once the answer turned out to end only with the connection.
    bool framed() const { return m_state != State::UntilClose; }

private:
    enum class State {
        StatusLine,
        Headers,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers,
        Body,
        UntilClose,
        Done
    };

    // The next whole line from m_pos (without its line break), moving past it; nothing while the line
    // is still incomplete.
    std::optional<std::string_view> takeLine(std::string_view received);
    void statusLine(std::string_view line);
    void header(std::string_view line);
    void headEnded();
    void chunkSize(std::string_view line);

    State m_state = State::StatusLine;
    std::size_t m_pos = 0;       // what has been read
    std::size_t m_remaining = 0; // bytes still to come of a body or chunk
    int m_status = 0;
    bool m_interim = false;
    bool m_chunked = false;
    bool m_lengthBroken = false;
    std::optional<std::size_t> m_length;
    std::size_t m_end = 0;
};

} // namespace relquill
