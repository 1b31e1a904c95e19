// Codec fuzz target. Any bytes: reading never fails in an unexpected way; reading, writing back
// and reading again is stable; a write with edits changes only the editable positions, and the
// edits read back as written. Built for libFuzzer, or with FuzzReplay.cpp as a plain
// program that runs the saved inputs given on its command line.

#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include "platform/FileErrors.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileLayout.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace veltrix;

namespace {

const std::string &scratchPath()
{
    return scratchFile("fuzz-codec.sav");
}

void putFile(const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(scratchPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> getFile()
{
    std::ifstream in(scratchPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool editable(std::size_t i)
{
    return i == 49 || i == 50 || (i >= 83 && i <= 87) || i == 89 || i == 90 ||
           (i >= 156 && i <= 160);
}

// Edits derived from the input itself, always within the values the window can produce.
PlayerProfile edited(PlayerProfile p, const std::vector<std::uint8_t> &seed)
{
    auto at = [&](std::size_t i) { return seed.empty() ? 0u : unsigned(seed[i % seed.size()]); };
    p.Rank = std::uint8_t(at(7));
    p.HighestMission = std::uint8_t(at(11));
    for (std::size_t i = 0; i < p.Medals.size(); ++i)
        p.Medals[i] = std::uint8_t(at(i + 13) & 3);
    for (std::size_t i = 0; i < p.Passcodes.size(); ++i)
        p.Passcodes[i] = std::uint8_t((at(i + 3) >> (i % 8)) & 1);
    for (std::size_t i = 0; i < p.ItemFlags.size(); ++i)
        p.ItemFlags[i] = std::uint8_t((at(i + 5) >> (i % 7)) & 1);
    return p;
}

void runOne(const std::uint8_t *data, std::size_t size)
{
    const std::vector<std::uint8_t> input(data, data + size);
    putFile(input);

    PlayerProfile before;
    before.Rank = 42;
    PlayerProfile p = before;
    try {
        ReadProfile(scratchPath(), p);
        check(size >= layout::kMinimumSize, "a short file was read");
    } catch (const ProfileFormatError &) {
        check(size < layout::kMinimumSize, "a profile-sized file was refused");
        check(p == before, "a refused read changed the record");
        try {
            WriteProfile(scratchPath(), p);
            check(false, "a short file was written");
        } catch (const ProfileFormatError &) {
        }
        check(getFile() == input, "a refused write changed the file");
        return;
    }

    for (auto m : p.Medals)
        check(m <= 3, "medal out of range");
    for (auto c : p.Passcodes)
        check(c <= 1, "passcode flag out of range");
    for (auto f : p.ItemFlags)
        check(f <= 1, "item flag out of range");

    WriteProfile(scratchPath(), p);
    check(getFile() == input, "a write without edits changed the file");

    const PlayerProfile changed = edited(p, input);
    WriteProfile(scratchPath(), changed);
    const std::vector<std::uint8_t> after = getFile();
    check(after.size() == input.size(), "a write changed the length");
    for (std::size_t i = 0; i < after.size(); ++i)
        check(editable(i) || after[i] == input[i], "a byte outside the editable fields changed");

    PlayerProfile again;
    ReadProfile(scratchPath(), again);
    PlayerProfile expected = changed;
    expected.PilotName = p.PilotName;
    check(again == expected, "edits did not read back as written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runOne(data, size);
    return 0;
}
