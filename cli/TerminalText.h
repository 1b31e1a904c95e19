#pragma once

// Outside text on a terminal. File names, registry values and paths made of them come from other
// programs and people, and may hold control characters: ESC and BEL set a terminal's title or
// colours, a line end forges a line of output. On a terminal each such text is printed quoted
// as GNU ls quotes a name for the shell ('a'$'\033''b'), which cannot act on the terminal and,
// pasted into a shell, names the same file; in a pipe or a file it prints as given, as ls prints
// names there. Text is bytes: UTF-8, and the bytes of names that are no UTF-8 as they are.
// Plain C++: the program without Qt prints through it too.

#include <cstdio>
#include <string>
#include <string_view>

namespace cli {

// Notes `text` as outside text that what the command prints may hold; text without controls
// is ignored.
void noteOutside(std::string_view text);

// Whether `text` holds a character that must not reach a terminal as it is: C0 (U+0000 to
// U+001F), DEL, C1 (U+0080 to U+009F), or a byte that is no UTF-8 from 0x80 to 0x9F (C1 to a
// terminal that reads bytes as Latin-1).
[[nodiscard]] bool holdsControls(std::string_view text);

// `name` quoted for the shell as GNU ls quotes it: literal runs in '…', ' as \', and control
// characters and bytes that are no UTF-8 as $'\ooo' (or $'\n', $'\t' and their like).
[[nodiscard]] std::string shellQuoted(std::string_view name);

// `text` as it goes to a terminal: each noted outside text that holds controls quoted (the
// longest first, wherever it stands), and any other control character but a line end shown
// as '?', as ls shows one it does not quote.
[[nodiscard]] std::string forTerminal(std::string_view text);

// Whether the standard stream `stream` (stdout or stderr) goes to a terminal; asked once.
[[nodiscard]] bool toTerminal(std::FILE *stream);

} // namespace cli
