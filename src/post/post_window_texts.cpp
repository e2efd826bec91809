#include "post/post_window_texts.h"

#include "core/cp1251.h"
#include "platform/message_boxes.h"
#include "post/long_lines.h"

#include <QStringList>

namespace relquill {

TemplateExpansion::Result boundForPostWindow(TemplateExpansion::Result result, MessageBoxes& boxes) {
    QStringList notes;
    CutLines post = cutLongLines(result.postText, kLongestPostLine);
    if (post.cutLines > 0) {
        result.postText = std::move(post.text);
        notes << QStringLiteral("Строки поста длиннее %1 знаков обрезаны до %1 знаков: строка %2")
                         .arg(kLongestPostLine)
                         .arg(post.firstCut) +
                     (post.cutLines > 1 ? QStringLiteral(" и ещё %1.").arg(post.cutLines - 1)
                                        : QStringLiteral("."));
    }
    // The title box shows one line whatever the title holds, line breaks included.
    if (const std::string_view kept = utf8Left(result.title, kLongestTitle);
        kept.size() < result.title.size()) {
        result.title = std::string(kept);
        notes << QStringLiteral("Заголовок длиннее %1 знаков обрезан до %1 знаков.").arg(kLongestTitle);
    }
    if (!notes.isEmpty())
        boxes.inform(notes.join(QLatin1Char('\n')), QStringLiteral("relquill"),
                     MessageBoxes::Icon::Information);
    return result;
}

} // namespace relquill
