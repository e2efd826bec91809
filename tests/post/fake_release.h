/*
 * Stands in for a Release form in tests. A caller sets `index` in the shared NamedValues and then
 * calls fieldValue(), which answers from that place in `fields`; the other getters hand back plain
 * public members, so a test can change an answer between two calls without building a new object.
 */
#pragma once

#include "core/named_values.h"
#include "core/release_values.h"

#include <string>
#include <utility>
#include <vector>

namespace relquill::test {

// A Release form's values held in memory; records the `index` of every value read.
class FakeRelease : public ReleaseValues {
public:
    explicit FakeRelease(NamedValues& named, std::vector<std::pair<std::string, std::string>> fields = {})
        : fields(std::move(fields))
        , m_named(named) {}

    std::vector<std::string> fieldIdentifiers() const override {
        std::vector<std::string> identifiers;
        for (const auto& field : fields)
            identifiers.push_back(field.first);
        return identifiers;
    }
    std::string fieldValue() const override {
        const long long index = m_named.number("index");
        reads.push_back(index);
        // The read is already recorded when this check runs. With five fields, -1 and 5 both give
        // an empty string.
        if (index < 0 || index >= static_cast<long long>(fields.size()))
            return {};
        return fields[static_cast<std::size_t>(index)].second;
    }
    std::string templatePath() const override { return path; }
    std::string titleMask() const override { return mask; }
    std::string newTopicAddress() const override { return url; }
    std::string sectionName() const override { return section; }

    std::vector<std::pair<std::string, std::string>> fields;
    std::string path;
    std::string mask;
    std::string url;
    std::string section;
    // Mutable because the const fieldValue() appends to it.
    mutable std::vector<long long> reads;

private:
    // Held by reference, so the NamedValues must outlive this object.
    NamedValues& m_named;
};

} // namespace relquill::test
