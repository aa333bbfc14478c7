/*
 * Reads element hiding lines and merges every rule for the same selector into one entry. finish()
 * then sorts each entry into one table. Single class and id names go to page buckets, and other
 * generic selectors are gated by an attribute where possible or kept as they are. Selectors
 * excepted on some domains go to one table, and selectors scoped to domains are indexed by domain.
 * All add() calls must come before finish(), and the query methods read only what finish() built.
 * selectorsFor() walks a host's suffixes through the domain index, and pageTable() hashes the
 * generic names into fixed buckets.
 */
#include "snapshot/CosmeticFilter.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace lumivane {

namespace {

// Operators of other blockers' extended syntax, which no style sheet can state.
constexpr std::array<std::string_view, 17> extendedOperators {{
    ":-abp-",
    ":has-text(",
    ":xpath(",
    ":style(",
    ":remove(",
    ":upward(",
    ":matches-css",
    ":min-text-length(",
    ":watch-attr(",
    ":others(",
    ":matches-path(",
    ":matches-attr(",
    ":matches-prop(",
    ":remove-attr(",
    ":remove-class(",
    ":contains(",
    ":if(",
}};

// A selector is applied only when it can stand in a style sheet rule as written. Braces would end
// the rule early, control characters are refused, and the extended operators have no CSS meaning.
bool isAppliedSelector(std::string_view selector)
{
    if (selector.empty() || selector.front() == '+' || selector.front() == '^')
        return false;
    if (selector.find_first_of("{}") != std::string_view::npos)
        return false;
    if (std::any_of(selector.begin(), selector.end(),
            [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return false;
    return std::none_of(extendedOperators.begin(), extendedOperators.end(),
        [selector](std::string_view op) { return selector.find(op) != std::string_view::npos; });
}

// Visits the host and then every suffix after each dot. For "ads.a.com" it visits "ads.a.com",
// then "a.com", then "com".
template <typename Visit> void forEachSuffix(std::string_view host, Visit visit)
{
    while (!host.empty()) {
        visit(host);
        const auto dot = host.find('.');
        host = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    }
}

// Sets in `gate` what the markup of an element that the attribute condition
// `condition` (from after the name to "]") matches must hold, in lower case,
// once its attributes are written one a line as ` name="value"`: a superset
// of the matches is enough; and the head of the value where it is known.
void setNeedle(GatedSelectors& gate, std::string_view condition)
{
    // The default needle only proves the attribute is present. The lines below narrow it when the
    // value is a quoted literal after "=" or after a one-character operator.
    gate.needle = "\n " + gate.attribute + "=\"";
    const auto equals = condition.find('=');
    // `condition` starts right after the name. An '=' any later than the second character means
    // the condition is not of the form "op=value", so only presence is required.
    if (equals == std::string_view::npos || equals > 1)
        return;
    const char op = equals == 1 ? condition[0] : '=';
    std::string_view value = condition.substr(equals + 1);
    if (value.empty() || (value.front() != '"' && value.front() != '\''))
        return;
    const auto close = value.find(value.front(), 1);
    if (close == std::string_view::npos)
        return;
    value = value.substr(1, close - 1);
    // Written escaped in markup, or not one byte a character.
    if (value.empty() || std::any_of(value.begin(), value.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"'
                || c == '\\';
        }))
        return;
    const std::string lowered = lowerAscii(value);
    // For [n="ab"] the needle is `\n n="ab"\n`, the whole line. For ^= and |= it is `\n n="ab`,
    // the start of the value. For $= it is `ab"\n`, the end of the value. For *= and ~= it is only
    // `ab`. A value head is kept only for the kinds that fix the start of the value, and only when
    // the value has at least gateHeadLength characters.
    switch (op) {
    case '=':
    case '^':
    case '|':
        if (lowered.size() >= gateHeadLength)
            gate.valueHead = lowered.substr(0, gateHeadLength);
        gate.needle += op == '=' ? lowered + "\"\n" : lowered;
        return;
    case '$':
        gate.needle = lowered + "\"\n";
        return;
    default:
        gate.needle = lowered;
        return;
    }
}

// Calls visit(position, character) for the characters of `text` outside
// brackets, parentheses and quotes.
template <typename Visit> void forEachTopLevel(std::string_view text, Visit visit)
{
    // `depth` counts nested brackets and parentheses, so only the opening bracket at depth 0 is
    // reported. A backslash skips the next character both inside and outside quotes, so an escaped
    // quote or bracket changes nothing. Stray closers are clamped at 0.
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '\\') {
            ++i;
        } else if (c == '[' || c == '(') {
            if (depth++ == 0)
                visit(i, c);
        } else if (c == ']' || c == ')') {
            depth = std::max(depth - 1, 0);
        } else if (depth == 0) {
            visit(i, c);
        }
    }
}

} // namespace

