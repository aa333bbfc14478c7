/*
 * Indexes network blocking and exception rules and decides whether a request is blocked. finish()
 * counts every whole word across all rules. It then files each rule under the host it anchors to,
 * under its rarest whole word, or in an unindexed list, with separate indexes for blocking rules
 * and exceptions. blocks() lowers the URLs and decides third-party status by comparing approximate
 * sites. It then collects candidates through host suffixes and URL words, and checks type, party,
 * page domains and pattern. An important blocking rule always wins. Otherwise an exception that
 * matches the request, or the page as a document, lets the request through.
 */
#include "snapshot/NetworkFilter.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace lumivane {

namespace {

bool isWordChar(char c)
{
    // Only lower-case letters are word characters, because patterns and URLs are lowered before
    // their words are taken.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '%';
}

// Calls `word(begin, end)` for each run of word characters in `text`.
template <typename Word> void forEachWord(std::string_view text, const Word& word)
{
    for (std::size_t i = 0; i < text.size();) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isWordChar(text[end]))
            ++end;
        word(i, end);
        i = end;
    }
}

std::uint64_t wordHash(std::string_view word)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : word) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The words of a pattern that a matching URL must hold whole: none may touch
// a "*" or an open end, where the URL's word could be longer.
std::vector<std::string> wholeWords(const NetworkRule& rule)
{
    const std::string pattern = lowerAscii(rule.pattern);
    std::vector<std::string> words;
    forEachWord(pattern, [&](std::size_t begin, std::size_t end) {
        // In the unanchored pattern "/banner*ad", "banner" is not whole because a '*' follows it.
        // "ad" is whole only if the pattern is anchored at the end.
        const bool leftClosed
            = begin == 0 ? rule.hostAnchor || rule.startAnchor : pattern[begin - 1] != '*';
        const bool rightClosed = end == pattern.size() ? rule.endAnchor : pattern[end] != '*';
        if (leftClosed && rightClosed)
            words.push_back(pattern.substr(begin, end - begin));
    });
    return words;
}

// The whole host a "||host^" or "||host/" rule names, or empty.
std::string anchoredHost(const NetworkRule& rule)
{
    if (!rule.hostAnchor || rule.matchCase)
        return {};
    // "||ads.example.com^" and "||ads.example.com/x" both give "ads.example.com". "||ads.example"
    // gives a host only when the pattern is anchored at its end.
    const auto end = rule.pattern.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-_");
    const bool closed = end == std::string::npos
        ? rule.endAnchor
        : rule.pattern[end] == '^' || rule.pattern[end] == '/';
    std::string host = rule.pattern.substr(0, end);
    if (!closed || host.empty() || host.front() == '.' || host.back() == '.')
        return {};
    return host;
}

bool isAddress(std::string_view host)
{
    // A ':' marks an IPv6 address, and digits and dots alone mark an IPv4 address. Addresses are
    // compared whole.
    return host.find(':') != std::string_view::npos
        || host.find_first_not_of("0123456789.") == std::string_view::npos;
}

// The registrable part of a host, near enough without the public suffix
// list: two labels, or three under a country's generic second level such as
// "co.uk".
std::string_view siteOf(std::string_view host)
{
    static const std::string_view genericSeconds[]
        = {"ac", "co", "com", "edu", "go", "gov", "ne", "net", "or", "org"};
    if (isAddress(host))
        return host;
    const auto last = host.rfind('.');
    if (last == std::string_view::npos || last == 0)
        return host;
    const auto second = host.rfind('.', last - 1);
    if (second == std::string_view::npos)
        return host;
    const std::string_view secondLabel = host.substr(second + 1, last - second - 1);
    const bool countrySecond = host.size() - last - 1 == 2
        && std::find(std::begin(genericSeconds), std::end(genericSeconds), secondLabel)
            != std::end(genericSeconds);
    if (!countrySecond || second == 0)
        return host.substr(second + 1);
    const auto third = host.rfind('.', second - 1);
    return third == std::string_view::npos ? host : host.substr(third + 1);
}

bool underAny(std::string_view host, const std::vector<std::string>& domains)
{
    return std::any_of(domains.begin(), domains.end(),
        [host](const std::string& domain) { return isUnderDomain(host, domain); });
}

} // namespace

struct NetworkFilter::Query {
    std::string_view url;
    std::string lowered;
    HostSpan host;
    std::string pageHost;
    bool thirdParty = false;
    RequestType type = requestOther;

    std::string_view requestHost() const
    {
        return std::string_view(lowered).substr(host.begin, host.end - host.begin);
    }
};

void NetworkFilter::add(NetworkRule rule)
{
    m_rules.push_back(std::move(rule));
}

