// Writes COUNT made-up profiles (varied contents, 161 bytes each) into FOLDER, named
// pilot_00001.sav and on, for the figures of `veltrix-cli show` over many files.
//
//   make_profiles FOLDER COUNT

#include "bench/BenchFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "Usage: make_profiles FOLDER COUNT\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        const unsigned count = unsigned(std::atoi(argv[2]));
        for (unsigned i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "pilot_%05u.sav", i);
            bench::writeProfile(folder / name, i);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_profiles: %s\n", e.what());
        return 1;
    }
    return 0;
}
