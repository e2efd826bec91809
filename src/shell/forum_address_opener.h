#pragma once

#include "platform/shell_opener.h"

#include <string>

namespace relquill {

class NamedValues;

// The shell opener the windows get: an address on the forum host goes to the browser with the scheme
// the forum is reached by (https:// when `https` is on); everything else passes through unchanged.
class ForumAddressOpener : public ShellOpener {
public:
    ForumAddressOpener(ShellOpener& shell, const NamedValues& values, std::string forumHost);
    void openUrl(const QString& address) override;
    void openDocument(const QString& path) override;
    void askCanOpenDocument(const QString& path, QObject* context, std::function<void(bool)> answer) override;

private:
    ShellOpener& m_shell;
    const NamedValues& m_values;
    std::string m_forumHost;
};

} // namespace relquill
