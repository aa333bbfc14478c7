/*
 * Merges the user's Chromium flag text with the program's own flags into one space-separated
 * string. Plain flags match by the text before "=". The user's flags keep their order; ours are
 * appended, or replace the user's when overridesUser is set. The list switches merge item by item,
 * keyed by each item's text before "=", and each is written once where it first appeared.
 */
#include "platform/ChromiumFlags.h"

#include <algorithm>
#include <optional>

namespace lumivane {

namespace {

bool isListSwitch(std::string_view name)
{
    return name == "--enable-features" || name == "--disable-features"
        || name == "--blink-settings";
}

// Split as the engine splits the variable: at blanks outside double quotes.
std::vector<std::string> splitFlags(std::string_view text)
{
    std::vector<std::string> flags;
    std::string current;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
            if (!current.empty())
                flags.push_back(std::move(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty())
        flags.push_back(std::move(current));
    return flags;
}

std::string nameOf(const std::string& flag)
{
    return flag.substr(0, flag.find('='));
}

std::string valueOf(const std::string& flag)
{
    const auto equals = flag.find('=');
    if (equals == std::string::npos)
        return {};
    std::string value = flag.substr(equals + 1);
    // Only one pair of quotes around the whole value is removed, matching what flagText adds.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// The key of a list item: a feature's name, or a setting's name before "=".
std::string keyOf(const std::string& item)
{
    return item.substr(0, item.find('='));
}

std::vector<std::string> itemsOf(const std::string& value)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= value.size()) {
        const auto comma = std::min(value.find(',', start), value.size());
        // Empty items are skipped: "A,,B," gives A and B, and an empty value gives none.
        if (comma > start)
            items.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

void addItem(std::vector<std::string>& items, const std::string& item, bool replace)
{
    const auto same = std::find_if(items.begin(), items.end(),
        [&item](const std::string& existing) { return keyOf(existing) == keyOf(item); });
    if (same == items.end())
        items.push_back(item);
    else if (replace)
        *same = item;
}

std::string flagText(const std::string& name, const std::string& value)
{
    if (value.empty())
        return name;
    // A value with a blank is quoted so splitFlags keeps it whole: name --x with value "a b" gives
    // --x="a b".
    const bool blank = value.find_first_of(" \t") != std::string::npos;
    return name + "=" + (blank ? "\"" + value + "\"" : value);
}

std::string joined(const std::vector<std::string>& pieces, char separator)
{
    std::string text;
    for (const std::string& piece : pieces)
        text += (text.empty() ? "" : std::string(1, separator)) + piece;
    return text;
}

} // namespace

std::string mergeChromiumFlags(std::string_view userFlags, const std::vector<ChromiumFlag>& ours)
{
    // Each list switch keeps the place of its first appearance.
    std::vector<std::string> flags;
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    const auto listOf = [&](const std::string& name) -> std::vector<std::string>& {
        for (auto& [listName, items] : lists) {
            if (listName == name)
                return items;
        }
        // The bare switch name goes into flags as a placeholder at its first appearance, and the
        // final loop swaps in the merged list. Each returned reference is used before the next
        // listOf call, since emplace_back can move earlier lists.
        flags.push_back(name);
        return lists.emplace_back(name, std::vector<std::string> {}).second;
    };
    for (const std::string& flag : splitFlags(userFlags)) {
        if (!isListSwitch(nameOf(flag))) {
            flags.push_back(flag);
            continue;
        }
        auto& items = listOf(nameOf(flag));
        for (const std::string& item : itemsOf(valueOf(flag)))
            addItem(items, item, true);
    }
    for (const ChromiumFlag& flag : ours) {
        if (isListSwitch(flag.name)) {
            auto& items = listOf(flag.name);
            for (const std::string& item : itemsOf(flag.value))
                addItem(items, item, flag.overridesUser);
            continue;
        }
        // Only plain flags reach this search, and placeholders hold list switch names, so a
        // placeholder never matches.
        const auto same = std::find_if(flags.begin(), flags.end(),
            [&flag](const std::string& existing) { return nameOf(existing) == flag.name; });
        if (same == flags.end())
            flags.push_back(flagText(flag.name, flag.value));
        else if (flag.overridesUser)
            *same = flagText(flag.name, flag.value);
    }
    // Traced: the user's "--enable-features=A,B=1 --foo" with our --enable-features "B=2,C",
    // without overridesUser, gives "--enable-features=A,B=1,C --foo".
    for (std::string& flag : flags) {
        for (const auto& [name, items] : lists) {
            if (flag == name)
                flag = name + "=" + joined(items, ',');
        }
    }
    return joined(flags, ' ');
}

} // namespace lumivane
