#include "platform/RunningMark.h"

#include "platform/WinText.h"

namespace veltrix {

RunningMark::RunningMark(const std::string &name)
    // Several editors may run at once: each holds a handle to the same mutex, never its
    // ownership, and the mutex is there while any of them runs.
    : m_handle(CreateMutexW(nullptr, FALSE, widen("Local\\" + name).c_str()))
{}

RunningMark::~RunningMark()
{
    if (m_handle)
        CloseHandle(m_handle);
}

} // namespace veltrix
