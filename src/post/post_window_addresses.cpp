/*
 * Asks for the address of a picture or link and puts the finished tag in place of the editor's
 * selection. The clipboard only supplies the answer offered in the box, and the post is untouched
 * until the question has been answered.
 */
#include "platform/clipboard.h"
#include "platform/message_boxes.h"
#include "post/address_tags.h"
#include "post/post_window.h"

#include <QPlainTextEdit>
#include <QTextCursor>

// The Post window's [img] and [url] with an address asked for.

namespace relquill {

void PostWindow::insertAddressTag(const QString& tag, const QString& selected) {
    const std::optional<std::string> offered = offeredAddress(m_clipboard.readText().toStdString());
    const bool picture = tag == QStringLiteral("img");
    const std::optional<QString> typed =
        m_boxes.askText(picture ? QStringLiteral("Адрес картинки:") : QStringLiteral("Адрес ссылки:"),
                        picture ? QStringLiteral("Вставить картинку") : QStringLiteral("Вставить ссылку"),
                        offered ? QString::fromStdString(*offered) : QString());
    if (!typed)
        return;
    const std::optional<std::string> text =
        addressTagText(tag.toStdString(), typed->toStdString(), selected.toStdString());
    // An empty optional leaves the post and its selection as they were, just as a dismissed
    // question does.
    if (text)
        replaceSelection(QString::fromStdString(*text));
}

} // namespace relquill
