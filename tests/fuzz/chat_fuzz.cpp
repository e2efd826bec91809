// Chat: received chunks (shape check, command and data, the protocol's handling of them, the log
// entry they make) and the scrambling of frames, which must undo itself.

#include "chat/chat_frames.h"
#include "chat/chat_log.h"
#include "chat/chat_protocol.h"
#include "core/named_values.h"
#include "fuzz_support.h"

using namespace relquill;

namespace {

class Actions : public ChatProtocolActions {
public:
    explicit Actions(ChatLog& log)
        : m_log(log) {}
    void closeConnection() override {}
    void showAuthError(const std::string& text) override { RELQUILL_FUZZ_CHECK(!text.empty()); }
    void clearUsers() override {}
    void startListTimer() override {}
    void writeSystemLine(const std::string& text) override { m_log.addSystemLine(text); }
    void presentUser(const std::string&, const std::string&) override {}
    void removeUser(const std::string&) override {}
    void setUserStatus(const std::string&, const std::string&) override {}
    void writeChatLine(const std::string& text) override { m_log.addChatLine(text); }

private:
    ChatLog& m_log;
};

bool isLowerWord(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::splitParts(fuzz::asText(data, size), 3);
    const std::string_view chunk = parts[0];

    // Scrambling is its own inverse, whatever the key.
    const std::string_view key = parts.size() > 1 ? parts[1] : std::string_view("tHl4");
    const std::string scrambled = scrambleChat(chunk, key);
    RELQUILL_FUZZ_CHECK(scrambled.size() == chunk.size() && scrambleChat(scrambled, key) == chunk);
    RELQUILL_FUZZ_CHECK(paddedChatKey(key).size() % 4 == 0 && !paddedChatKey(key).empty());

    const std::optional<ChatChunk> read = readChatChunk(chunk);
    RELQUILL_FUZZ_CHECK(read.has_value() == hasChatFrameShape(chunk));

    // A frame we build reads back as what went in.
    if (parts.size() > 2 && isLowerWord(parts[1]) && parts[2].find("{>") == std::string_view::npos &&
        parts[2].find("{/>") == std::string_view::npos) {
        const std::optional<ChatChunk> own = readChatChunk(buildChatFrame(parts[1], parts[2]));
        RELQUILL_FUZZ_CHECK(own && own->command == parts[1] && own->data == parts[2]);
    }

    NamedValues values;
    values.set("chat_username", std::string("member"));
    ChatLog log("/program/", '/', [] { return std::string("12:00:00"); });
    Actions actions(log);
    ChatProtocol protocol(values, actions);
    protocol.onConnected();
    protocol.onChunk(chunk);
    protocol.onChunk(chunk);
    // A message shows no raw "<" of its own: every tag in the log entry comes from the program.
    const std::string shown = log.prepareMessage(chunk);
    RELQUILL_FUZZ_CHECK(shown.find("<script") == std::string::npos);
    return 0;
}
