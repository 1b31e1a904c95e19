// Profile state fuzz target: the path the programs take through a profile beside the game. The
// input is a profile file and, after its first byte 0xFE (if any), what the game writes over it
// before the save. The file as first read (ReadProfileState, the head and the whole), its
// doubts and its pilot's name in Windows-1252, the compare of two readings (sameAs), and the
// save that writes only if the file is as it was read (WriteProfileIfUnchanged): any bytes,
// nothing fails in a way the functions do not promise, and what comes back keeps their
// promises. Built for libFuzzer, or with FuzzReplay.cpp as a plain program that runs the saved
// inputs given on its command line.

#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include "platform/FileErrors.h"
#include "platform/Utf8.h"
#include "profile/ProfileDoubts.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileLayout.h"
#include "profile/Windows1252.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace veltrix;

namespace {

const std::string &scratchPath()
{
    return scratchFile("fuzz-state.sav");
}

using Bytes = std::vector<std::uint8_t>;

void putFile(const Bytes &bytes)
{
    std::ofstream out(scratchPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes getFile()
{
    std::ifstream in(scratchPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reading, or nothing for a file too short to be a profile (the one refusal promised).
std::optional<ProfileState> read(ProfileRead how, std::size_t size)
{
    try {
        ProfileState state = ReadProfileState(scratchPath(), how);
        check(size >= layout::kMinimumSize, "a file shorter than a profile was read");
        return state;
    } catch (const ProfileFormatError &) {
        check(size < layout::kMinimumSize, "a file as long as a profile was refused");
        return std::nullopt;
    }
}

bool sameStart(const Bytes &a, const Bytes &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(),
                      a.begin() + std::ptrdiff_t(std::min(a.size(), layout::kMinimumSize)),
                      b.begin());
}

// Valid UTF-8 with no zero, as the window and the JSON take a name.
void checkText(const std::string &text, const char *what)
{
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = utf8::next(text, at);
        check(c != 0 && (c < 0xDC80 || c > 0xDCFF), what);
    }
}

bool editable(std::size_t i)
{
    return i == 49 || i == 50 || (i >= 83 && i <= 87) || i == 89 || i == 90 ||
           (i >= 156 && i <= 160);
}

void runOne(const std::uint8_t *data, std::size_t size)
{
    const Bytes input(data, data + size);
    const auto split = std::find(input.begin(), input.end(), std::uint8_t(0xFE));
    const Bytes first(input.begin(), split);
    const Bytes theirs = split == input.end() ? first : Bytes(split + 1, input.end());

    putFile(first);
    const std::optional<ProfileState> head = read(ProfileRead::Head, first.size());
    const std::optional<ProfileState> whole = read(ProfileRead::Whole, first.size());
    if (!head) {
        check(!whole, "the whole was read where the head was not");
        return;
    }
    check(whole.has_value(), "the head was read where the whole was not");
    check(head->sameAs(*whole) && whole->sameAs(*head), "two readings of one file differ");
    check(head->profile == whole->profile, "two readings of one file gave two profiles");
    if (first.size() <= kMaxKeptProfileSize)
        check(whole->whole() && whole->bytes == first, "the whole reading is not the file");
    check(head->size == first.size(), "the head's size is not the file's");

    const PlayerProfile &p = head->profile;
    const std::span<const std::uint8_t> name(p.PilotName.chars.data(), p.PilotName.length);
    const std::string text = pilotNameText(p);
    checkText(text, "a pilot's name is no text");
    const std::string all = decodeWindows1252(name);
    check(all.starts_with(text), "the name is not the start of its characters");
    for (const std::string &doubt : profileDoubts(p))
        check(!doubt.empty(), "an empty doubt");

    // The game writes; the save then writes only onto the file as it was read.
    putFile(theirs);
    const bool unchanged = sameStart(first, theirs);
    const std::optional<ProfileState> now = read(ProfileRead::Head, theirs.size());
    if (now)
        check(now->sameAs(*head) == unchanged, "sameAs told a change wrongly");
    PlayerProfile edited = p;
    edited.Rank = std::uint8_t(edited.Rank ^ 1);
    edited.Medals[0] = std::uint8_t((edited.Medals[0] + 1) & 3);
    bool written = false;
    try {
        written = WriteProfileIfUnchanged(scratchPath(), edited, *head);
    } catch (const ProfileFormatError &) {
        check(theirs.size() < layout::kMinimumSize, "a profile-sized file was not written");
        check(getFile() == theirs, "a refused save changed the file");
        return;
    }
    check(written == unchanged, "the save wrote over another write, or not onto its own file");
    const Bytes after = getFile();
    check(after.size() == theirs.size(), "the save changed the length");
    for (std::size_t i = 0; i < after.size(); ++i)
        check(written ? editable(i) || after[i] == theirs[i] : after[i] == theirs[i],
              "the save changed a byte it must not");
    if (written) {
        PlayerProfile again;
        ReadProfile(scratchPath(), again);
        check(changedFields(again, edited).empty(), "the saved fields read back otherwise");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runOne(data, size);
    return 0;
}