GatedSelectors selectorGate(std::string_view selector)
{
    // `last` ends up just after the last top-level combinator. For `div > a[href^="x"]` the
    // compound examined is `a[href^="x"]`. A top-level comma makes the selector a list, and a list
    // gets no gate.
    std::size_t last = 0;
    bool list = false;
    forEachTopLevel(selector, [&](std::size_t at, char c) {
        if (c == ' ' || c == '>' || c == '+' || c == '~')
            last = at + 1;
        list = list || c == ',';
    });
    GatedSelectors gate;
    if (list)
        return gate;
    const std::string_view compound = selector.substr(last);
    bool narrowed = false;
    std::size_t bracket = std::string_view::npos;
    forEachTopLevel(compound, [&](std::size_t at, char c) {
        if (c == '.' || c == '#')
            narrowed = true;
        else if (c == '[' && bracket == std::string_view::npos)
            bracket = at;
    });
    // A class or id already makes the selector cheap to look up. A compound with no attribute
    // condition has nothing to gate on.
    if (narrowed || bracket == std::string_view::npos)
        return gate;
    const std::string_view inside = compound.substr(bracket + 1);
    // Names with a namespace or an escape are not written so in markup.
    const auto nameEnd = inside.find_first_of("=^$*~|]\\ ");
    // The name must be non-empty and end at an operator or at "]". A lone '|' is a namespace
    // separator, and only "|=" counts as an operator.
    if (nameEnd == std::string_view::npos || nameEnd == 0 || inside[nameEnd] == '\\'
        || inside[nameEnd] == ' ' || (inside[nameEnd] == '|' && inside.substr(nameEnd, 2) != "|="))
        return gate;
    gate.attribute = lowerAscii(inside.substr(0, nameEnd));
    setNeedle(gate, inside.substr(nameEnd));
    return gate;
}

CosmeticLine parseCosmeticRule(std::string_view line, CosmeticRule& rule)
{
    // Trailing CR and spaces are removed first, so lines with Windows line endings parse the same
    // way. A leading '!' marks a comment.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    if (line.empty() || line.front() == '!')
        return CosmeticLine::none;
    // The first '#' separates the domains from the marker, since domains hold no '#'. For
    // "a.com,~b.a.com##.ad", the domains are "a.com,~b.a.com" and the selector is ".ad". Both
    // point into `line`, which must outlive `rule`.
    const auto hash = line.find('#');
    if (hash == std::string_view::npos)
        return CosmeticLine::none;
    const std::string_view marker = line.substr(hash);
    for (std::string_view other : {"#?#", "#$#", "#%#", "#@?#", "#@$#", "#@%#"})
        if (marker.rfind(other, 0) == 0)
            return CosmeticLine::unsupported;
    std::size_t length = 0;
    if (marker.rfind("##", 0) == 0)
        length = 2;
    else if (marker.rfind("#@#", 0) == 0)
        length = 3;
    else
        return CosmeticLine::none;
    rule.domains = line.substr(0, hash);
    rule.selector = line.substr(hash + length);
    rule.exception = length == 3;
    return isAppliedSelector(rule.selector) ? CosmeticLine::rule : CosmeticLine::unsupported;
}

void CosmeticFilter::add(const CosmeticRule& rule)
{
    const std::string selector(rule.selector);
    // m_bySelector maps each selector to its index in m_entries. A repeated selector therefore
    // updates the existing entry instead of adding a new one.
    auto [found, added] = m_bySelector.try_emplace(selector, m_entries.size());
    if (added)
        m_entries.push_back(Entry {selector, false, false, {}, {}});
    Entry& entry = m_entries[found->second];
    if (rule.domains.empty()) {
        (rule.exception ? entry.excepted : entry.everywhere) = true;
        return;
    }
    std::size_t start = 0;
    bool anyIncluded = false;
    // Splits on commas, with `<=` so that the last piece is read. For "a.com,~b.com" the first
    // piece ends at 5, and the second ends at size because a missing comma is clamped to size.
    // Then `start` passes size and the loop ends.
    while (start <= rule.domains.size()) {
        const auto comma = std::min(rule.domains.find(',', start), rule.domains.size());
        std::string domain = lowerAscii(rule.domains.substr(start, comma - start));
        start = comma + 1;
        const bool negated = !domain.empty() && domain.front() == '~';
        if (negated)
            domain.erase(0, 1);
        // "site.*" (any top-level domain) is not followed.
        if (domain.empty() || domain.back() == '*')
            continue;
        // An exception records only the domains it names, as places where the selector must not
        // apply. A negated domain in an exception is ignored.
        if (rule.exception) {
            if (!negated)
                entry.notDomains.push_back(domain);
        } else if (negated) {
            entry.notDomains.push_back(domain);
        } else {
            entry.domains.push_back(domain);
            anyIncluded = true;
        }
    }
    // "~a.com##x" hides x everywhere but on a.com.
    if (!rule.exception && !anyIncluded && !entry.notDomains.empty())
        entry.everywhere = true;
}

