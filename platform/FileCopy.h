#pragma once

#include <string>

namespace veltrix {

// How a copy went. Copies fail for ordinary reasons (a missing file, a read-only target), so
// the outcome is a value, not an exception.
struct CopyResult
{
    bool copied = false;
    std::string reason; // why the copy was not made, for a person; empty when it was
    bool sameFile = false; // refused because the target is the source itself

    explicit operator bool() const noexcept { return copied; }
};

// Makes `target` a byte copy of the file `source`, replacing an existing `target`. The source is
// never changed: a target that is the source itself, also through a hard or symbolic link, is
// refused. The target is never left half-written: the bytes go into a temporary file in the
// target's folder, which is flushed and only then renamed over the target; on any failure the
// temporary file is removed and an existing target keeps all of its bytes. A read-only target
// is refused, as on the game's platform; a replaced target keeps its permissions. A new target
// gets the permissions of any new file. A target that is a symbolic link to another file is
// replaced by the copy; the file it pointed to stays as it was.
[[nodiscard]] CopyResult copyFile(const std::string &source, const std::string &target);

} // namespace veltrix
