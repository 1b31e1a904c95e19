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

// What a file of `size` bytes is told: too short for a profile.
std::string tooShortError(const std::string &path, std::uint64_t size)
{
    return path + " is not a player profile: it has " + std::to_string(size) +
           (size == 1 ? " byte" : " bytes") + ", a profile has at least " +
           std::to_string(layout::kMinimumSize);
}

Image readImage(FileStream &file)
{
    const std::uint64_t size = file.size();
    if (size < layout::kMinimumSize)
        throw ProfileFormatError(tooShortError(file.path(), size));
    Image image{};
    file.seek(0);
    const std::size_t got = file.read(image);
    if (got < image.size()) // shrank between the size check and the read
        throw ProfileFormatError(tooShortError(file.path(), got));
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
        throw ProfileFormatError(tooShortError(path, size));
    if (got < image.size()) // shrank between the status and the read
        throw ProfileFormatError(tooShortError(path, got));
    PlayerProfile read = profile;
    decodeProfile(image, read);
    profile = read;
}

namespace {

// Puts the editable fields of `profile` into the open `file`, whose first bytes are `old`.
void putFields(FileStream &file, const Image &old, const PlayerProfile &profile)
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
}

// Only bytes on the disk are saved: a crash or a pulled plug must not take them back.
void syncFile(FileStream &file, bool close)
{
    try {
        file.sync();
        if (close)
            file.close();
    } catch (const FileIoError &failed) {
        throw FileIoError(std::string(failed.what()) +
                          ". The changes may not have reached the disk.");
    }
}

void writeFields(FileStream &file, const Image &old, const PlayerProfile &profile)
{
    putFields(file, old, profile);
    syncFile(file, true);
}

// The state of the open `file` as `how` asks for it (Head or Whole).
ProfileState readState(FileStream &file, ProfileRead how)
{
    ProfileState state;
    state.size = file.size();
    state.file = file.identity();
    if (how == ProfileRead::Whole && state.size <= kMaxKeptProfileSize) {
        // All of it in one read; the first bytes are the record.
        if (state.size < layout::kMinimumSize)
            throw ProfileFormatError(tooShortError(file.path(), state.size));
        state.bytes.resize(std::size_t(state.size));
        file.seek(0);
        state.bytes.resize(file.read(state.bytes));
        if (state.bytes.size() < layout::kMinimumSize) // shrank while it was read
            throw ProfileFormatError(tooShortError(file.path(), state.bytes.size()));
        state.size = std::max<std::uint64_t>(state.bytes.size(), file.size());
        decodeProfile(std::span<const std::uint8_t, layout::kMinimumSize>(state.bytes.data(),
                                                                          layout::kMinimumSize),
                      state.profile);
    } else {
        const Image image = readImage(file);
        decodeProfile(image, state.profile);
        state.bytes.assign(image.begin(), image.end());
    }
    return state;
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
    ProfileState state = readState(file, how);
    file.close();
    return state;
}

bool WriteProfileIfUnchanged(const std::string &FileName, const PlayerProfile &profile,
                             const ProfileState &expected)
{
    OpenProfile file(FileName, expected.file);
    ProfileState now = file.read();
    if (!now.sameAs(expected) || !file.stillNamed())
        return false;
    (void)file.write(profile, now);
    file.close();
    return true;
}

OpenProfile::OpenProfile(const std::string &path,
                         const std::optional<FileStream::Identity> &linkedTo)
    : m_file([&]() -> FileStream {
          try {
              return FileStream(path, FileStream::Mode::ReadWriteShared, FileStream::Link::Refuse);
          } catch (const FileOpenError &refused) {
              // A link the user made, to the very file read before, is theirs to keep.
              if (!linkedTo || refused.reason() != kSymbolicLinkReason)
                  throw;
              FileStream followed(path, FileStream::Mode::ReadWriteShared);
              if (followed.identity() != *linkedTo)
                  throw;
              return followed;
          }
      }()),
      m_identity(m_file.identity())
{}

ProfileState OpenProfile::read()
{
    return readState(m_file, ProfileRead::Whole);
}

bool OpenProfile::stillNamed() const
{
    const auto named = FileStream::identityOfName(m_file.path());
    if (named && *named == m_identity)
        return true;
    // The name may be the user's own link to this file.
    if (!named)
        return false;
    try {
        FileStream look(m_file.path(), FileStream::Mode::Read);
        return look.identity() == m_identity;
    } catch (const std::exception &) {
        return false;
    }
}

ProfileState OpenProfile::write(const PlayerProfile &profile, const ProfileState &base)
{
    Image old{};
    std::copy_n(base.bytes.begin(), old.size(), old.begin());
    putFields(m_file, old, profile);
    syncFile(m_file, false);
    ProfileState written = base;
    encodeProfile(profile, std::span<std::uint8_t, layout::kMinimumSize>(written.bytes.data(),
                                                                         layout::kMinimumSize));
    decodeProfile(std::span<const std::uint8_t, layout::kMinimumSize>(written.bytes.data(),
                                                                      layout::kMinimumSize),
                  written.profile);
    return written;
}

} // namespace veltrix
