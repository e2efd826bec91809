#pragma once

#include <QString>

namespace relquill {

// Modal message boxes with fixed texts; the caller waits for the answer.
class MessageBoxes {
public:
    enum class Icon { Error, Question, Information };

    virtual ~MessageBoxes() = default;
    // A box with one OK button.
    virtual void inform(const QString& text, const QString& caption, Icon icon) = 0;
    // A box with Yes and No; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& caption, Icon icon) = 0;
};

} // namespace relquill