void CosmeticFilter::addGeneric(const std::string& selector)
{
    // "Simple" means one class or id: '.' or '#', then a first character that is not a digit, then
    // only letters, digits, '_' and '-'. ".ad-box" is simple, while ".a.b" and "#a b" are not.
    const bool simple = selector.size() > 1 && (selector[0] == '.' || selector[0] == '#')
        && !std::isdigit(static_cast<unsigned char>(selector[1]))
        && selector.find_first_not_of(
               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-", 1)
            == std::string::npos;
    if (!simple) {
        GatedSelectors gate = selectorGate(selector);
        if (gate.attribute.empty()) {
            m_generic.push_back(selector);
            return;
        }
        // Gates with the same needle are shared, so a page checks each needle once for all of its
        // selectors.
        const auto same = std::find_if(m_gated.begin(), m_gated.end(),
            [&gate](const auto& other) { return other.needle == gate.needle; });
        if (same != m_gated.end()) {
            same->selectors.push_back(selector);
        } else {
            gate.selectors.push_back(selector);
            m_gated.push_back(std::move(gate));
        }
    } else
        (selector[0] == '.' ? m_genericClasses : m_genericIds).push_back(selector.substr(1));
}

void CosmeticFilter::finish()
{
    for (const Entry& entry : m_entries) {
        // A selector with any domain-less exception is dropped completely. So is an entry with
        // neither a rule for everywhere nor a positive domain, such as one left only by exceptions
        // for domains.
        if (entry.excepted || (!entry.everywhere && entry.domains.empty()))
            continue;
        if (entry.everywhere && entry.notDomains.empty()) {
            addGeneric(entry.selector);
            continue;
        }
        // When an entry applies everywhere, any positive domains it also has are never looked at.
        if (entry.everywhere) {
            m_exceptOn.push_back({entry.selector, entry.notDomains});
            continue;
        }
        // Each scoped selector gets an id, its position in m_scoped. Every named domain lists the
        // id under `add`, and every excluded domain lists it under `remove`.
        const auto id = static_cast<std::uint32_t>(m_scoped.size());
        m_scoped.push_back(entry.selector);
        for (const std::string& domain : entry.domains)
            m_byDomain[domain].add.push_back(id);
        for (const std::string& domain : entry.notDomains)
            m_byDomain[domain].remove.push_back(id);
    }
}

std::vector<std::string> CosmeticFilter::selectorsFor(std::string_view host) const
{
    // A removal from any suffix beats an addition from any other suffix. For "a.com,~b.a.com##x"
    // on "c.b.a.com", b.a.com removes x and a.com adds it, so x is left out. The sets also remove
    // duplicates and return the ids in ascending order, which is the order the selectors were
    // added.
    std::set<std::uint32_t> named;
    std::set<std::uint32_t> removed;
    forEachSuffix(host, [&](std::string_view suffix) {
        const auto found = m_byDomain.find(std::string(suffix));
        if (found == m_byDomain.end())
            return;
        named.insert(found->second.add.begin(), found->second.add.end());
        removed.insert(found->second.remove.begin(), found->second.remove.end());
    });
    std::vector<std::string> selectors;
    for (std::uint32_t id : named)
        if (!removed.count(id))
            selectors.push_back(m_scoped[id]);
    return selectors;
}

std::uint32_t nameBucket(std::string_view name, std::uint32_t bucketCount)
{
    // This is 32-bit FNV-1a, and unsigned arithmetic wraps modulo 2^32. The mask equals a modulo
    // only when bucketCount is a power of two, as nameBucketCount (4096) is.
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash & (bucketCount - 1);
}

CosmeticPageTable CosmeticFilter::pageTable() const
{
    CosmeticPageTable table;
    std::vector<std::string> buckets(nameBucketCount);
    const auto addNames = [&buckets](const std::vector<std::string>& names, char sigil) {
        for (const std::string& name : names) {
            // The sigil is part of the hashed token, so ".x" and "#x" are different names. A
            // bucket builds up as " .x #y ", so every name sits between spaces and a page can
            // search for " name ".
            const std::string token = sigil + name;
            std::string& bucket = buckets[nameBucket(token, nameBucketCount)];
            bucket += (bucket.empty() ? " " : "") + token + " ";
        }
    };
    addNames(m_genericClasses, '.');
    addNames(m_genericIds, '#');
    for (const std::string& bucket : buckets) {
        table.nameOffsets.push_back(static_cast<std::uint32_t>(table.names.size()));
        table.names += bucket;
    }
    // The final offset closes the last bucket, giving nameBucketCount + 1 offsets. An empty bucket
    // has two equal offsets.
    table.nameOffsets.push_back(static_cast<std::uint32_t>(table.names.size()));
    return table;
}

} // namespace lumivane
