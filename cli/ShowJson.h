#pragma once

// veltrix-cli show --json and --jsonl without Qt, for the program that answers these without
// loading Qt and for the one that parses every command line.

#include "cli/ProfileJsonWriter.h"
#include "cli/Say.h"

#include <span>

namespace cli {

// Prints the JSON of the profiles `files` (arguments as given, "-" for standard input) and
// says what is wrong with each file that cannot be shown; returns the exit status, 0 when every
// file was shown. Standard output gets writes of kShowChunk bytes (the last one shorter), and
// what it holds is written out before each message, so that a message comes where its file is.
[[nodiscard]] int showJson(std::span<const char *const> files, JsonLayout layout,
                           const CommandVoice &voice);

inline constexpr std::size_t kShowChunk = 64 * 1024;

} // namespace cli
