#include "platform/RunningMark.h"

namespace veltrix {

RunningMark::RunningMark(const std::string &) {}

RunningMark::~RunningMark() = default;

} // namespace veltrix
