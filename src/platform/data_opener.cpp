/*
 * Hands addresses named by data files to the shell opener once browserAddress() or
 * documentInFolder() has given back a checked value. What gets opened is that returned value, not
 * the text that came in; without one, the member sees a message box instead.
 */
#include "platform/data_opener.h"

#include "core/file_io.h"
#include "core/open_checks.h"
#include "platform/message_boxes.h"
#include "platform/shell_opener.h"

namespace relquill {

namespace {

// A hostile file may name a megabyte; the box shows enough to recognise it.
constexpr qsizetype kShownLength = 200;

void refuse(MessageBoxes& boxes, const QString& address) {
    // An address of exactly 200 characters is shown whole; one of 201 loses its last character and
    // gains the ellipsis.
    QString shown = address.left(kShownLength);
    if (shown.size() < address.size())
        shown += QStringLiteral("…");
    boxes.inform(QStringLiteral("Этот адрес не открывается:\r\n") + shown, QStringLiteral("Error"),
                 MessageBoxes::Icon::Error);
}

} // namespace

void openWebAddressFromData(ShellOpener& shell, MessageBoxes& boxes, const QString& address) {
    if (const auto checked = browserAddress(address.toStdString()))
        shell.openUrl(QString::fromStdString(*checked));
    else
        refuse(boxes, address);
}

void openRulesFromData(ShellOpener& shell, MessageBoxes& boxes, const QString& rules,
                       const std::filesystem::path& programFolder) {
    if (rules.isEmpty())
        return;
    const std::string text = rules.toStdString();
    // Text that counts as a web address is not tried as a document afterwards, even when it is
    // refused.
    if (namesWebAddress(text)) {
        openWebAddressFromData(shell, boxes, rules);
        return;
    }
    if (const auto document = documentInFolder(programFolder, text))
        shell.openDocument(QString::fromStdString(pathToUtf8(*document)));
    else
        refuse(boxes, rules);
}

} // namespace relquill
