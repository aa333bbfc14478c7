#pragma once

#include "snapshot/NetworkRule.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumivane {

/// A request as the filter sees it: its URL, the URL of the page it is for
/// and what it loads.
struct FilterRequest {
    std::string_view url;
    std::string_view pageUrl;
    RequestType type = requestOther;
};

/// The network rules of a run's filter lists, indexed once so that a request
/// is tried against the few rules that can match it: rules anchored at a
/// whole host are found by the request host's suffixes, the others by the
/// rarest whole word of their pattern among the URL's words.
class NetworkFilter {
public:
    void add(NetworkRule rule);
    /// Builds the indexes; call once after the last add().
    void finish();

    /// Whether a blocking rule matches and no exception lets it through
    /// (an important rule blocks regardless), nor one for the whole page.
    bool blocks(const FilterRequest& request) const;

    std::size_t ruleCount() const { return m_rules.size(); }

private:
    struct Index {
        std::unordered_map<std::string, std::vector<std::uint32_t>> byHost;
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byWord;
        std::vector<std::uint32_t> unindexed;
    };
    struct Match {
        bool any = false;
        bool important = false;
    };
    struct Query;

    void addToIndex(std::uint32_t id, Index& index,
        const std::unordered_map<std::uint64_t, std::uint32_t>& wordCounts);
    Match find(const Index& index, const Query& query) const;
    bool applies(const NetworkRule& rule, const Query& query) const;

    std::vector<NetworkRule> m_rules;
    Index m_blocking;
    Index m_exceptions;
};

} // namespace lumivane
