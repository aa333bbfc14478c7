#include "snapshot/AdFilter.h"

#include "platform/SplitByCharacter.h"

namespace lumivane {

namespace {

void addLine(AdFilter& filter, std::string_view line)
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
    if (first == std::string_view::npos || line[first] == '!' || line[first] == '[')
        return;
    if (auto rule = parseNetworkRule(line))
        filter.network.add(std::move(*rule));
    else
        ++filter.skippedRules;
}

} // namespace

AdFilter compileFilterLists(const std::vector<std::string>& texts)
{
    AdFilter filter;
    for (const std::string& text : texts) {
        std::string_view rest(text);
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            addLine(filter, rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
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
