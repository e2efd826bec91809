/*
 * Turns received chat chunks into calls on the actions interface and builds the frames the client
 * sends. onChunk() stores the command and data in the named values, reads the data back and picks
 * the action by command. The data of an auth answer also becomes `id`, which listFrame() sends
 * later. A session therefore runs in order: onConnected(), the auth answer, then the list frame
 * after the timer that onAuth() starts.
 */
#include "chat/chat_protocol.h"

#include "chat/chat_frames.h"
#include "core/named_values.h"
#include "core/text.h"

namespace relquill {

namespace {

// Splits "before;after" at the first ";"; nothing when there is none.
std::optional<std::pair<std::string, std::string>> splitAtSemicolon(const std::string& text) {
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string::npos)
        return std::nullopt;
    return std::make_pair(text.substr(0, semicolon), text.substr(semicolon + 1));
}

} // namespace

ChatProtocol::ChatProtocol(NamedValues& values, ChatProtocolActions& actions)
    : m_values(values)
    , m_actions(actions) {}

std::optional<std::string> ChatProtocol::authErrorText(long long code) {
    switch (code) {
    case 0:
        return "Неопознанная ошибка";
    case 1:
        return "Это имя пользователя уже используется";
    case 2:
        return "С вашего IP уже установлено соединение";
    default:
        return std::nullopt;
    }
}

std::string ChatProtocol::authFrame() const {
    return buildChatFrame("auth", m_values.text("chat_username"));
}

std::string ChatProtocol::listFrame() const {
    return buildChatFrame("list", m_values.text("id"));
}

std::string ChatProtocol::messageFrame(std::string_view text) {
    return buildChatFrame("msg", text);
}

std::string ChatProtocol::statusFrame(std::string_view status) {
    return buildChatFrame("status", status);
}

std::string ChatProtocol::onConnected() {
    m_actions.writeSystemLine(kConnectedLine);
    return authFrame();
}

void ChatProtocol::onChunk(std::string_view text) {
    const std::optional<ChatChunk> chunk = readChatChunk(text);
    if (!chunk)
        return;
    m_values.set("cmd", chunk->command);
    if (chunk->data)
        m_values.set("data", *chunk->data);
    // A chunk without data leaves `data` untouched, so the command then works with the value
    // stored earlier.
    const std::string data = m_values.text("data");
    const std::string& command = chunk->command;

    if (command == "auth") {
        onAuth(data);
    } else if (command == "conuser") {
        // "on;Anna" gives the status "on" and the name "Anna". Later semicolons stay in the name,
        // and data without one is ignored.
        if (const auto parts = splitAtSemicolon(data))
            m_actions.presentUser(parts->first, parts->second);
    } else if (command == "disuser") {
        m_actions.removeUser(data);
    } else if (command == "msg") {
        m_actions.writeChatLine(data);
    } else if (command == "status") {
        if (const auto parts = splitAtSemicolon(data))
            m_actions.setUserStatus(parts->first, parts->second);
    }
}

void ChatProtocol::onAuth(const std::string& data) {
    m_values.set("id", data);
    const long long code = textToInt(data);
    // Numbers below kFirstChatId are error codes, the rest are ids: 2 closes the connection and
    // shows its text, 1000 is accepted. A code without a text, such as 5, closes without a box.
    if (code < kFirstChatId) {
        m_actions.closeConnection();
        if (const auto text = authErrorText(code))
            m_actions.showAuthError(*text);
        return;
    }
    m_actions.clearUsers();
    m_actions.startListTimer();
    m_actions.writeSystemLine(kAuthorisedLine);
}

} // namespace relquill
