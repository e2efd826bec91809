/*
 * Wraps another shell opener and rewrites only web addresses on their way to it; documents and
 * questions about them are handed on as they are.
 */
#include "shell/forum_address_opener.h"

#include "forum/forum_scheme.h"

namespace relquill {

ForumAddressOpener::ForumAddressOpener(ShellOpener& shell, const NamedValues& values, std::string forumHost)
    : m_shell(shell)
    , m_values(values)
    , m_forumHost(std::move(forumHost)) {}

void ForumAddressOpener::openUrl(const QString& address) {
    // The https setting is read on each call, so a change in the values applies from the next
    // address opened.
    m_shell.openUrl(QString::fromStdString(
        forumAddressForBrowser(address.toStdString(), m_forumHost, forumUsesHttps(m_values))));
}

void ForumAddressOpener::openDocument(const QString& path) {
    m_shell.openDocument(path);
}

void ForumAddressOpener::askCanOpenDocument(const QString& path, QObject* context,
                                            std::function<void(bool)> answer) {
    m_shell.askCanOpenDocument(path, context, std::move(answer));
}

} // namespace relquill
