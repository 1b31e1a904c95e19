#pragma once

// Windows file names beyond MAX_PATH. Without the system's long-path setting, Win32 file calls
// refuse a path of 260 UTF-16 units or more unless it is given in the extended-length form
// ("\\?\C:\..." or "\\?\UNC\server\share\..."), which the system takes as it stands: no "/",
// no "." or "..", no trimming. So the form is made here as Windows would have read the plain
// path. Pure text, so that the rules are tested on every platform.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrix {

// Paths shorter than this (in UTF-16 units) work in every Win32 file call as they stand.
inline constexpr std::size_t kPlainPathLimit = 260;

// The number of UTF-16 units of the UTF-8 `text`.
[[nodiscard]] std::size_t utf16Length(std::string_view text);

// `path` (UTF-8) as a Win32 file call needs it: an absolute path ("C:\..." or "\\server\share\...",
// either separator) of kPlainPathLimit units or more in the extended-length form; anything else
// (shorter, relative, on the current drive, already extended or a device) as it is.
[[nodiscard]] std::string win32FilePath(std::string_view path);

// Why a Win32 file call must not be given `path` for a file, or nothing when it may. A ":" in a
// name after the root names a data stream of a file (Player_01.sav:x), whose bytes no program
// shows; and a last name that is a device's (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in
// any case, with any extension and with the blanks and dots Windows trims) names that device in
// every folder, as does any path in the device namespace ("\\.\"). The extended-length form
// would turn such a name into a file of that name instead: the refusal comes before it.
[[nodiscard]] std::optional<std::string> win32NameRefusal(std::string_view path);

// The extended-length form of an absolute `path` whatever its length: separators made "\",
// runs of them one, "." and ".." resolved (never above the drive or the share), and the
// trailing dots and spaces Windows trims taken off. A path that is not absolute, or already
// extended ("\\?\", "\\.\", "\??\"), comes back unchanged.
[[nodiscard]] std::string extendedLengthPath(std::string_view path);

} // namespace veltrix
