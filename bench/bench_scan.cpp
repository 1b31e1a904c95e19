// The folder scan over folders of 10, 1,000 and 100,000 files, most of them not profiles,
// against the floor: reading the same folder's names with readdir and nothing else.

#include "bench/BenchFixtures.h"
#include "library/FolderScan.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<bench::ScratchFolder> scratch;

// The folder of `count` files, made on first use and kept for the other benchmarks.
std::string scanFolderOf(std::size_t count)
{
    static std::map<std::size_t, std::string> made;
    auto &folder = made[count];
    if (folder.empty()) {
        if (!scratch)
            scratch = std::make_unique<bench::ScratchFolder>("bench-scan");
        const auto path = scratch->path() / std::to_string(count);
        bench::fillScanFolder(path, count);
        folder = path.string();
    }
    return folder;
}

void BM_ScanFolder(benchmark::State &state)
{
    const std::size_t count = std::size_t(state.range(0));
    const std::string folder = scanFolderOf(count);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto names = veltrix::scanFolder(folder);
        found = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["profiles"] = double(found);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
}
BENCHMARK(BM_ScanFolder)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Floor: every name of the folder into a vector, unmatched and unsorted.
void BM_FloorReaddir(benchmark::State &state)
{
    const std::size_t count = std::size_t(state.range(0));
    const std::string folder = scanFolderOf(count);
    for (auto _ : state) {
        std::vector<std::string> names;
        if (DIR *dir = ::opendir(folder.c_str())) {
            while (const dirent *entry = ::readdir(dir))
                names.emplace_back(entry->d_name);
            ::closedir(dir);
        }
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(count));
}
BENCHMARK(BM_FloorReaddir)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scratch.reset();
    return 0;
}
