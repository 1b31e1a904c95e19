#pragma once

// The errors of the file layer: a file that cannot be opened, and one whose bytes cannot be read
// or written in full.

#include <stdexcept>
#include <string>

namespace veltrix {

// A file that could not be opened at all (missing, no access, a folder, a FIFO, in use). The
// message names the file and, where the system told why, the reason:
// "Cannot open file <path>: <reason>".
class FileOpenError : public std::runtime_error
{
public:
    explicit FileOpenError(const std::string &path, const std::string &reason = {})
        : std::runtime_error("Cannot open file " + path + (reason.empty() ? "" : ": " + reason)),
          m_path(path), m_reason(reason)
    {}
    [[nodiscard]] const std::string &path() const noexcept { return m_path; }
    [[nodiscard]] const std::string &reason() const noexcept { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

// A file that opened but whose bytes could not be read or written in full.
class FileIoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace veltrix