void NetworkFilter::finish()
{
    std::unordered_map<std::uint64_t, std::uint32_t> wordCounts;
    for (const NetworkRule& rule : m_rules)
        for (const std::string& word : wholeWords(rule))
            ++wordCounts[wordHash(word)];
    // Word counts must cover every rule before any rule is filed, since the rarest word is chosen
    // against all rules.
    for (std::uint32_t id = 0; id < m_rules.size(); ++id)
        addToIndex(id, m_rules[id].exception ? m_exceptions : m_blocking, wordCounts);
}

void NetworkFilter::addToIndex(std::uint32_t id, Index& index,
    const std::unordered_map<std::uint64_t, std::uint32_t>& wordCounts)
{
    const NetworkRule& rule = m_rules[id];
    // A host rule is found by an exact lookup of the request host's suffixes, so it needs no word.
    if (const std::string host = anchoredHost(rule); !host.empty()) {
        index.byHost[host].push_back(id);
        return;
    }
    std::uint64_t best = 0;
    std::uint32_t bestCount = std::numeric_limits<std::uint32_t>::max();
    std::size_t bestLength = 0;
    for (const std::string& word : wholeWords(rule)) {
        const std::uint64_t hash = wordHash(word);
        const std::uint32_t count = wordCounts.at(hash);
        // The rarest word keeps each bucket short, and a tie goes to the longer word. A rule with
        // no whole word has bestLength 0 and is tried for every request. Candidates found by hash
        // are always checked again through applies().
        if (count < bestCount || (count == bestCount && word.size() > bestLength)) {
            best = hash;
            bestCount = count;
            bestLength = word.size();
        }
    }
    if (bestLength == 0)
        index.unindexed.push_back(id);
    else
        index.byWord[best].push_back(id);
}

bool NetworkFilter::applies(const NetworkRule& rule, const Query& query) const
{
    if (!(rule.types & query.type))
        return false;
    if ((rule.party == Party::third && !query.thirdParty)
        || (rule.party == Party::first && query.thirdParty))
        return false;
    if (!rule.pageDomains.empty() && !underAny(query.pageHost, rule.pageDomains))
        return false;
    if (underAny(query.pageHost, rule.notPageDomains))
        return false;
    return patternMatches(rule, query.url, query.lowered, query.host);
}

NetworkFilter::Match NetworkFilter::find(const Index& index, const Query& query) const
{
    Match match;
    const auto consider = [&](const std::vector<std::uint32_t>& ids) {
        for (std::uint32_t id : ids) {
            const NetworkRule& rule = m_rules[id];
            // After an important match nothing more is checked. After any other match only
            // important rules are still evaluated, since they can only raise the result to
            // important.
            if ((match.important || (match.any && !rule.important)) || !applies(rule, query))
                continue;
            match.any = true;
            match.important = match.important || rule.important;
        }
    };
    std::string_view host = query.requestHost();
    // Walks the request host and its parent domains, so a rule filed under "example.com" also
    // covers "ads.example.com".
    while (!host.empty()) {
        if (const auto found = index.byHost.find(std::string(host)); found != index.byHost.end())
            consider(found->second);
        const auto dot = host.find('.');
        host = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    }
    const std::string_view url = query.lowered;
    // A rule filed under a word is reached only when the URL holds that word as a whole run. Its
    // word was chosen so that every matching URL does.
    forEachWord(url, [&](std::size_t begin, std::size_t end) {
        const auto found = index.byWord.find(wordHash(url.substr(begin, end - begin)));
        if (found != index.byWord.end())
            consider(found->second);
    });
    consider(index.unindexed);
    return match;
}

bool NetworkFilter::blocks(const FilterRequest& request) const
{
    Query query;
    query.url = request.url;
    query.lowered = lowerAscii(request.url);
    query.host = hostSpan(query.lowered);
    const std::string pageUrl = lowerAscii(request.pageUrl);
    const HostSpan page = hostSpan(pageUrl);
    query.pageHost = pageUrl.substr(page.begin, page.end - page.begin);
    query.thirdParty = siteOf(query.requestHost()) != siteOf(query.pageHost);
    query.type = request.type;
    const Match blocking = find(m_blocking, query);
    if (!blocking.any)
        return false;
    if (blocking.important)
        return true;
    if (find(m_exceptions, query).any)
        return false;
    // An exception for the page itself lets all of its requests through.
    Query pageQuery;
    pageQuery.url = request.pageUrl;
    pageQuery.lowered = pageUrl;
    pageQuery.host = page;
    pageQuery.pageHost = query.pageHost;
    pageQuery.type = requestDocument;
    return !find(m_exceptions, pageQuery).any;
}

} // namespace lumivane
