// Small files of other programs read whole, up to a limit counted on the bytes read.

#include "platform/ReadFile.h"

#include <array>
#include <memory>

namespace veltrix {

std::optional<std::string> readSmallFile(const std::filesystem::path &path, std::uintmax_t maxSize)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(openForReading(path), &std::fclose);
    if (!file)
        return std::nullopt;
    std::string text;
    std::array<char, 16384> chunk;
    for (;;) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
        if (text.size() + got > maxSize)
            return std::nullopt;
        text.append(chunk.data(), got);
        if (got < chunk.size())
            break;
    }
    if (std::ferror(file.get()))
        return std::nullopt;
    return text;
}

} // namespace veltrix
