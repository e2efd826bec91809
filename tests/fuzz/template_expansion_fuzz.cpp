// Template expansion: the input's parts are the template, the title mask, then identifier and value
// pairs of the fields. The post text keeps its line rules and both texts stay within the bound that
// keeps self-feeding values from growing without end.

#include "core/named_values.h"
#include "core/release_values.h"
#include "fuzz_support.h"
#include "post/template_expansion.h"

using namespace relquill;

namespace {

constexpr std::size_t kMaxFields = 12;

class Release : public ReleaseValues {
public:
    explicit Release(const NamedValues& named)
        : m_named(named) {}
    std::vector<std::string> fieldIdentifiers() const override { return identifiers; }
    std::string fieldValue() const override {
        const long long index = m_named.get("index").toNumber();
        return index >= 0 && index < static_cast<long long>(values.size())
                   ? values[static_cast<std::size_t>(index)]
                   : std::string();
    }
    std::string templatePath() const override { return {}; }
    std::string titleMask() const override { return mask; }
    std::string newTopicAddress() const override { return {}; }
    std::string sectionName() const override { return {}; }

    std::vector<std::string> identifiers;
    std::vector<std::string> values;
    std::string mask;

private:
    const NamedValues& m_named;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::splitParts(fuzz::asText(data, size), 2 + 2 * kMaxFields);
    NamedValues named;
    Release release(named);
    if (parts.size() > 1)
        release.mask = parts[1];
    std::size_t total = parts[0].size() + release.mask.size();
    for (std::size_t i = 2; i + 1 < parts.size(); i += 2) {
        release.identifiers.emplace_back(parts[i]);
        release.values.emplace_back(parts[i + 1]);
        total += parts[i + 1].size();
    }

    TemplateExpansion expansion(release, named);
    const TemplateExpansion::Result result = expansion.expandContent(parts[0]);

    // Every line ends in CR LF and none is empty; finishing again changes nothing.
    const std::string_view post = result.postText;
    RELQUILL_FUZZ_CHECK(post.empty() || post.ends_with("\r\n"));
    RELQUILL_FUZZ_CHECK(!post.starts_with("\r\n") && post.find("\r\n\r\n") == std::string_view::npos);
    RELQUILL_FUZZ_CHECK(finishPostText(post) == post);
    // Each accepted line is at most the template; each field may grow the text sixteen-fold.
    const std::size_t bound =
        16 * (parts[0].size() * (release.identifiers.size() + 1) + total) + (std::size_t{64} << 20);
    RELQUILL_FUZZ_CHECK(post.size() <= 2 * bound && result.title.size() <= bound);
    if (post.size() <= 65536)
        RELQUILL_FUZZ_CHECK(editorText(editorText(post)) == editorText(post));
    return 0;
}
