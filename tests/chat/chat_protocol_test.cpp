// The chat wire format and the receiver's rules, without a socket.
#include "chat/chat_frames.h"
#include "chat/chat_protocol.h"
#include "core/cp1251.h"
#include "core/named_values.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace relquill {
namespace {

// Checks the chat protocol layer by layer: the scrambling of bytes, the building and recognising
// of frames, and then the receiver, which is fed unscrambled chunks. The receiver acts through the
// ChatProtocolActions interface; RecordingActions turns each call into a text, so one comparison
// covers which calls came, in what order and with what arguments. The receiver also leaves the
// last command, its data and the id in the value table, and the list frame is later built from
// that id.
std::string hexOf(const std::string& bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string hex;
    // Read as unsigned, because a negative char would give a negative index into the digits. The
    // byte 0xeb yields "e" from its upper half and "b" from its lower.
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

TEST(ChatScrambling, KnownVectors) {
    struct Case {
        std::string text; // windows-1251
        std::string key;
        std::string hex;
    };
    // Each byte is combined by XOR with the key, which is repeated over the text. With no key, "a"
    // (61) against a space (20) gives 41 and "b" gives 42. With "ab" padded to "ab  ", the first
    // two bytes cancel to 00, "c" and "d" meet spaces and give 43 and 44, and the key then starts
    // again.
    const std::vector<Case> cases = {
        {"{>auth<}{/>auth<}", "tHl4", "0f760d41002050490f675255013c040809"},
        {"abcdef", "ab", "000043440404"},                // key padded to "ab  "
        {"abcdefghij", "abcde", "00000000004647480808"}, // padded to eight
        {"ab", "", "4142"},                              // no key: four spaces
        {utf8ToCp1251("{>msg<}привет{/>msg<}"), "tHl4", "0f760147137411db84a08ed18633430a193b0b0809"},
        {"", "tHl4", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.key);
        const std::string scrambled = scrambleChat(c.text, c.key);
        EXPECT_EQ(hexOf(scrambled), c.hex);
        // XOR with the same key undoes itself, so one function both scrambles and unscrambles.
        EXPECT_EQ(scrambleChat(scrambled, c.key), c.text);
    }
}

TEST(ChatScrambling, RoundTripsEveryByteWithAnyKeyLength) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Lengths around the padding: one byte, exactly four, exactly eight, and a Cyrillic key whose
    // bytes lie outside ASCII.
    for (const std::string key : {"k", "tHl4", "abcdefgh", "ключ"}) {
        const std::string scrambled = scrambleChat(all, key);
        EXPECT_EQ(scrambled.size(), all.size());
        EXPECT_NE(scrambled, all);
        EXPECT_EQ(scrambleChat(scrambled, key), all);
    }
    // Spaces fill the key up to the next multiple of four; a length that already is one stays.
    EXPECT_EQ(paddedChatKey("abc"), "abc ");
    EXPECT_EQ(paddedChatKey("abcd"), "abcd");
    EXPECT_EQ(paddedChatKey("abcde"), "abcde   ");
}

TEST(ChatFrames, BuildAndShape) {
    EXPECT_EQ(buildChatFrame("msg", "hello"), "{>msg<}hello{/>msg<}");
    EXPECT_EQ(buildChatFrame("auth", ""), "{>auth<}{/>auth<}");

    struct Case {
        const char* text;
        bool shape;
    };
    // Only the two ends count: the text has to begin with an opening tag and end with a closing
    // one. The names may differ or be empty, and further frames may stand between. "{><}" fails
    // because it has no closing tag.
    const Case cases[] = {
        {"{>msg<}hello{/>msg<}", true},
        {"{><}{/><}", true},
        {"{>msg<}x{/>status<}", true},
        {"{>a<}1{/>a<}{>b<}2{/>b<}", true},
        {"{>msg<}hello", false},
        {"x{>msg<}a{/>msg<}", false},
        {"{>msg<}a{/>msg<}x", false},
        {"{>msg<}a{/>msg<", false},
        {"{><}", false},
        {"", false},
        {"hello", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasChatFrameShape(c.text), c.shape) << c.text;
}

// Records what the receiver asks for, one text per action.
class RecordingActions : public ChatProtocolActions {
public:
    std::vector<std::string> done;
    void closeConnection() override { done.push_back("close"); }
    void showAuthError(const std::string& text) override { done.push_back("box(" + text + ")"); }
    void clearUsers() override { done.push_back("clear"); }
    void startListTimer() override { done.push_back("timer"); }
    void writeSystemLine(const std::string& text) override { done.push_back("system(" + text + ")"); }
    void presentUser(const std::string& status, const std::string& name) override {
        done.push_back("present(" + status + "," + name + ")");
    }
    void removeUser(const std::string& name) override { done.push_back("left(" + name + ")"); }
    void setUserStatus(const std::string& status, const std::string& name) override {
        done.push_back("status(" + status + "," + name + ")");
    }
    void writeChatLine(const std::string& text) override { done.push_back("chat(" + text + ")"); }
};

TEST(ChatReceiver, ChunkRules) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks; // unscrambled, fed one by one
        std::vector<std::string> done;
        // The command and data are stored before it is decided what to do with them, so they are
        // filled even where no action follows, as with "ping". A chunk of the wrong shape leaves
        // both untouched.
        std::string cmd;
        std::string data;
    };
    const std::string ok = "авторизация прошла успешно";
    // The first tag of a chunk names the command, and the last block of that command gives the
    // data, with one dispatch per chunk. If the command has no block of its own, the data of the
    // earlier chunk stays in the table and is used again, which is why one case reports the same
    // chat line twice. An auth reply of 1000 or more clears the list, starts the timer and writes
    // the line, in that order.
    const std::vector<Case> cases = {
        {"two conuser frames: one call, data of the last",
         {"{>conuser<}on;anna{/>conuser<}{>conuser<}dnd;boris{/>conuser<}"},
         {"present(dnd,boris)"},
         "conuser",
         "dnd;boris"},
        {"first command only, last block of it",
         {"{>msg<}a;1{/>msg<}{>status<}on;x{/>status<}{>msg<}b;2{/>msg<}"},
         {"chat(b;2)"},
         "msg",
         "b;2"},
        {"closing tag of another command keeps the previous data",
         {"{>msg<}anna;earlier{/>msg<}", "{>msg<}x{/>status<}"},
         {"chat(anna;earlier)", "chat(anna;earlier)"},
         "msg",
         "anna;earlier"},
        {"shape failures are dropped",
         {"garbage", "{>msg<}hello", "x{>msg<}a;b{/>msg<}", "{>msg<}a;b{/>msg<}x", ""},
         {},
         "",
         ""},
        {"a frame split over two chunks is lost", {"{>msg<}an", "na;hi{/>msg<}"}, {}, "", ""},
        {"dispatch is case-sensitive", {"{>MSG<}a;b{/>MSG<}"}, {}, "MSG", "a;b"},
        {"unknown command", {"{>ping<}x{/>ping<}"}, {}, "ping", "x"},
        {"empty auth data is code 0",
         {"{>auth<}{/>auth<}"},
         {"close", "box(Неопознанная ошибка)"},
         "auth",
         ""},
        {"auth 1",
         {"{>auth<}1{/>auth<}"},
         {"close", "box(Это имя пользователя уже используется)"},
         "auth",
         "1"},
        {"auth 2",
         {"{>auth<}2{/>auth<}"},
         {"close", "box(С вашего IP уже установлено соединение)"},
         "auth",
         "2"},
        {"auth abc counts as 0",
         {"{>auth<}abc{/>auth<}"},
         {"close", "box(Неопознанная ошибка)"},
         "auth",
         "abc"},
        {"auth -5 has no message", {"{>auth<}-5{/>auth<}"}, {"close"}, "auth", "-5"},
        {"auth 999 has no message", {"{>auth<}999{/>auth<}"}, {"close"}, "auth", "999"},
        {"auth 1000", {"{>auth<}1000{/>auth<}"}, {"clear", "timer", "system(" + ok + ")"}, "auth", "1000"},
        {"auth 01234", {"{>auth<}01234{/>auth<}"}, {"clear", "timer", "system(" + ok + ")"}, "auth", "01234"},
        {"auth of 30 digits",
         {"{>auth<}123456789012345678901234567890{/>auth<}"},
         {"clear", "timer", "system(" + ok + ")"},
         "auth",
         "123456789012345678901234567890"},
        {"conuser splits at the first ;",
         {"{>conuser<}on;a;b{/>conuser<}"},
         {"present(on,a;b)"},
         "conuser",
         "on;a;b"},
        {"conuser without ;", {"{>conuser<}anna{/>conuser<}"}, {}, "conuser", "anna"},
        {"disuser", {"{>disuser<}anna;x{/>disuser<}"}, {"left(anna;x)"}, "disuser", "anna;x"},
        {"status", {"{>status<}dnd;anna{/>status<}"}, {"status(dnd,anna)"}, "status", "dnd;anna"},
        {"status without ;", {"{>status<}dnd{/>status<}"}, {}, "status", "dnd"},
        {"msg goes whole to the log", {"{>msg<}hello{/>msg<}"}, {"chat(hello)"}, "msg", "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, because data left by an earlier chunk can be picked up by a
        // later one.
        NamedValues values;
        RecordingActions actions;
        ChatProtocol protocol(values, actions);
        for (const std::string& chunk : c.chunks)
            protocol.onChunk(chunk);
        EXPECT_EQ(actions.done, c.done);
        EXPECT_EQ(values.text("cmd"), c.cmd);
        EXPECT_EQ(values.text("data"), c.data);
    }
}

TEST(ChatReceiver, AuthKeepsIdAsReceivedForTheListFrame) {
    // "+1000x" shows that the id goes back exactly as received, sign and trailing letter included.
    for (const std::string id : {"1000", "01234", "+1000x", "123456789012345678901234567890"}) {
        NamedValues values;
        RecordingActions actions;
        ChatProtocol protocol(values, actions);
        protocol.onChunk(buildChatFrame("auth", id));
        EXPECT_EQ(values.text("id"), id);
        EXPECT_EQ(protocol.listFrame(), "{>list<}" + id + "{/>list<}");
    }
}

TEST(ChatReceiver, ConnectingWritesTheLineAndAuthFrame) {
    NamedValues values;
    RecordingActions actions;
    ChatProtocol protocol(values, actions);
    // The auth frame is returned to the caller, while the system line goes out through the
    // actions. No name in the table gives empty data.
    EXPECT_EQ(protocol.onConnected(), "{>auth<}{/>auth<}");
    values.set("chat_username", "Анна");
    EXPECT_EQ(protocol.onConnected(), "{>auth<}Анна{/>auth<}");
    // Two calls, so the line is there twice; this constructor makes two copies of the text.
    EXPECT_EQ(actions.done, std::vector<std::string>(2, "system(соединение установлено, авторизация)"));
    EXPECT_EQ(ChatProtocol::messageFrame("a\r\nb"), "{>msg<}a\r\nb{/>msg<}");
    EXPECT_EQ(ChatProtocol::statusFrame("dnd"), "{>status<}dnd{/>status<}");
}

TEST(ChatReceiver, LargeAndRandomChunks) {
    NamedValues values;
    RecordingActions actions;
    ChatProtocol protocol(values, actions);

    const std::string big(1 << 20, 'x');
    protocol.onChunk("{>msg<}anna;" + big + "{/>msg<}");
    ASSERT_EQ(actions.done.size(), 1u);
    // The recorded text adds 11 characters to the big block: "chat(" and "anna;" with 5 each, and
    // ")".
    EXPECT_EQ(actions.done[0].size(), big.size() + 11);

    // The fixed seed gives the same chunks on each run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int i = 0; i < 2000; ++i) {
        // Lengths from 0 to 63, so empty chunks occur too.
        std::string chunk(random() % 64, '\0');
        for (char& c : chunk)
            c = static_cast<char>(random() % 256);
        // Every third chunk gets tags around it, so it passes the shape check and reaches the
        // later steps. The closing name is only the first half of the opening one; an empty chunk
        // becomes "{><}{/><}", where both agree.
        if (i % 3 == 0)
            chunk = "{>" + chunk + "<}" + chunk + "{/>" + chunk.substr(0, chunk.size() / 2) + "<}";
        protocol.onChunk(cp1251ToUtf8(chunk));
    }
    // No result is compared for the random chunks; the test is about getting through them without
    // a crash or an exception.
    SUCCEED();
}

} // namespace
} // namespace relquill
