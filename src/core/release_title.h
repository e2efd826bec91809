#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace relquill {

class NamedValues;
class ReleaseValues;

// Every field's value in form order, each read after setting the named value `index` to its position.
std::vector<std::string> releaseFieldValues(const ReleaseValues& release, NamedValues& named);

// How long a text of `textSize` may grow when the values are put in for its placeholders: 4 x (its size
// + the values' sizes) + 1 MiB. Values that hold each other's placeholders cannot grow it further.
std::size_t substitutionLimit(std::size_t textSize, const std::vector<std::string>& values);

// The topic title: the section's title mask with every "%identifier%" given its field's value, the same
// title the post window shows. A mask without "%" is the title as it stands, and no field is read.
std::string releaseTitle(const ReleaseValues& release, NamedValues& named);

} // namespace relquill
