#pragma once

// Reading other programs' files on the start-up path (the registry of a prefix, Steam's library
// lists) through C's streams: a program that uses no iostream has none of their code in memory.
// Only regular files are opened, so that a pipe or a device in a file's place never blocks.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace veltrix {

// `path` open for reading its bytes as they are; null when it cannot be opened or is not a
// regular file. The caller closes it (std::fclose).
[[nodiscard]] std::FILE *openForReading(const std::filesystem::path &path);

// All bytes of the regular file `path`, or nothing when it cannot be opened or read or has
// more than `maxSize` bytes (counted as read: a size the system reports may be out of date).
// With `tooLarge`, that tells the last case from the others.
[[nodiscard]] std::optional<std::string>
readSmallFile(const std::filesystem::path &path, std::uintmax_t maxSize, bool *tooLarge = nullptr);

// "1 MiB": a size limit as the messages about it say it.
[[nodiscard]] std::string sizeLimitText(std::uintmax_t bytes);

} // namespace veltrix
