#pragma once

// A window for the benchmarks: the registry answers with a folder of ours, and nothing is
// opened in a browser. Those that look inside the window build its WindowProbe.

#include "probe/WindowProbe.h"

#include <filesystem>

namespace bench {

inline FrmMainServices servicesFor(const std::filesystem::path &host)
{
    FrmMainServices s = FrmMainServices::defaults();
    s.registry = [install = host.string()](const std::string &, const std::string &) {
        veltrix::RegistryLookup found;
        found.keyFound = true;
        found.value = install;
        found.source = "the benchmark";
        return found;
    };
    s.openUrl = [](const QString &) {};
    return s;
}

} // namespace bench
