// Small files of other programs read whole, up to a limit counted on the bytes read.

#include "platform/ReadFile.h"

#include <array>
#include <memory>

namespace veltrix {

std::optional<std::string> readSmallFile(const std::filesystem::path &path, std::uintmax_t maxSize,
                                         bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(openForReading(path), &std::fclose);
    if (!file)
        return std::nullopt;
    std::string text;
    std::array<char, 16384> chunk;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        if (text.size() + got > maxSize) {
            if (tooLarge)
                *tooLarge = true;
            return std::nullopt;
        }
        text.append(chunk.data(), got);
        if (got < chunk.size())
            break;
    }
    if (std::ferror(file.get()))
        return std::nullopt;
    return text;
}

std::string sizeLimitText(std::uintmax_t bytes)
{
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace veltrix
