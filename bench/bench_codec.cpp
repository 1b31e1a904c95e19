// The profile codec against the floor: reading and writing the same 161 bytes with plain
// pread/pwrite on an open descriptor, and with open/close around each, as the codec does. A
// write counts once it is on the disk, for the codec as for the floor: both flush it.

#include "profile/ProfileFile.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string fixture()
{
    static const std::string path = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/veltrix-bench-" +
                        std::to_string(::getpid()) + ".sav";
        std::ofstream out(p, std::ios::binary);
        for (int i = 0; i < 161; ++i)
            out.put(char(i * 31));
        return p;
    }();
    return path;
}

void BM_ReadProfile(benchmark::State &state)
{
    veltrix::PlayerProfile p;
    for (auto _ : state) {
        veltrix::ReadProfile(fixture(), p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ReadProfile);

void BM_WriteProfile(benchmark::State &state)
{
    veltrix::PlayerProfile p;
    veltrix::ReadProfile(fixture(), p);
    for (auto _ : state)
        veltrix::WriteProfile(fixture(), p);
}
BENCHMARK(BM_WriteProfile);

void BM_ReadWriteProfile(benchmark::State &state)
{
    veltrix::PlayerProfile p;
    for (auto _ : state) {
        veltrix::ReadProfile(fixture(), p);
        veltrix::WriteProfile(fixture(), p);
    }
}
BENCHMARK(BM_ReadWriteProfile);

// Floor: open, pread 161 bytes, close; open, pwrite the 161 bytes, fsync, close.
void BM_FloorOpenPreadPwrite(benchmark::State &state)
{
    std::array<unsigned char, 161> bytes{};
    for (auto _ : state) {
        int fd = ::open(fixture().c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::pread(fd, bytes.data(), bytes.size(), 0));
        ::close(fd);
        fd = ::open(fixture().c_str(), O_RDWR);
        benchmark::DoNotOptimize(::pwrite(fd, bytes.data(), bytes.size(), 0));
        benchmark::DoNotOptimize(::fsync(fd));
        ::close(fd);
    }
}
BENCHMARK(BM_FloorOpenPreadPwrite);

// Floor without opening: pread and pwrite on a descriptor kept open.
void BM_FloorPreadPwriteOnly(benchmark::State &state)
{
    std::array<unsigned char, 161> bytes{};
    const int fd = ::open(fixture().c_str(), O_RDWR);
    for (auto _ : state) {
        benchmark::DoNotOptimize(::pread(fd, bytes.data(), bytes.size(), 0));
        benchmark::DoNotOptimize(::pwrite(fd, bytes.data(), bytes.size(), 0));
    }
    ::close(fd);
}
BENCHMARK(BM_FloorPreadPwriteOnly);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(fixture().c_str());
    return 0;
}
