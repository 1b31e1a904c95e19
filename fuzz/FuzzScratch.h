#pragma once

// The one file a fuzz target writes, removed when the program ends. In memory where the system
// has a folder for it: every write is flushed to the disk, which would slow each run down.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The file's path; `name` tells the targets' files apart ("fuzz-state.sav").
inline const std::string &scratchFile(const char *name)
{
    struct Scratch
    {
        std::string path;
        explicit Scratch(const char *name)
        {
            const char *tmp = std::getenv("TMPDIR");
            const std::string folder = tmp && *tmp                       ? std::string(tmp)
                                       : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                         : "/tmp";
            path = folder + "/veltrix-" + std::to_string(::getpid()) + "-" + name;
        }
        ~Scratch() { std::remove(path.c_str()); }
        Scratch(const Scratch &) = delete;
        Scratch &operator=(const Scratch &) = delete;
    };
    static const Scratch scratch(name);
    return scratch.path;
}
