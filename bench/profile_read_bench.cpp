#include "brand/BrandProfile.h"
#include "brand/ProfileFile.h"
#include "brand/ProfileText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A profile plaintext of about the given size: the real tags first, then long filler lines.
std::string writeProfile(std::size_t bytes)
{
    const auto path = (std::filesystem::temp_directory_path()
        / ("lumivane-profile-bench-" + std::to_string(bytes) + ".sim"))
                          .string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<%%ApplicationName%%>Bench<%%/ApplicationName%%>\r\n";
    const std::string filler(200, 'x');
    for (std::size_t written = 0; written < bytes; written += filler.size() + 2)
        out << filler << "\r\n";
    return path;
}

// Reading the plaintext and its record must grow linearly with the size.
void profileRead(benchmark::State& state)
{
    const auto path = writeProfile(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        const auto lines = lumivane::loadPlaintextLines(path);
        benchmark::DoNotOptimize(lumivane::readBrandProfileText(lumivane::joinProfileLines(lines)));
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (state.range(0) << 20));
}

} // namespace

BENCHMARK(profileRead)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
