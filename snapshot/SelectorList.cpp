/*
 * Splits CSS selector lists at top-level commas by scanning characters while tracking a bracket
 * depth and an open quote. Selector files are read line by line through the same splitter.
 */
#include "snapshot/SelectorList.h"

#include "platform/SplitByCharacter.h"

namespace lumivane {

namespace {

void addTrimmed(std::vector<std::string>& selectors, const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return;
    // Spaces, tabs and carriage returns are trimmed, so " a \r" gives "a", and a blank segment
    // adds nothing.
    selectors.push_back(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

} // namespace

std::vector<std::string> splitSelectorList(const std::string& list)
{
    std::vector<std::string> selectors;
    std::string current;
    // Parentheses and square brackets share one depth; a closer at depth zero is kept as plain
    // text.
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if (quote) {
            // Inside quotes a backslash and the next character are copied as a pair, so an escaped
            // quote does not end the string.
            if (c == '\\' && i + 1 < list.size()) {
                current += c;
                current += list[++i];
                continue;
            }
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            addTrimmed(selectors, current);
            current.clear();
            continue;
        }
        current += c;
    }
    addTrimmed(selectors, current);
    return selectors;
}

std::vector<std::string> readSelectorFile(const std::string& text)
{
    std::vector<std::string> selectors;
    for (const std::string& line : splitByCharacter(text, '\n')) {
        // Only a "!" in the first column marks a comment; a line of blanks yields nothing from the
        // splitter.
        if (line.empty() || line.front() == '!')
            continue;
        for (std::string& selector : splitSelectorList(line))
            selectors.push_back(std::move(selector));
    }
    return selectors;
}

} // namespace lumivane
