// Made-up files for the benchmarks: scratch folders, profiles of varied contents, folders of
// mostly other files, and the median of the timings.

#include "bench/BenchFixtures.h"
#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace bench {

namespace {

void createEmpty(const std::filesystem::path &file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("Cannot create " + file.string());
    ::close(fd);
}

} // namespace

ScratchFolder::ScratchFolder(const std::string &tag)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/veltrix-" + tag + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("Cannot create a folder like " + pattern);
    m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::array<std::uint8_t, 161> profileBytes(unsigned seed)
{
    std::array<std::uint8_t, 161> bytes{};
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (auto &b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = std::uint8_t(state >> 24);
    }
    const std::string name = "Pilot " + std::to_string(seed);
    bytes[3] = std::uint8_t(name.size());
    std::memset(bytes.data() + 4, 0, 19);
    std::memcpy(bytes.data() + 4, name.data(), name.size());
    bytes[49] = std::uint8_t(seed % 12);       // rank
    bytes[50] = std::uint8_t((seed * 7) % 20); // highest mission
    return bytes;
}

void writeProfile(const std::filesystem::path &file, unsigned seed)
{
    const auto bytes = profileBytes(seed);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("Cannot write " + file.string());
}

std::string profileName(unsigned index)
{
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (index >= 36 * 36)
        throw std::out_of_range("Only 1296 profile names exist");
    return std::string("Player_") + digits[index / 36] + digits[index % 36] + ".sav";
}

void writeProfiles(const std::filesystem::path &folder, unsigned profiles)
{
    std::filesystem::create_directories(folder);
    for (unsigned i = 0; i < profiles; ++i)
        writeProfile(folder / profileName(i), i);
}

void fillScanFolder(const std::filesystem::path &folder, std::size_t count)
{
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned group = unsigned(i / 100);
        std::string name;
        switch (i % 100) {
        case 0:
            name = profileName(group);
            break;
        case 1: // the backup Save leaves beside it
            name = profileName(group).substr(0, 9) + ".prv";
            break;
        case 2: // one character too many
            name = "Player_" + std::to_string(100 + group) + ".sav";
            break;
        case 3:
            name = profileName(group) + ".old";
            break;
        default:
            name = "screenshot_" + std::to_string(i) + ".png";
            break;
        }
        createEmpty(folder / name);
    }
}

double median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace bench
