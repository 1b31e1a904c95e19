// The window program's command line taken as the system gives it: bytes from argv (UTF-8 from
// the wide command line on Windows), made absolute without decoding, and Qt's share of it.

#include "app/CommandLine.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include "platform/PathText.h"
#include "platform/WinText.h"

#include <windows.h>

#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace veltrix {

namespace {

#ifdef _WIN32

struct LocalFreer
{
    void operator()(wchar_t **p) const { ::LocalFree(p); }
};

// Qt reads its argv in the ANSI code page, as the C runtime made it.
std::string forQt(const std::string &utf8)
{
    return narrow(widen(utf8), CP_ACP);
}

#else

std::string forQt(const std::string &bytes)
{
    return bytes; // Qt decodes argv as the bytes it is
}

#endif

} // namespace

std::vector<std::string> commandLineArguments([[maybe_unused]] int argc,
                                              [[maybe_unused]] char *argv[])
{
    std::vector<std::string> args;
#ifdef _WIN32
    int count = 0;
    const std::unique_ptr<wchar_t *, LocalFreer> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    for (int i = 1; wide && i < count; ++i)
        args.push_back(narrow(wide.get()[i]));
#else
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
#endif
    return args;
}

std::string absolutePath(const std::string &path)
{
    if (path.empty())
        return path; // names no file, wherever the program runs
#ifdef _WIN32
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(pathFromUtf8(path), ec);
    return ec ? path : utf8FromPath(absolute.lexically_normal());
#else
    std::string joined;
    if (!path.starts_with('/')) {
        // getcwd, not Qt's current path: the folder's bytes as they are.
        std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
        if (!folder)
            return path;
        joined = folder.get();
        if (!joined.ends_with('/'))
            joined += '/';
    }
    joined += path;
    // A std::filesystem::path is bytes here: the cleaning leaves every other byte as it is.
    return std::filesystem::path(joined).lexically_normal().string();
#endif
}

QtCommandLine::QtCommandLine(const char *program, const std::vector<std::string> &qtOptions)
{
    m_texts.emplace_back(program ? program : "veltrix");
    for (const std::string &option : qtOptions)
        m_texts.push_back(forQt(option));
    for (std::string &text : m_texts)
        m_argv.push_back(text.data());
    m_argc = static_cast<int>(m_texts.size());
    m_argv.push_back(nullptr); // as the C runtime ends argv
}

} // namespace veltrix
