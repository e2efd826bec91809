#pragma once

#include <QString>

#include <optional>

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
    // A one-line text asked for, the box pre-filled with `proposed`: the text (as typed, possibly
    // empty) for OK, nothing for Cancel. A box that cannot ask answers Cancel.
    virtual std::optional<QString> askText(const QString& text, const QString& caption,
                                           const QString& proposed) {
        (void)text;
        (void)caption;
        (void)proposed;
        return std::nullopt;
    }
};

} // namespace relquill
