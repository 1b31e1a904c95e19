// Reading a profile file into the record and writing the editable fields back in one write,
// also only when no other program has written the file since it was read.

#include "profile/ProfileFile.h"

#include "platform/FileErrors.h"
#include "platform/FileStream.h"
#include "profile/ProfileLayout.h"

#include <algorithm>
#include <array>

namespace veltrix {

namespace {

using Image = std::array<std::uint8_t, layout::kMinimumSize>;

std::string notAProfile(const std::string &path, std::uint64_t size)
{
    return path + " is not a player profile: it has " + std::to_string(size) +
           (size == 1 ? " byte" : " bytes") + ", a profile has at least " +
           std::to_string(layout::kMinimumSize);
}

Image readImage(FileStream &file)
{
    const std::uint64_t size = file.size();
    if (size < layout::kMinimumSize)
        throw ProfileFormatError(notAProfile(file.path(), size));
    Image image{};
    file.seek(0);
    const std::size_t got = file.read(image);
    if (got < image.size()) // shrank between the size check and the read
        throw ProfileFormatError(notAProfile(file.path(), got));
    return image;
}

} // namespace

void ReadProfile(const std::string &path, PlayerProfile &profile)
{
    // One open, one status, one read and one close: show reads thousands of them.
    Image image{};
    std::uint64_t size = 0;
    const std::size_t got = FileStream::readStart(path, image, size);
    if (size < layout::kMinimumSize)
        throw ProfileFormatError(notAProfile(path, size));
    if (got < image.size()) // shrank between the status and the read
        throw ProfileFormatError(notAProfile(path, got));
    PlayerProfile read = profile;
    decodeProfile(image, read);
    profile = read;
}

namespace {

// Puts the editable fields of `profile` into the open `file`, whose first bytes are `old`.
void writeFields(FileStream &file, const Image &old, const PlayerProfile &profile)
{
    Image image = old;
    encodeProfile(profile, image);
    const auto span = [](const Image &bytes) {
        return std::span<const std::uint8_t>(bytes).subspan(
            layout::kWriteFirst, layout::kWriteEnd - layout::kWriteFirst);
    };
    // One write of the whole span: it goes in whole or fails. A write that failed part way
    // has its start put back, so that the file holds its old bytes or its new ones.
    try {
        file.seek(layout::kWriteFirst);
        file.write(span(image));
    } catch (const FileIoError &failed) {
        try {
            file.seek(layout::kWriteFirst);
            file.write(span(old));
        } catch (const FileIoError &) {
            throw FileIoError(std::string(failed.what()) + ". The file may be damaged.");
        }
        throw FileIoError(std::string(failed.what()) + ". The file was left as it was.");
    }
    // Only bytes on the disk are saved: a crash or a pulled plug must not take them back.
    try {
        file.sync();
        file.close();
    } catch (const FileIoError &failed) {
        throw FileIoError(std::string(failed.what()) +
                          ". The changes may not have reached the disk.");
    }
}

} // namespace

void WriteProfile(const std::string &FileName, const PlayerProfile &profile)
{
    FileStream file(FileName, FileStream::Mode::ReadWrite);
    writeFields(file, readImage(file), profile);
}

bool ProfileState::sameAs(const ProfileState &other) const
{
    const std::size_t n =
        std::min<std::size_t>(layout::kMinimumSize, std::min(bytes.size(), other.bytes.size()));
    return size == other.size &&
           std::equal(bytes.begin(), bytes.begin() + std::ptrdiff_t(n), other.bytes.begin());
}

ProfileState ReadProfileState(const std::string &path, ProfileRead how)
{
    FileStream file(path, how == ProfileRead::ForWriting ? FileStream::Mode::ReadWrite
                                                         : FileStream::Mode::Read);
    ProfileState state;
    state.size = file.size();
    if (how == ProfileRead::Whole && state.size <= kMaxKeptProfileSize) {
        // All of it in one read; the first bytes are the record.
        if (state.size < layout::kMinimumSize)
            throw ProfileFormatError(notAProfile(path, state.size));
        state.bytes.resize(std::size_t(state.size));
        file.seek(0);
        state.bytes.resize(file.read(state.bytes));
        if (state.bytes.size() < layout::kMinimumSize) // shrank while it was read
            throw ProfileFormatError(notAProfile(path, state.bytes.size()));
        state.size = std::max<std::uint64_t>(state.bytes.size(), file.size());
        decodeProfile(std::span<const std::uint8_t, layout::kMinimumSize>(state.bytes.data(),
                                                                          layout::kMinimumSize),
                      state.profile);
    } else {
        const Image image = readImage(file);
        decodeProfile(image, state.profile);
        state.bytes.assign(image.begin(), image.end());
    }
    file.close();
    return state;
}

bool WriteProfileIfUnchanged(const std::string &FileName, const PlayerProfile &profile,
                             const ProfileState &expected)
{
    FileStream file(FileName, FileStream::Mode::ReadWrite);
    ProfileState now;
    now.size = file.size();
    const Image old = readImage(file);
    now.bytes.assign(old.begin(), old.end());
    if (!now.sameAs(expected))
        return false;
    writeFields(file, old, profile);
    return true;
}

} // namespace veltrix
