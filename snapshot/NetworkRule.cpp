/*
 * Parses one filter-list line into a NetworkRule and matches rule patterns against URLs.
 * parseNetworkRule peels the line in a fixed order: trailing whitespace, the "@@" exception mark,
 * then the options after the options "$", which set flags, party, page domains and type bits.
 * After that come the pattern's anchors and redundant stars, and the pattern is lowered unless the
 * rule is match-case; comments, headers, regular expressions and lines with an option not
 * understood give no rule. patternMatches runs the "*"/"^" glob directly on the URL, using
 * hostSpan to find where a "||" rule may start, while patternRegExp and patternNeedle turn the
 * same pattern into a regular expression and a literal substring.
 */
#include "snapshot/NetworkRule.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace lumivane {

namespace {

// Keeps empty pieces and returns at least one: "a,,b" gives "a", "", "b", and "" gives one empty
// piece, which callers reject as an unknown option or an empty domain.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Several names are aliases for the same bit; applyOption scans the table linearly, and
// applyOptions keeps the two hiding entries on exceptions only.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 19> typeNames {{
    {"document", requestDocument},
    {"subdocument", requestSubdocument},
    {"stylesheet", requestStylesheet},
    {"css", requestStylesheet},
    {"script", requestScript},
    {"image", requestImage},
    {"font", requestFont},
    {"object", requestObject},
    {"media", requestMedia},
    {"xmlhttprequest", requestXmlHttpRequest},
    {"xhr", requestXmlHttpRequest},
    {"ping", requestPing},
    {"websocket", requestWebSocket},
    {"other", requestOther},
    {"frame", requestSubdocument},
    {"generichide", requestGenericHide},
    {"ghide", requestGenericHide},
    {"elemhide", requestElementHide},
    {"ehide", requestElementHide},
}};

// Type bits named with and without "~" are gathered over all options before they are combined,
// since the default depends on whether any positive type was named.
struct OptionState {
    std::uint32_t types = 0;
    std::uint32_t notTypes = 0;
};

// Sorts "a.com|~b.a.com" into pageDomains a.com and notPageDomains b.a.com, lowered; an empty
// entry, as in "domain=" or "a.com||b.com", rejects the whole rule.
bool setPageDomains(NetworkRule& rule, std::string_view list)
{
    for (std::string_view domain : split(list, '|')) {
        const bool negated = !domain.empty() && domain.front() == '~';
        if (negated)
            domain.remove_prefix(1);
        // "example.*" names every top-level domain of a site: not followed here.
        if (domain.empty() || domain.back() == '*')
            return false;
        (negated ? rule.notPageDomains : rule.pageDomains).push_back(lowerAscii(domain));
    }
    return true;
}

// False for an option this matcher cannot honour.
bool applyOption(NetworkRule& rule, OptionState& state, std::string_view option)
{
    // A "~" in front of match-case, important, badfilter or domain= falls through to the type
    // lookup, finds no such type and so rejects the rule.
    const bool negated = !option.empty() && option.front() == '~';
    const std::string_view name = negated ? option.substr(1) : option;
    if (name == "third-party" || name == "3p") {
        rule.party = negated ? Party::first : Party::third;
    } else if (name == "first-party" || name == "1p") {
        rule.party = negated ? Party::third : Party::first;
    } else if (name == "match-case" && !negated) {
        rule.matchCase = true;
    } else if (name == "important" && !negated) {
        rule.important = true;
    } else if (name == "badfilter" && !negated) {
        rule.badfilter = true;
    } else if (name.rfind("domain=", 0) == 0 && !negated) {
        return setPageDomains(rule, name.substr(7));
    } else {
        const auto type = std::find_if(typeNames.begin(), typeNames.end(),
            [name](const auto& entry) { return entry.first == name; });
        if (type == typeNames.end())
            return false;
        (negated ? state.notTypes : state.types) |= type->second;
    }
    return true;
}

bool applyOptions(NetworkRule& rule, std::string_view options)
{
    OptionState state;
    for (std::string_view option : split(options, ','))
        if (!applyOption(rule, state, option))
            return false;
    // With no positive type the rule covers every request kind but documents: "$~script" means all
    // of those except scripts, while "$script,~script" leaves nothing and the rule is dropped.
    const std::uint32_t base = state.types ? state.types : requestAnyButDocument;
    rule.types = base & ~state.notTypes;
    // A blocked page would be the row's error, not a cleaner capture; only an
    // exception may name pages, and one that lets a whole page through
    // spares it the hiding rules too.
    if (!rule.exception)
        rule.types &= ~(requestDocument | requestHiding);
    else if (rule.types & requestDocument)
        rule.types |= requestElementHide;
    // A blocking "$document" or "$generichide" ends here with no types left and is dropped.
    return rule.types != 0;
}

