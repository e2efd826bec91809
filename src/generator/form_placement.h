#pragma once

#include <QString>

namespace relquill {

class ReleaseForm;

// The Release form on any screen: it opens within the available area of its screen, shrunk to fit
// where it must, and cannot be made smaller than its button bar and a field with its hint.
void fitFormToScreens(ReleaseForm& form);

// The form's size as a release keeps it ("WIDTHxHEIGHT" of its inside; the size it returns to when it
// is maximised); and giving it back, within the available area of the form's screen and never below
// its minimum. A text that is no such size changes nothing.
QString formSizeText(const ReleaseForm& form);
void giveFormSize(ReleaseForm& form, const QString& size);

} // namespace relquill
