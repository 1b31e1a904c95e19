#pragma once

// Made-up files for the benchmarks: profiles with varied contents and folders in which most
// entries are not profiles. Plain C++, so that every benchmark program can use them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A folder under TMPDIR (or /tmp), removed with everything in it when the object goes.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string &tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    [[nodiscard]] const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The 161 bytes of a profile whose name, rank, mission, medals, items and passcodes all
// follow from `seed`, so that stepping from one to the next changes every area of the window.
[[nodiscard]] std::array<std::uint8_t, 161> profileBytes(unsigned seed);
void writeProfile(const std::filesystem::path &file, unsigned seed);

// "Player_" + two of 0-9A-Z + ".sav" for index 0 to 1295: names the profile pattern matches.
[[nodiscard]] std::string profileName(unsigned index);

// Creates `profiles` profile files in `folder` (made if missing).
void writeProfiles(const std::filesystem::path &folder, unsigned profiles);

// Fills `folder` with `count` empty files of which one in a hundred (at least one) has a
// profile name; the rest are backups, near misses of the pattern and unrelated files, as a
// folder that also holds screenshots or logs would.
void fillScanFolder(const std::filesystem::path &folder, std::size_t count);

// The median of the values; NaN for none.
[[nodiscard]] double median(std::vector<double> values);

} // namespace bench
