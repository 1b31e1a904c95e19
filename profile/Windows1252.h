#pragma once

// The pilot name's Windows-1252 bytes as UTF-8 text.

#include "profile/PlayerProfile.h"

#include <cstdint>
#include <span>
#include <string>

namespace veltrix {

// UTF-8 text of Windows-1252 bytes. The five bytes the code page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number, as Windows does.
[[nodiscard]] std::string decodeWindows1252(std::span<const std::uint8_t> bytes);

// The name as the window shows it: the characters up to the first zero byte.
[[nodiscard]] std::string pilotNameText(std::span<const std::uint8_t> chars);
// The same of a profile's name, within its length.
[[nodiscard]] std::string pilotNameText(const PlayerProfile &profile);

} // namespace veltrix
