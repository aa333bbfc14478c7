#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumivane {

/// An element hiding line: "##selector", "a.com,~b.a.com##selector", or an
/// exception "#@#" to one.
struct CosmeticRule {
    std::string_view domains; ///< as written before the separator
    std::string_view selector;
    bool exception = false;
};

enum class CosmeticLine { none, rule, unsupported };

/// Whether `line` is an element hiding rule this program applies (set in
/// `rule`), one it cannot (scriptlets, procedural or extended selectors,
/// HTML filters), or no element hiding line at all.
CosmeticLine parseCosmeticRule(std::string_view line, CosmeticRule& rule);

/// Documents an exception spares the generic hiding rules of the lists, or
/// all their hiding rules: those whose URL `urlPattern` (an ECMAScript
/// regular expression, for the URL in lower case unless matchCase) matches,
/// on a host under one of `domains` (none: any) and under none of
/// `notDomains`. A URL it matches holds `needle`, which a page checks first
/// so it rarely compiles the expression.
struct HidingException {
    std::string urlPattern;
    std::string needle;
    bool matchCase = false;
    bool allHiding = false;
    std::vector<std::string> domains;
    std::vector<std::string> notDomains;
};

/// Generic selectors that can only match an element that carries
/// `attribute`, whose markup, with its attributes written one a line as
/// `\n name="value"` in lower case, then holds `needle`. Matching them costs
/// every element of a page however few carry the attribute, so a page takes
/// them up only once its markup holds the needle. Where every matching
/// value starts the same way, `valueHead` is its first gateHeadLength
/// characters, which a page can look up among its values' heads first.
struct GatedSelectors {
    std::string attribute;
    std::string needle;
    std::string valueHead;
    std::vector<std::string> selectors;
};
constexpr std::size_t gateHeadLength = 16;

/// The gate of a selector: what its last compound needs besides a tag; no
/// attribute when a class or id already narrows it or it needs none.
GatedSelectors selectorGate(std::string_view selector);

/// What every document needs to find the generic names it carries.
struct CosmeticPageTable {
    /// The hidden ".class" and "#id" names in nameBucketCount() buckets by
    /// nameBucket(): bucket k is names[nameOffsets[k], nameOffsets[k + 1]),
    /// " name name ". A page looks a name up in one short bucket instead of
    /// holding a set of thousands of names in every document.
    std::string names;
    std::vector<std::uint32_t> nameOffsets;
};

/// A selector for every page but those under one of `domains`.
struct SelectorExceptOn {
    std::string selector;
    std::vector<std::string> domains;
};

/// The bucket of a hidden name (FNV-1a of its bytes), as the page computes it.
std::uint32_t nameBucket(std::string_view name, std::uint32_t bucketCount);
constexpr std::uint32_t nameBucketCount = 4096;

/// The element hiding rules of a run's filter lists: the selectors for
/// every page (which no domain excepts), and those scoped to domains.
class CosmeticFilter {
public:
    void add(const CosmeticRule& rule);
    void add(HidingException exception) { m_exceptions.push_back(std::move(exception)); }
    /// Builds the tables; call once after the last add().
    void finish();

    /// The selectors for every page that are more than one class or id,
    /// and need no attribute the page may lack.
    const std::vector<std::string>& genericSelectors() const { return m_generic; }
    const std::vector<GatedSelectors>& gatedSelectors() const { return m_gated; }
    /// The classes and ids that ".name" and "#name" hide on every page: most
    /// of a list's generic rules, which a page needs only for the few of
    /// them its elements carry.
    const std::vector<std::string>& genericClasses() const { return m_genericClasses; }
    const std::vector<std::string>& genericIds() const { return m_genericIds; }
    /// The selectors that domains of `host` name for it.
    std::vector<std::string> selectorsFor(std::string_view host) const;
    /// The selectors for every page but those of a few domains: a page
    /// spared the generic rules is spared these too.
    const std::vector<SelectorExceptOn>& selectorsExceptOn() const { return m_exceptOn; }
    CosmeticPageTable pageTable() const;
    const std::vector<HidingException>& exceptions() const { return m_exceptions; }

private:
    struct Entry {
        std::string selector;
        bool everywhere = false;
        bool excepted = false;
        std::vector<std::string> domains;
        std::vector<std::string> notDomains;
    };
    struct DomainIds {
        std::vector<std::uint32_t> add;
        std::vector<std::uint32_t> remove;
    };

    void addGeneric(const std::string& selector);

    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_bySelector;
    std::vector<std::string> m_generic;
    std::vector<GatedSelectors> m_gated;
    std::vector<std::string> m_genericClasses;
    std::vector<std::string> m_genericIds;
    std::vector<std::string> m_scoped;
    std::vector<SelectorExceptOn> m_exceptOn;
    std::unordered_map<std::string, DomainIds> m_byDomain;
    std::vector<HidingException> m_exceptions;
};

} // namespace lumivane
