#pragma once

// A mark that the program is running, which others can see for as long as it lives: on
// Windows a named mutex (Local\<name>), which the installer and the uninstaller look for
// before they replace or remove the program. Nothing elsewhere, where a package manager does
// the installing.

#include <string>

namespace veltrix {

class RunningMark
{
public:
    explicit RunningMark(const std::string &name);
    ~RunningMark();
    RunningMark(const RunningMark &) = delete;
    RunningMark &operator=(const RunningMark &) = delete;

private:
    [[maybe_unused]] void *m_handle = nullptr; // unused where there is no mark
};

} // namespace veltrix
