#pragma once

namespace relquill {

class ReleaseForm;

// The Release form on any screen: it opens within the available area of its screen, shrunk to fit
// where it must, and cannot be made smaller than its button bar and a field with its hint.
void fitFormToScreens(ReleaseForm& form);

} // namespace relquill
