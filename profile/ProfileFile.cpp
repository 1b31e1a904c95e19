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
    Image image = readImage(file);
    encodeProfile(profile, image);
    file.seek(layout::kWriteFirst);
    file.write(std::span<const std::uint8_t>(image).subspan(
        layout::kWriteFirst, layout::kWriteEnd - layout::kWriteFirst));
    file.close();
}

} // namespace veltrix