// A "$" that starts options: the last one, unless what follows cannot be options.
std::size_t optionsStart(std::string_view line)
{
    // In "/ad$1.js?x" the text after "$" holds "?", so that "$" is part of the URL; a "$" with
    // nothing after it gives no options either.
    const auto dollar = line.rfind('$');
    if (dollar == std::string_view::npos || dollar + 1 >= line.size())
        return std::string_view::npos;
    const std::string_view rest = line.substr(dollar + 1);
    return rest.find_first_of("/?&") == std::string_view::npos ? dollar : std::string_view::npos;
}

bool isSeparator(char c)
{
    // Letters, digits, "_", "-", ".", "%" and every non-ASCII byte belong to a word; anything else
    // is a separator for "^".
    const auto u = static_cast<unsigned char>(c);
    return !(std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == '%' || u >= 0x80);
}

// "*" and "^" wildcards, from `at`; `whole` asks the pattern to reach the
// URL's end. Backtracks to the last "*" only, which is enough for globs.
bool globMatches(std::string_view pattern, std::string_view url, std::size_t at, bool whole)
{
    // Traced for "a*c" on "abc" from 0: "a" matches, "*" records starP 1 and starU 1, "c" fails on
    // "b", so the star takes one more character and "c" matches at 2; the URL ends with the
    // pattern used up.
    std::size_t p = 0;
    std::size_t u = at;
    std::size_t starP = std::string_view::npos;
    std::size_t starU = 0;
    while (u < url.size()) {
        // Without `whole`, a pattern used up while URL text remains is a match, as the rest of the
        // URL is free.
        if (p == pattern.size() && !whole)
            return true;
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starU = u;
        } else if (p < pattern.size()
            && (pattern[p] == url[u] || (pattern[p] == '^' && isSeparator(url[u])))) {
            ++p;
            ++u;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            u = ++starU;
        } else {
            return false;
        }
    }
    // At the URL's end, "^" stands for the end itself.
    bool endUsed = false;
    // Once the URL is used up only "*" and at most one "^" may remain: "ad^" matches a URL ending
    // in "ad", "ad^^" does not.
    for (; p < pattern.size(); ++p) {
        if (pattern[p] == '^' && !endUsed)
            endUsed = true;
        else if (pattern[p] != '*')
            return false;
    }
    return true;
}

} // namespace

std::optional<NetworkRule> parseNetworkRule(std::string_view line)
{
    // Trailing "\r" from CRLF files and spaces would otherwise become part of the pattern or the
    // last option.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    if (line.empty() || line.front() == '!' || line.front() == '[')
        return std::nullopt;
    NetworkRule rule;
    if (line.rfind("@@", 0) == 0) {
        rule.exception = true;
        line.remove_prefix(2);
    }
    // Options are read before the pattern: rule.exception, set just above, decides which types
    // applyOptions keeps, and matchCase, set there, decides below whether the pattern is lowered.
    const auto dollar = optionsStart(line);
    if (dollar != std::string_view::npos && !applyOptions(rule, line.substr(dollar + 1)))
        return std::nullopt;
    std::string_view pattern = line.substr(0, dollar);
    // Regular expressions are left out.
    if (pattern.size() >= 2 && pattern.front() == '/' && pattern.back() == '/')
        return std::nullopt;
    // "||" is tested before "|" because it starts with it.
    if (pattern.rfind("||", 0) == 0) {
        rule.hostAnchor = true;
        pattern.remove_prefix(2);
    } else if (!pattern.empty() && pattern.front() == '|') {
        rule.startAnchor = true;
        pattern.remove_prefix(1);
    }
    if (!pattern.empty() && pattern.back() == '|') {
        rule.endAnchor = true;
        pattern.remove_suffix(1);
    }
    // Stars on an unanchored side add nothing to a search anywhere in the URL, so "*ad*" becomes
    // "ad"; an anchored side keeps them.
    while (!rule.hostAnchor && !rule.startAnchor && !pattern.empty() && pattern.front() == '*')
        pattern.remove_prefix(1);
    while (!rule.endAnchor && !pattern.empty() && pattern.back() == '*')
        pattern.remove_suffix(1);
    // A rule that matches every URL must at least be limited to some pages.
    if (pattern.empty() && rule.pageDomains.empty())
        return std::nullopt;
    // Page domains were lowered when parsed; the pattern is lowered only for rules matched against
    // the lowered URL.
    rule.pattern = rule.matchCase ? std::string(pattern) : lowerAscii(pattern);
    return rule;
}

