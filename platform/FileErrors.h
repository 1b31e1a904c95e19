#pragma once

#include <stdexcept>
#include <string>

namespace veltrix {

// A file that could not be opened at all (missing, no access, in use). The message is
// "Cannot open file " and the path, the same words for every open failure.
class FileOpenError : public std::runtime_error
{
public:
    explicit FileOpenError(const std::string &path)
        : std::runtime_error("Cannot open file " + path), m_path(path)
    {}
    [[nodiscard]] const std::string &path() const noexcept { return m_path; }

private:
    std::string m_path;
};

// A file that opened but whose bytes could not be read or written in full.
class FileIoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace veltrix
