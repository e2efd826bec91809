/*
 * Fits generated texts to the Post window's limits and tells the user about what was cut or could
 * not be read. Notes on one result are gathered first and go into a single box, while the tag
 * table's message waits for the event loop.
 */
#include "post/post_window_texts.h"

#include "core/cp1251.h"
#include "platform/message_boxes.h"
#include "post/long_lines.h"

#include <QStringList>
#include <QTimer>

namespace relquill {

TemplateExpansion::Result boundForPostWindow(TemplateExpansion::Result result, MessageBoxes& boxes) {
    QStringList notes;
    if (!result.templateProblem.empty())
        notes << QStringLiteral("Шаблон не прочитан, текст поста пуст (%1).")
                     .arg(QString::fromStdString(result.templateProblem));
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
        // kept is only a view, so a separate string is built from it before the title is
        // overwritten.
        result.title = std::string(kept);
        notes << QStringLiteral("Заголовок длиннее %1 знаков обрезан до %1 знаков.").arg(kLongestTitle);
    }
    if (!notes.isEmpty())
        boxes.inform(notes.join(QLatin1Char('\n')), QStringLiteral("relquill"),
                     MessageBoxes::Icon::Information);
    return result;
}

void tellUnreadTagTable(QObject& window, MessageBoxes& boxes, const std::string& problem) {
    if (problem.empty())
        return;
    const QString text =
        QStringLiteral("Таблица тегов не прочитана, теги не подсвечиваются и не проверяются (%1).")
            .arg(QString::fromStdString(problem));
    // With the window as context, the call is dropped if the window is destroyed first. The text
    // is copied, but boxes is held by reference and must still exist when the timer fires.
    QTimer::singleShot(0, &window, [&boxes, text] {
        boxes.inform(text, QStringLiteral("relquill"), MessageBoxes::Icon::Error);
    });
}

} // namespace relquill
