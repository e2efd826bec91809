#pragma once

#include <string>
#include <vector>

namespace relquill {

// What post generation and saving read from a Release form. `fieldValue` reads the field whose number
// the named value `index` holds (0-based); the reader sets `index` just before each read, and an index
// outside the fields gives "". Reading changes nothing in the form.
class ReleaseValues {
public:
    virtual ~ReleaseValues() = default;
    virtual std::vector<std::string> fieldIdentifiers() const = 0;
    virtual std::string fieldValue() const = 0;
    virtual std::string templatePath() const = 0; // "" until a template is picked
    virtual std::string titleMask() const = 0;
    virtual std::string newTopicAddress() const = 0;
    virtual std::string sectionName() const = 0; // for saving
};

} // namespace relquill