HostSpan hostSpan(std::string_view url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::size_t begin = scheme + 3;
    const auto authorityEnd = std::min(url.find_first_of("/?#", begin), url.size());
    const auto at = url.substr(0, authorityEnd).rfind('@');
    if (at != std::string_view::npos && at >= begin)
        begin = at + 1;
    std::size_t end = authorityEnd;
    if (begin < end && url[begin] == '[') {
        end = std::min(url.find(']', begin), authorityEnd);
        // Without a closing "]" the host runs to the authority's end.
        end = end == authorityEnd ? end : end + 1;
    } else {
        end = std::min(url.find(':', begin), authorityEnd);
    }
    return {begin, end};
}

bool isUnderDomain(std::string_view host, std::string_view domain)
{
    // "a.example.com" is under "example.com" but "badexample.com" is not, because the character
    // before the match must be a dot.
    if (host.size() < domain.size() || host.substr(host.size() - domain.size()) != domain)
        return false;
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

std::string patternRegExp(const NetworkRule& rule)
{
    // The characters isSeparator() takes, spelled out for both engines.
    constexpr std::string_view separator
        = "(?:[\\x00-\\x24\\x26-\\x2c\\x2f\\x3a-\\x40\\x5b-\\x5e\\x60\\x7b-\\x7f]|$)";
    std::string text;
    // For "||" the expression accepts any scheme, optional user info and any run of leading labels
    // ending in a dot, the same label starts patternMatches tries.
    if (rule.hostAnchor)
        text = "^[a-z][a-z0-9+.-]*://(?:[^/?#@]*@)?(?:[^/?#:@]*\\.)?";
    else if (rule.startAnchor)
        text = "^";
    for (char c : rule.pattern) {
        if (c == '*')
            text += ".*";
        else if (c == '^')
            text += separator;
        else if (std::string_view("\\.+?$()[]{}|").find(c) != std::string_view::npos)
            text += std::string("\\") + c;
        else
            text += c;
    }
    if (rule.endAnchor)
        text += '$';
    return text;
}

std::string patternNeedle(const NetworkRule& rule)
{
    // Splits the pattern at "*" and "^" and keeps the first longest piece: "ad*banner^x" gives
    // "banner", and a pattern of only wildcards gives an empty needle.
    std::string_view longest;
    std::string_view rest(rule.pattern);
    while (!rest.empty()) {
        const auto end = std::min(rest.find_first_of("*^"), rest.size());
        if (end > longest.size())
            longest = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return std::string(longest);
}

bool patternMatches(
    const NetworkRule& rule, std::string_view url, std::string_view lowered, HostSpan host)
{
    // Host offsets from hostSpan are used on either text, so the URL and its lowered copy must
    // line up character for character.
    const std::string_view text = rule.matchCase ? url : lowered;
    if (rule.startAnchor)
        return globMatches(rule.pattern, text, 0, rule.endAnchor);
    if (rule.hostAnchor) {
        // For "||a.com^" on host "ads.a.com" the glob is tried at "ads", "a.com" and "com", each
        // label start; the pattern may run on past the host into the path.
        for (std::size_t at = host.begin; at < host.end; ++at) {
            if ((at == host.begin || text[at - 1] == '.')
                && globMatches(rule.pattern, text, at, rule.endAnchor))
                return true;
        }
        return false;
    }
    if (!rule.endAnchor && rule.pattern.find_first_of("*^") == std::string::npos)
        return text.find(rule.pattern) != std::string_view::npos;
    // Every start is tried in turn; an empty URL tries none and matches nothing.
    for (std::size_t at = 0; at < text.size(); ++at)
        if (globMatches(rule.pattern, text, at, rule.endAnchor))
            return true;
    return false;
}

} // namespace lumivane
