#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace relquill {

class NamedValues;

// What the receiver asks of the connection and of the chat window while it handles a chunk. The
// connection side (socket, timer, message box) implements it; the rules stay here.
class ChatProtocolActions {
public:
    virtual ~ChatProtocolActions() = default;
    virtual void closeConnection() = 0;
    virtual void showAuthError(const std::string& text) = 0; // a modal box; text in UTF-8
    virtual void clearUsers() = 0;
    virtual void startListTimer() = 0; // one shot, 1000 ms; its tick sends listFrame()
    virtual void writeSystemLine(const std::string& text) = 0;
    virtual void presentUser(const std::string& status, const std::string& name) = 0;
    virtual void removeUser(const std::string& name) = 0;
    virtual void setUserStatus(const std::string& status, const std::string& name) = 0;
    virtual void writeChatLine(const std::string& text) = 0; // author + ";" + message, as received
};

// The client's side of the chat conversation: what to send and what each received chunk does. Keeps
// `cmd`, `data` and `id` in the program's named values. Texts are UTF-8; the wire edge converts.
class ChatProtocol {
public:
    static constexpr int kFirstChatId = 1000;
    static constexpr const char* kConnectedLine = "соединение установлено, авторизация";
    static constexpr const char* kAuthorisedLine = "авторизация прошла успешно";
    static constexpr const char* kErrorCaption = "Ошибка";

    ChatProtocol(NamedValues& values, ChatProtocolActions& actions);

    // The text of an authorisation error code; nothing for a code without a message.
    static std::optional<std::string> authErrorText(long long code);

    // Frames to send (unscrambled, UTF-8).
    std::string authFrame() const; // with `chat_username`
    std::string listFrame() const; // with `id` exactly as received
    static std::string messageFrame(std::string_view text);
    static std::string statusFrame(std::string_view status);

    // Once the connection is up: the log line, then the frame to send.
    std::string onConnected();

    // One unscrambled chunk, as the socket delivered it. Nothing is kept between chunks.
    void onChunk(std::string_view text);

private:
    void onAuth(const std::string& data);

    NamedValues& m_values;
    ChatProtocolActions& m_actions;
};

} // namespace relquill
