#pragma once

// std::filesystem paths to and from the core's UTF-8 text. A plain std::string would be read in
// the ANSI code page on Windows.

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrix {

[[nodiscard]] inline std::filesystem::path pathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

[[nodiscard]] inline std::string utf8FromPath(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace veltrix
