#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

/// What a request loads, as far as a filter rule can tell kinds apart.
enum RequestType : std::uint32_t {
    requestDocument = 1u << 0, ///< a page; only exceptions name it
    requestSubdocument = 1u << 1,
    requestStylesheet = 1u << 2,
    requestScript = 1u << 3,
    requestImage = 1u << 4,
    requestFont = 1u << 5,
    requestObject = 1u << 6,
    requestMedia = 1u << 7,
    requestXmlHttpRequest = 1u << 8,
    requestPing = 1u << 9,
    requestWebSocket = 1u << 10,
    requestOther = 1u << 11,
    /// Not requests: documents the list's generic hiding rules, or all its
    /// hiding rules, spare; only exceptions name them.
    requestGenericHide = 1u << 12,
    requestElementHide = 1u << 13,
};

constexpr std::uint32_t requestAnyButDocument = (1u << 12) - 1 - requestDocument;
constexpr std::uint32_t requestHiding = requestGenericHide | requestElementHide;

enum class Party { any, first, third };

/// One network rule of a filter list: a URL pattern with "*" (anything) and
/// "^" (a separator or the end), anchored at a host ("||"), the start or the
/// end ("|"), and the conditions of its options.
struct NetworkRule {
    std::string pattern; ///< lower case unless matchCase
    bool exception = false; ///< "@@": lets a request through
    bool hostAnchor = false;
    bool startAnchor = false;
    bool endAnchor = false;
    bool matchCase = false;
    bool important = false; ///< blocks even where an exception matches
    Party party = Party::any;
    std::uint32_t types = requestAnyButDocument;
    std::vector<std::string> pageDomains; ///< the page is under one of these (none: any)
    std::vector<std::string> notPageDomains; ///< and under none of these
    bool badfilter = false; ///< disables the same rule without this option

    bool operator==(const NetworkRule&) const = default;
};

/// The rule a line states, or nothing for a line that is no network rule or
/// one whose options cannot be honoured here (pop-ups, redirects, regular
/// expressions...): such a rule is left out rather than half applied.
std::optional<NetworkRule> parseNetworkRule(std::string_view line);

/// Where the host of an absolute URL starts and ends; both 0 without one.
struct HostSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};
HostSpan hostSpan(std::string_view url);

/// Whether `host` is `domain` or one of its subdomains.
bool isUnderDomain(std::string_view host, std::string_view domain);

/// The rule's pattern as an ECMAScript regular expression that matches the
/// same URLs (in lower case unless matchCase), for matching in a page.
std::string patternRegExp(const NetworkRule& rule);

/// The longest literal part of the rule's pattern: text every URL it
/// matches holds (in lower case unless matchCase).
std::string patternNeedle(const NetworkRule& rule);

/// Whether the rule's pattern matches `url`; `lowered` is the URL in lower
/// case, which all but match-case rules are matched against.
bool patternMatches(
    const NetworkRule& rule, std::string_view url, std::string_view lowered, HostSpan host);

} // namespace lumivane
