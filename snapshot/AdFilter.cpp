/*
 * Compiles Adblock Plus filter-list texts into a network filter and a cosmetic filter. Each line
 * is tried as a cosmetic rule first, and other non-comment lines are gathered as network rules
 * from all the lists. $badfilter rules can then cancel their targets before anything is added.
 * Exceptions that spare pages from hiding go to the cosmetic filter, and both filters are finished
 * once at the end. The file also lists the system folders and names of the EasyList files read for
 * --block-ads.
 */
#include "snapshot/AdFilter.h"

#include "platform/SplitByCharacter.h"

#include <algorithm>
#include <unordered_map>

namespace lumivane {

namespace {

// Network rules wait for the whole text: a "$badfilter" rule disables the
// same rule wherever it stands.
void addLine(AdFilter& filter, std::vector<NetworkRule>& rules, std::string_view line)
{
    CosmeticRule cosmetic;
    switch (parseCosmeticRule(line, cosmetic)) {
    case CosmeticLine::rule:
        filter.cosmetic.add(cosmetic);
        return;
    case CosmeticLine::unsupported:
        ++filter.skippedRules;
        return;
    case CosmeticLine::none:
        break;
    }
    const auto first = line.find_first_not_of(" \t\r");
    // Blank lines, "!" comments and "[" headers are neither rules nor counted as skipped.
    if (first == std::string_view::npos || line[first] == '!' || line[first] == '[')
        return;
    if (auto rule = parseNetworkRule(line))
        rules.push_back(std::move(*rule));
    else
        ++filter.skippedRules;
}

std::vector<NetworkRule> withoutBadFilters(std::vector<NetworkRule> rules)
{
    std::unordered_multimap<std::string, NetworkRule> disabled;
    for (const NetworkRule& rule : rules) {
        if (!rule.badfilter)
            continue;
        // The key is the rule with badfilter cleared, so it compares equal to the rule it
        // disables. Several disabled rules may share one pattern.
        NetworkRule same = rule;
        same.badfilter = false;
        disabled.emplace(same.pattern, std::move(same));
    }
    // Without any badfilter rule, the list is returned as it came.
    if (disabled.empty())
        return rules;
    // Badfilter rules themselves are dropped too. Another rule is dropped only when it equals a
    // disabled rule in full, not merely by pattern: "||ads.example^$script,badfilter" removes the
    // "$script" rule but not one with "$image".
    std::erase_if(rules, [&disabled](const NetworkRule& rule) {
        if (rule.badfilter)
            return true;
        const auto [begin, end] = disabled.equal_range(rule.pattern);
        return std::any_of(begin, end, [&rule](const auto& entry) { return entry.second == rule; });
    });
    return rules;
}

// Pages spared hiding rules only need to be recognised in the page; a rule
// that also names requests keeps them.
void addNetworkRule(AdFilter& filter, NetworkRule rule)
{
    // The hiding types move to a cosmetic HidingException. The rule stays in the network filter
    // only for whatever request types it still names.
    if (rule.exception && (rule.types & requestHiding)) {
        filter.cosmetic.add(
            HidingException {patternRegExp(rule), patternNeedle(rule), rule.matchCase,
                (rule.types & requestElementHide) != 0, rule.pageDomains, rule.notPageDomains});
        rule.types &= ~requestHiding;
        if (rule.types == 0)
            return;
    }
    filter.network.add(std::move(rule));
}

} // namespace

AdFilter compileFilterLists(const std::vector<std::string>& texts)
{
    AdFilter filter;
    std::vector<NetworkRule> rules;
    for (const std::string& text : texts) {
        std::string_view rest(text);
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            addLine(filter, rules, rest.substr(0, end));
            // A final line without a newline is still read. A trailing "\r" is passed on to the
            // parsers.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    for (NetworkRule& rule : withoutBadFilters(std::move(rules)))
        addNetworkRule(filter, std::move(rule));
    // finish() runs only once every rule has been added.
    filter.network.finish();
    filter.cosmetic.finish();
    return filter;
}

std::vector<std::string> blockAdsFolders(const std::string& dataDirs)
{
    static const char* const packageFolders[] = {
        "/chromium/extensions/ublock-origin/assets/thirdparties/easylist",
        "/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/uBlock0@raymondhill.net/"
        "assets/thirdparties/easylist",
    };
    std::vector<std::string> folders;
    for (const std::string& dir :
        splitByCharacter(dataDirs.empty() ? "/usr/local/share:/usr/share" : dataDirs, ':')) {
        if (dir.empty())
            continue;
        for (const char* folder : packageFolders)
            folders.push_back(dir + folder);
    }
    return folders;
}

const std::vector<std::string>& blockAdsListNames()
{
    static const std::vector<std::string> names {"easylist.txt", "easyprivacy.txt"};
    return names;
}

} // namespace lumivane
