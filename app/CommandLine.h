#pragma once

// The window program's command line as the system gives it, and the little of it Qt gets. File
// names go from here to the core as bytes (UTF-8 on Windows): Qt would turn a byte that is not
// UTF-8 into U+FFFD, and would take its own options even after "--".

#include <string>
#include <vector>

namespace veltrix {

// The arguments after the program's name: on POSIX argv's bytes; on Windows the wide command
// line in UTF-8, which is what the core's paths are there (argv holds the ANSI code page).
[[nodiscard]] std::vector<std::string> commandLineArguments(int argc, char *argv[]);

// `path` (as commandLineArguments gives it) made absolute against the current folder and
// cleaned of "." and "..", its bytes otherwise kept; as given if the folder cannot be read.
[[nodiscard]] std::string absolutePath(const std::string &path);

// The argc and argv for QApplication: the program's name and `qtOptions` (as
// commandLineArguments gives them), in the form Qt reads, and nothing else. Qt keeps both and
// takes out what it has read, so this outlives the application.
class QtCommandLine
{
public:
    QtCommandLine(const char *program, const std::vector<std::string> &qtOptions);
    QtCommandLine(const QtCommandLine &) = delete;
    QtCommandLine &operator=(const QtCommandLine &) = delete;

    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char *> m_argv;
    int m_argc = 0;
};

} // namespace veltrix
