#pragma once

#include <QString>

namespace relquill {

// Modal message boxes with fixed texts; the caller waits for the answer.
class MessageBoxes {
public:
    enum class Icon { Error, Question, Information };
    enum class SaveAnswer { Save, Discard, Cancel };

    virtual ~MessageBoxes() = default;
    // A box with one OK button.
    virtual void inform(const QString& text, const QString& caption, Icon icon) = 0;
    // A box with Yes and No; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& caption, Icon icon) = 0;
    // A question box with "Сохранить" (the default), "Не сохранять" and "Отмена" (Escape). A box
    // that cannot ask answers Cancel, which keeps everything as it is.
    virtual SaveAnswer askToSave(const QString& text, const QString& caption) {
        (void)text;
        (void)caption;
        return SaveAnswer::Cancel;
    }
};

} // namespace relquill
