// The cost of --block-ads outside the page: compiling EasyList and EasyPrivacy
// once per run, and matching one request. The lists are read where the
// program reads them (XDG_DATA_DIRS may point elsewhere).
#include "snapshot/AdFilter.h"
#include "snapshot/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// For each list name, takes the first of blockAdsFolders that holds the file and reads it whole. A
// list found in no folder is left out, so the result can be shorter than the list of names.
std::vector<std::string> readLists()
{
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::vector<std::string> texts;
    for (const std::string& name : lumivane::blockAdsListNames()) {
        for (const std::string& folder : lumivane::blockAdsFolders(dataDirs ? dataDirs : "")) {
            std::ifstream file(folder + "/" + name, std::ios::binary);
            if (!file)
                continue;
            std::ostringstream text;
            text << file.rdbuf();
            texts.push_back(text.str());
            break;
        }
    }
    return texts;
}

// Read once, on the first call, and shared by both benchmarks.
const std::vector<std::string>& lists()
{
    static const std::vector<std::string> texts = readLists();
    return texts;
}

void compileLists(benchmark::State& state)
{
    // Runs only when every list was found.
    if (lists().size() != lumivane::blockAdsListNames().size()) {
        state.SkipWithError("EasyList and EasyPrivacy were not found");
        return;
    }
    // The first compile of the process shows the memory the rules hold.
    static const std::int64_t grown = [] {
        // An unreadable resident size counts as 0.
        const auto before = lumivane::residentBytes(getpid()).value_or(0);
        // Held in a static so the compiled rules stay resident while the second reading is taken.
        // Because grown is a static, this lambda runs only once per process.
        static const lumivane::AdFilter kept = lumivane::compileFilterLists(lists());
        return lumivane::residentBytes(getpid()).value_or(0) - before;
    }();
    for (auto _ : state) {
        // Built on the heap and passed to DoNotOptimize so the compile cannot be optimised away.
        const auto filter
            = std::make_unique<lumivane::AdFilter>(lumivane::compileFilterLists(lists()));
        benchmark::DoNotOptimize(filter.get());
        // The counters are rewritten on every iteration. Each compile reads the same texts, so the
        // last iteration's counts stand for all of them.
        state.counters["network_rules"] = static_cast<double>(filter->network.ruleCount());
        state.counters["generic_selectors"]
            = static_cast<double>(filter->cosmetic.genericSelectors().size());
        std::size_t gated = 0;
        // Sums the selectors of all gates; the "gates" counter holds the number of gates itself.
        for (const auto& gate : filter->cosmetic.gatedSelectors())
            gated += gate.selectors.size();
        state.counters["gated_selectors"] = static_cast<double>(gated);
        state.counters["gates"] = static_cast<double>(filter->cosmetic.gatedSelectors().size());
        state.counters["hiding_exceptions"]
            = static_cast<double>(filter->cosmetic.exceptions().size());
        state.counters["generic_names"] = static_cast<double>(
            filter->cosmetic.genericClasses().size() + filter->cosmetic.genericIds().size());
        state.counters["skipped"] = static_cast<double>(filter->skippedRules);
    }
    // Bytes to MiB, dividing by 1 << 20 = 1048576. For example, 52428800 bytes shows as 50.
    state.counters["rss_MiB"] = static_cast<double>(grown) / (1 << 20);
}

// Requests of a news page: its own resources, ad and tracker requests, and
// ordinary third-party ones (fonts, libraries).
const char* const requests[][2] = {
    {"https://www.news.example/assets/app.3f2a1c.js", "script"},
    {"https://www.news.example/images/story/2026/12/lead-photo-1200x675.jpg", "image"},
    {"https://securepubads.g.doubleclick.net/tag/js/gpt.js", "script"},
    {"https://www.google-analytics.com/analytics.js", "script"},
    {"https://fonts.gstatic.com/s/roboto/v30/KFOmCnqEu92Fr1Mu4mxK.woff2", "font"},
    {"https://cdn.jsdelivr.net/npm/jquery@3.7.1/dist/jquery.min.js", "script"},
    {"https://pixel.tracker.example/collect?v=1&tid=UA-1&cid=555&t=pageview", "image"},
    {"https://ads.adnetwork.example/serve/banner/300x250?slot=top&cb=12345", "subdocument"},
    {"https://www.news.example/api/comments?story=1&page=2", "xhr"},
    {"https://static.news.example/css/main.css", "stylesheet"},
};

lumivane::RequestType typeOf(const std::string& name)
{
    if (name == "script")
        return lumivane::requestScript;
    if (name == "image")
        return lumivane::requestImage;
    if (name == "font")
        return lumivane::requestFont;
    if (name == "subdocument")
        return lumivane::requestSubdocument;
    if (name == "stylesheet")
        return lumivane::requestStylesheet;
    // Any other name, "xhr" included, is treated as an XMLHttpRequest.
    return lumivane::requestXmlHttpRequest;
}

void matchRequest(benchmark::State& state)
{
    if (lists().size() != lumivane::blockAdsListNames().size()) {
        state.SkipWithError("EasyList and EasyPrivacy were not found");
        return;
    }
    // Compiled once, outside the timed loop, so only matching is measured.
    const lumivane::AdFilter filter = lumivane::compileFilterLists(lists());
    std::size_t blocked = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports how many of the ten requests one pass
        // blocked.
        blocked = 0;
        for (const auto& request : requests)
            blocked += filter.network.blocks(
                {request[0], "https://www.news.example/story/1", typeOf(request[1])});
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["blocked_of_10"] = static_cast<double>(blocked);
    // Items are iterations times the ten requests, so the reported rate is per request.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * std::size(requests));
}

} // namespace

BENCHMARK(compileLists)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(matchRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
