/*
 * Gathers what would be lost on exit, asks about it in one box and turns the answer into a yes or
 * no for ending the program. Modified releases and the edited post go into one list, and what that
 * list holds decides which question is shown. Refusing, cancelling or a failed save returns false
 * before any form is told to give up its changes.
 */
#include "shell/exit_question.h"

#include "generator/release_form.h"
#include "platform/message_boxes.h"
#include "post/post_window.h"

#include <QString>
#include <QStringList>

namespace relquill {

namespace {
const QString kCaption = QStringLiteral("relquill");
}

bool askBeforeExit(MessageBoxes& boxes, const std::vector<ReleaseForm*>& forms, PostWindow* post,
                   ReleaseForm* postForm) {
    std::vector<ReleaseForm*> modified;
    QStringList lines;
    for (ReleaseForm* form : forms) {
        if (form->isModified()) {
            modified.push_back(form);
            lines << QStringLiteral("— релиз «%1»").arg(form->displayName());
        }
    }
    // A post kept by its release is unsaved while that release is.
    const bool postEdited = post && post->isEdited() && (!postForm || postForm->isModified());
    // Such a post has no release to be saved with, so saving the releases does not keep it and it
    // needs its own warning.
    const bool postOfNoRelease = postEdited && !postForm;
    if (postEdited)
        lines << (postOfNoRelease ? QStringLiteral("— текст поста «%1»").arg(post->titleText())
                                  : QStringLiteral("— текст поста «%1» (сохраняется с релизом «%2»)")
                                        .arg(post->titleText(), postForm->displayName()));
    if (lines.isEmpty())
        return boxes.askYesNo(QStringLiteral("Выйти?"), kCaption, MessageBoxes::Icon::Question);

    const QString list =
        QStringLiteral("Не сохранено:\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    // With lines but no modified release, the edited post is all that is left, given that
    // `postForm` is itself one of `forms`. There is nothing to save, so a Yes/No question is
    // enough.
    if (modified.empty()) {
        if (!boxes.askYesNo(list + QStringLiteral("Текст поста будет потерян. Выйти?"), kCaption,
                            MessageBoxes::Icon::Question))
            return false;
    } else {
        switch (boxes.askToSave(list + QStringLiteral("Сохранить изменения в релизах перед выходом?"),
                                kCaption)) {
        case MessageBoxes::SaveAnswer::Save:
            // Saves go in the order of `forms` and stop at the first failure: if the second of
            // three fails, the first stays saved and the third is not tried.
            for (ReleaseForm* form : modified) {
                if (!form->saveNow())
                    return false;
            }
            if (postOfNoRelease &&
                !boxes.askYesNo(QStringLiteral("Текст поста не относится ни к одному релизу и не сохранён. "
                                               "Он будет потерян. Выйти?"),
                                kCaption, MessageBoxes::Icon::Question))
                return false;
            break;
        case MessageBoxes::SaveAnswer::Discard:
            break;
        case MessageBoxes::SaveAnswer::Cancel:
            return false;
        }
    }
    // Reached only when the program is to end. The list was made before the saves, so releases
    // just saved pass through here too.
    for (ReleaseForm* form : modified)
        form->giveUpChanges();
    return true;
}

} // namespace relquill
