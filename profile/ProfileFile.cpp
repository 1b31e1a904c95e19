#include "profile/ProfileFile.h"

#include "platform/FileErrors.h"
#include "platform/FileStream.h"
#include "profile/ProfileLayout.h"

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
    FileStream file(path, FileStream::Mode::Read);
    const Image image = readImage(file);
    file.close();
    PlayerProfile read = profile;
    decodeProfile(image, read);
    profile = read;
}

void WriteProfile(const std::string &FileName, const PlayerProfile &profile)
{
    FileStream file(FileName, FileStream::Mode::ReadWrite);
    const Image old = readImage(file);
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
    try {
        file.close();
    } catch (const FileIoError &failed) {
        throw FileIoError(std::string(failed.what()) +
                          ". The changes may not have reached the disk.");
    }
}

} // namespace veltrix
