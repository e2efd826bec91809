/*
 * Finds where the first HTTP answer in a growing buffer ends, leaving the buffer itself untouched.
 * `completeLength` runs a state machine from the status line through the headers to a body framed
 * by a length or by chunks, and returns a length once the end is reached. Position and state are
 * kept between calls, so the caller passes the same bytes again with new ones appended, and starts
 * with a fresh object after cutting an answer off the front. Framing that makes no sense leads to
 * `UntilClose`, from which no length is returned, so something other than the byte count must end
 * the answer.
 */
#include "forum/forum_transport_framing.h"

#include "core/case_fold.h"
#include "core/text.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace relquill {

namespace {

// A head longer than this is not a forum's: its answer is taken to end with the connection.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

// Digits in base 10 or 16, nothing else; no value that overflows.
std::optional<std::size_t> number(std::string_view digits, unsigned base) {
    if (digits.empty())
        return std::nullopt;
    std::size_t value = 0;
    for (const char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        // Tested before multiplying, because unsigned arithmetic wraps silently. With a maximum of
        // 255 and base 10, a value of 25 could still take the digit 5 (250 / 10 = 25) but not 6
        // (249 / 10 = 24).
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

} // namespace

std::optional<std::string_view> ReplyFraming::takeLine(std::string_view received) {
    const std::size_t lineEnd = received.find('\n', m_pos);
    if (lineEnd == std::string_view::npos) {
        // `m_pos` stays at the start of an unfinished line, so the next call searches that line
        // again from its beginning.
        if (received.size() - m_pos > kMaxLineBytes)
            m_state = State::UntilClose;
        return std::nullopt;
    }
    std::string_view line = received.substr(m_pos, lineEnd - m_pos);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    m_pos = lineEnd + 1;
    return line;
}

std::optional<std::size_t> ReplyFraming::completeLength(std::string_view received) {
    while (m_state != State::Done && m_state != State::UntilClose) {
        if (m_state == State::Body || m_state == State::ChunkData) {
            // Data is counted off as it arrives: with a length of 10 and 4 bytes here, 6 remain
            // for later calls. Bytes beyond the body stay uncounted, as they belong to the next
            // answer.
            const std::size_t available = std::min(m_remaining, received.size() - m_pos);
            m_pos += available;
            m_remaining -= available;
            if (m_remaining > 0)
                return std::nullopt;
            if (m_state == State::Body) {
                m_state = State::Done;
                m_end = m_pos;
            } else {
                m_state = State::ChunkEnd;
            }
            continue;
        }
        const std::optional<std::string_view> line = takeLine(received);
        if (!line)
            return std::nullopt;
        switch (m_state) {
        case State::StatusLine:
            statusLine(*line);
            break;
        case State::Headers:
            if (line->empty())
                headEnded();
            else
                header(*line);
            break;
        case State::ChunkSize:
            chunkSize(*line);
            break;
        case State::ChunkEnd:
            // The line break after a chunk's data; anything else there breaks the framing.
            m_state = line->empty() ? State::ChunkSize : State::UntilClose;
            break;
        case State::Trailers:
            if (line->empty()) {
                m_state = State::Done;
                m_end = m_pos;
            }
            break;
        default:
            break;
        }
    }
    if (m_state == State::Done)
        return m_end;
    return std::nullopt;
}

void ReplyFraming::statusLine(std::string_view line) {
    // "HTTP/1.1 200 OK": anything else is not an answer whose end can be known.
    if (line.substr(0, 5) != "HTTP/" || line.find(' ') == std::string_view::npos) {
        m_state = State::UntilClose;
        return;
    }
    const std::string_view rest = line.substr(line.find(' ') + 1);
    // The reason phrase may be absent: "HTTP/1.1 200" passes, while "HTTP/1.1 20" and "HTTP/1.1
    // 2000" do not.
    const std::optional<std::size_t> status =
        number(rest.substr(0, std::min<std::size_t>(3, rest.size())), 10);
    if (!status || rest.size() < 3 || (rest.size() > 3 && rest[3] != ' ')) {
        m_state = State::UntilClose;
        return;
    }
    m_status = static_cast<int>(*status);
    m_interim = m_status >= 100 && m_status < 200;
    // Cleared for each status line, so that headers of an interim answer cannot frame the real
    // one.
    m_chunked = false;
    m_lengthBroken = false;
    m_length.reset();
    m_state = State::Headers;
}

void ReplyFraming::header(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view name = trimBlanks(line.substr(0, colon));
    const std::string_view value = trimBlanks(line.substr(colon + 1));
    if (equalsNoCase(name, "Transfer-Encoding")) {
        // The last coding named is the one that frames the body.
        const std::size_t comma = value.rfind(',');
        const std::string_view last =
            trimBlanks(comma == std::string_view::npos ? value : value.substr(comma + 1));
        m_chunked = equalsNoCase(last, "chunked");
    } else if (equalsNoCase(name, "Content-Length")) {
        const std::optional<std::size_t> length = number(value, 10);
        // Repeated equal lengths are accepted. A conflicting or unreadable one marks the length
        // broken for the rest of this head, even if a good one follows.
        if (!length || (m_length && *m_length != *length))
            m_lengthBroken = true;
        m_length = length;
    }
}

void ReplyFraming::headEnded() {
    // `m_pos` is not reset here, so the final length also covers the interim heads. 101 is left
    // out because no second HTTP answer follows it; it ends with its head below.
    if (m_interim && m_status != 101) {
        m_state = State::StatusLine; // "100 Continue" and the like: the real answer follows
        return;
    }
    // These answers carry no body whatever their headers say, so this comes before the framing
    // headers are looked at. Chunked then wins over a length when both are given.
    if (m_status == 204 || m_status == 304 || m_interim) {
        m_state = State::Done;
        m_end = m_pos;
    } else if (m_chunked) {
        m_state = State::ChunkSize;
    } else if (m_length && !m_lengthBroken) {
        m_state = State::Body;
        m_remaining = *m_length;
    } else {
        m_state = State::UntilClose;
    }
}

void ReplyFraming::chunkSize(std::string_view line) {
    // "1a3f" or "1a3f;name=value"
    const std::size_t extension = line.find(';');
    const std::optional<std::size_t> size =
        number(trimBlanks(extension == std::string_view::npos ? line : line.substr(0, extension)), 16);
    if (!size) {
        m_state = State::UntilClose;
        return;
    }
    // A zero size marks the last chunk, but the answer ends only at the empty line after any
    // trailers.
    if (*size == 0) {
        m_state = State::Trailers;
        return;
    }
    m_state = State::ChunkData;
    // "1a3f" gives 6719 bytes of data, not counting the line break that `ChunkEnd` takes
    // afterwards.
    m_remaining = *size;
}

} // namespace relquill
