// Whole-process figures of veltrix against the plain Qt programs, under X servers (Xvfb) and a
// Wayland compositor that the caller started:
//  - start-up: process start to the first painted frame and to the editor panel shown, read
//    from the start-up trace (VELTRIX_TRACE_FILE, app/StartupTrace.h), one process per run;
//    veltrix in a home with one real Wine prefix, with 200 Proton prefixes, and with nothing;
//  - peak resident memory (VmHWM) once the panel is shown (the other programs: their frame),
//    under X11 and under Wayland;
//  - CPU used over windows of idle time, and while xdotool moves the pointer over the window;
//  - time to a visible window and memory of other editors (hex editors) opening a profile.
// The homes (`--home NAME=DIR`: one, steam200, empty, and launchers when given) are made by the
// caller (bench/run.sh).
//
//   bench_process --veltrix PATH --minimal PATH --plain PATH --home NAME=DIR...
//                 --lane DISPLAY,SERVERPID --lane DISPLAY,SERVERPID
//                 [--wayland RUNTIMEDIR,SOCKET] [--editor NAME=PATH]... [--profile FILE]
//                 [--dbus ADDRESS] [--runs N] [--idle-seconds S] [--screen WIDTHxHEIGHT]
//                 [--results FILE] [--run-values FILE] [--only-startup] [--key-suffix SUFFIX]
// --only-startup measures the start-up and memory only, and --key-suffix ends every key it
// reports with SUFFIX: bench/run.sh runs it so again on two cores (taskset), its X server too.

#include "bench/BenchFixtures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void sleepMs(double ms)
{
    std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t(ms * 1000)));
}

struct Lane
{
    std::string display;
    pid_t server = 0;
};

struct Program
{
    std::string name;
    std::vector<std::string> argv;
    std::string home;       // a key of Options::homes
    std::string readyEvent; // the last start-up event it reports
    bool wayland = false;
};

// The scratch folder of the run: the XDG runtime folder, traces and logs.
class Setting
{
public:
    Setting() : m_scratch("bench-process")
    {
        fs::create_directories(runtimeDir());
        fs::permissions(runtimeDir(), fs::perms::owner_all);
    }

    fs::path runtimeDir() const { return m_scratch.path() / "runtime"; }
    fs::path file(const std::string &name) const { return m_scratch.path() / name; }

private:
    bench::ScratchFolder m_scratch;
};

class Child
{
public:
    Child(const std::vector<std::string> &argv, const std::map<std::string, std::string> &set,
          const fs::path &log)
    {
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('='));
            if (!set.count(key) && key != "WINEPREFIX" && key != "VELTRIX_TRACE_FILE" &&
                key != "DBUS_SESSION_BUS_ADDRESS" && key != "WAYLAND_DISPLAY")
                env.push_back(entry);
        }
        for (const auto &[key, value] : set)
            env.push_back(key + "=" + value);
        std::vector<char *> envp;
        for (auto &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char *> argp;
        for (auto &a : args)
            argp.push_back(a.data());
        argp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        startNs = nowNs();
        const int rc = posix_spawn(&m_pid, argp[0], &actions, nullptr, argp.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            throw std::runtime_error("Cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    ~Child() { stop(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t pid() const { return m_pid; }
    bool running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            return false;
        }
        return true;
    }
    void wait()
    {
        int status = 0;
        if (m_pid > 0)
            ::waitpid(m_pid, &status, 0);
        m_pid = 0;
    }
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            wait();
        }
    }

    std::int64_t startNs = 0; // just before the spawn

private:
    pid_t m_pid = 0;
};

std::map<std::string, std::int64_t> readTrace(const fs::path &file)
{
    std::map<std::string, std::int64_t> events;
    std::ifstream in(file);
    std::int64_t ns = 0;
    std::string event;
    while (in >> ns >> event)
        events.emplace(event, ns);
    return events;
}

using Events = std::map<std::string, std::int64_t>;

// Waits for the program's last start-up event, showing `seen` what has arrived at each look;
// empty when the program died or took over 30 s.
Events awaitEvent(Child &child, const fs::path &trace, const std::string &event,
                  const std::function<void(const Events &)> &seen = {})
{
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && child.running()) {
        auto events = readTrace(trace);
        if (seen)
            seen(events);
        if (events.count(event))
            return events;
        sleepMs(1);
    }
    return {};
}

std::string readFile(const fs::path &file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long statusField(const std::string &status, const std::string &field)
{
    const auto at = status.find(field + ":");
    return at == std::string::npos
               ? -1
               : std::strtol(status.c_str() + at + field.size() + 1, nullptr, 10);
}

// CPU time (ns, from the scheduler) and context switches of each thread of a process.
struct ThreadSample
{
    std::int64_t cpuNs = 0;
    std::int64_t switches = 0;
};
using CpuSample = std::map<std::string, ThreadSample>;

CpuSample sampleCpu(pid_t pid)
{
    CpuSample s;
    std::error_code ec;
    for (const auto &task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        ThreadSample &t = s[task.path().filename().string()];
        std::ifstream sched(task.path() / "schedstat");
        sched >> t.cpuNs;
        const std::string status = readFile(task.path() / "status");
        t.switches = std::max(0L, statusField(status, "voluntary_ctxt_switches")) +
                     std::max(0L, statusField(status, "nonvoluntary_ctxt_switches"));
    }
    return s;
}

// What the threads alive at the end used since `before`; a thread that ended in between is
// missed (the pool threads Qt ends after a while of doing nothing).
ThreadSample used(const CpuSample &before, const CpuSample &after)
{
    ThreadSample total;
    for (const auto &[tid, t] : after) {
        const auto was = before.find(tid);
        total.cpuNs += t.cpuNs - (was == before.end() ? 0 : was->second.cpuNs);
        total.switches += t.switches - (was == before.end() ? 0 : was->second.switches);
    }
    return total;
}

struct Options
{
    std::string veltrix;
    std::string minimal;
    std::string plain;
    std::map<std::string, std::string> homes;
    std::vector<Lane> lanes;
    std::string waylandRuntime;
    std::string waylandSocket;
    std::vector<std::pair<std::string, std::string>> editors;
    std::string profile;
    std::string dbus;
    int runs = 10;
    double idleSeconds = 10;
    int screenWidth = 1024;
    int screenHeight = 768;
    std::string results;
    std::string runValues;
    bool onlyStartup = false;
    std::string keySuffix;
};

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--only-startup") {
            o.onlyStartup = true;
            --i;
            continue;
        }
        if (i + 1 >= argc)
            throw std::runtime_error(key + " wants a value");
        const std::string value = argv[i + 1];
        if (key == "--veltrix")
            o.veltrix = value;
        else if (key == "--minimal")
            o.minimal = value;
        else if (key == "--plain")
            o.plain = value;
        else if (key == "--home" || key == "--editor") {
            const auto eq = value.find('=');
            if (eq == std::string::npos)
                throw std::runtime_error(key + " takes NAME=PATH");
            if (key == "--home")
                o.homes[value.substr(0, eq)] = value.substr(eq + 1);
            else
                o.editors.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (key == "--wayland") {
            const auto comma = value.find(',');
            if (comma == std::string::npos)
                throw std::runtime_error("--wayland takes RUNTIMEDIR,SOCKET");
            o.waylandRuntime = value.substr(0, comma);
            o.waylandSocket = value.substr(comma + 1);
        } else if (key == "--profile")
            o.profile = value;
        else if (key == "--dbus")
            o.dbus = value;
        else if (key == "--lane") {
            const auto comma = value.find(',');
            o.lanes.push_back(
                {value.substr(0, comma),
                 comma == std::string::npos ? 0 : pid_t(std::atoi(value.c_str() + comma + 1))});
        } else if (key == "--runs")
            o.runs = std::atoi(value.c_str());
        else if (key == "--idle-seconds")
            o.idleSeconds = std::atof(value.c_str());
        else if (key == "--screen")
            std::sscanf(value.c_str(), "%dx%d", &o.screenWidth, &o.screenHeight);
        else if (key == "--results")
            o.results = value;
        else if (key == "--run-values")
            o.runValues = value;
        else if (key == "--key-suffix")
            o.keySuffix = value;
        else
            throw std::runtime_error("Unknown option " + key);
    }
    if (o.veltrix.empty() || o.minimal.empty() || o.plain.empty() || o.lanes.size() < 2 ||
        !o.homes.count("one") || !o.homes.count("steam200") || !o.homes.count("empty"))
        throw std::runtime_error(
            "Usage: bench_process --veltrix PATH --minimal PATH --plain PATH "
            "--home one=DIR --home steam200=DIR --home empty=DIR [--home launchers=DIR] "
            "--lane DISPLAY,SERVERPID --lane DISPLAY,SERVERPID [--wayland RUNTIMEDIR,SOCKET] "
            "[--editor NAME=PATH]... [--profile FILE] [--dbus ADDRESS] "
            "[--runs N] [--idle-seconds S] [--results FILE] [--run-values FILE] "
            "[--only-startup] [--key-suffix SUFFIX]");
    return o;
}

class Bench
{
public:
    explicit Bench(Options options) : m_o(std::move(options))
    {
        // The editor as a player starts it; then the same editor where Steam holds 200
        // prefixes (to its panel, which waits for the search) and where nothing is installed
        // (first frame only), and the floors.
        m_programs = {{"veltrix", {m_o.veltrix}, "one", "panel-shown"},
                      {"veltrix_steam200", {m_o.veltrix}, "steam200", "panel-shown"},
                      {"veltrix_empty", {m_o.veltrix}, "empty", "first-paint"},
                      {"minimal", {m_o.minimal}, "one", "first-paint"},
                      {"plain", {m_o.plain}, "one", "first-paint"},
                      {"plain_text", {m_o.plain, "--text"}, "one", "first-paint"}};
        if (!m_o.waylandSocket.empty()) {
            m_programs.push_back({"veltrix_wayland", {m_o.veltrix}, "one", "panel-shown", true});
            m_programs.push_back(
                {"plain_text_wayland", {m_o.plain, "--text"}, "one", "first-paint", true});
        }
        // Where every launcher keeps prefixes besides Steam's, the game in the last searched.
        if (m_o.homes.count("launchers"))
            m_programs.push_back({"veltrix_launchers", {m_o.veltrix}, "launchers", "panel-shown"});
    }

    std::unique_ptr<Child> start(const Program &program, const Lane &lane, const fs::path &trace)
    {
        fs::remove(trace);
        std::map<std::string, std::string> env = {
            {"HOME", m_o.homes.at(program.home)},
            {"VELTRIX_TRACE_FILE", trace.string()},
        };
        if (program.wayland) {
            env["QT_QPA_PLATFORM"] = "wayland";
            env["WAYLAND_DISPLAY"] = m_o.waylandSocket;
            env["XDG_RUNTIME_DIR"] = m_o.waylandRuntime;
        } else {
            env["QT_QPA_PLATFORM"] = "xcb";
            env["DISPLAY"] = lane.display;
            env["XDG_RUNTIME_DIR"] = m_setting.runtimeDir().string();
        }
        return std::make_unique<Child>(program.argv, env, m_setting.file(program.name + ".log"));
    }

    void startup()
    {
        std::printf("== start-up and peak memory: %d runs of each, interleaved, on %s%s\n",
                    m_o.runs, m_o.lanes[0].display.c_str(),
                    m_o.waylandSocket.empty() ? "" : " and Wayland");
        for (int run = -1; run < m_o.runs; ++run) { // run -1 warms the caches and is dropped
            for (const Program &program : m_programs) {
                const fs::path trace = m_setting.file(program.name + ".trace");
                auto child = start(program, m_o.lanes[0], trace);
                // CPU the program used up to its first frame: it sleeps right after it (the
                // editor until the first tick, 1977 ms later), so a look within 1 ms of the
                // event sees it all. Less disturbed by other load than the times are.
                double cpuMs = NAN;
                const auto events =
                    awaitEvent(*child, trace, program.readyEvent, [&](const Events &seen) {
                        if (std::isnan(cpuMs) && seen.count("first-paint"))
                            cpuMs = double(used({}, sampleCpu(child->pid())).cpuNs) / 1e6;
                    });
                if (events.empty())
                    throw std::runtime_error(program.name + " did not report " +
                                             program.readyEvent + "; see " +
                                             m_setting.file(program.name + ".log").string());
                const std::string status =
                    readFile("/proc/" + std::to_string(child->pid()) + "/status");
                const double hwmMb = double(statusField(status, "VmHWM")) / 1024.0;
                child->stop();
                auto ms = [&](const char *event) {
                    const auto it = events.find(event);
                    return it == events.end() ? NAN : double(it->second - child->startNs) / 1e6;
                };
                if (run < 0)
                    continue;
                m_values["startup.main_ms." + program.name].push_back(ms("main"));
                m_values["startup.first_paint_ms." + program.name].push_back(ms("first-paint"));
                if (program.readyEvent == "panel-shown")
                    m_values["startup.panel_ms." + program.name].push_back(ms("panel-shown"));
                if (program.name == "veltrix_steam200" || program.name == "veltrix_empty" ||
                    program.name == "veltrix_launchers") {
                    // Not the editor at its usual peak: another home, or ended at the first frame.
                    std::printf("run %2d %-18s first paint %6.1f ms  panel %7.1f ms\n", run + 1,
                                program.name.c_str(), ms("first-paint"), ms("panel-shown"));
                    std::fflush(stdout);
                    sleepMs(100);
                    continue;
                }
                m_values["startup.first_paint_cpu_ms." + program.name].push_back(cpuMs);
                m_values["rss.peak_mb." + program.name].push_back(hwmMb);
                std::printf("run %2d %-8s main %6.1f ms  first paint %6.1f ms (CPU %5.1f ms)  "
                            "panel %7.1f ms  peak RSS %5.1f MB\n",
                            run + 1, program.name.c_str(), ms("main"), ms("first-paint"), cpuMs,
                            ms("panel-shown"), hwmMb);
                std::fflush(stdout);
                sleepMs(100);
            }
        }
    }

    // The pointer crosses the window row by row, 100 moves a second, for `seconds`.
    std::vector<std::string> mousePath(double seconds) const
    {
        const int x0 = (m_o.screenWidth - 400) / 2;
        const int y0 = (m_o.screenHeight - 300) / 2;
        std::vector<std::pair<int, int>> loop;
        for (int row = 0; row < 10; ++row) {
            for (int i = 0; i < 40; ++i) {
                const int x = row % 2 ? 395 - i * 10 : 5 + i * 10;
                loop.emplace_back(x0 + x, y0 + 15 + row * 30);
            }
        }
        std::vector<std::string> args = {"/usr/bin/xdotool"};
        const int moves = int(seconds * 100);
        for (int i = 0; i < moves; ++i) {
            const auto [x, y] = loop[std::size_t(i) % loop.size()];
            args.insert(args.end(),
                        {"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.01"});
        }
        return args;
    }

    void idle()
    {
        std::printf("== idle and pointer moves: %d windows of %.0f s each, veltrix on %s, "
                    "minimal on %s at the same time\n",
                    m_o.runs, m_o.idleSeconds, m_o.lanes[0].display.c_str(),
                    m_o.lanes[1].display.c_str());
        const std::vector<Program> duo = {m_programs[0], m_programs[3]}; // veltrix, minimal
        std::vector<std::unique_ptr<Child>> children;
        for (std::size_t i = 0; i < duo.size(); ++i) {
            const fs::path trace = m_setting.file(duo[i].name + ".idle.trace");
            children.push_back(start(duo[i], m_o.lanes[i], trace));
            if (awaitEvent(*children.back(), trace, duo[i].readyEvent).empty())
                throw std::runtime_error(duo[i].name + " did not come up");
        }
        sleepMs(2000); // let the start-up settle

        auto window = [&](const std::string &kind, const std::function<void()> &wait) {
            for (int run = 0; run < m_o.runs; ++run) {
                std::vector<CpuSample> before;
                std::vector<CpuSample> serverBefore;
                for (std::size_t i = 0; i < children.size(); ++i) {
                    before.push_back(sampleCpu(children[i]->pid()));
                    serverBefore.push_back(sampleCpu(m_o.lanes[i].server));
                }
                const std::int64_t t0 = nowNs();
                wait();
                const double seconds = double(nowNs() - t0) / 1e9;
                std::printf("%-5s window %2d (%.2f s):", kind.c_str(), run + 1, seconds);
                for (std::size_t i = 0; i < children.size(); ++i) {
                    const ThreadSample program = used(before[i], sampleCpu(children[i]->pid()));
                    const ThreadSample server =
                        used(serverBefore[i], sampleCpu(m_o.lanes[i].server));
                    const double pct = double(program.cpuNs) / 1e7 / seconds;
                    const double wakeups = double(program.switches) / seconds;
                    const double serverPct = double(server.cpuNs) / 1e7 / seconds;
                    const std::string &name = duo[i].name;
                    m_values[kind + ".cpu_pct." + name].push_back(pct);
                    m_values[kind + ".wakeups_per_s." + name].push_back(wakeups);
                    if (m_o.lanes[i].server > 0)
                        m_values[kind + ".xserver_cpu_pct." + name].push_back(serverPct);
                    std::printf("  %s %.4f %% of a core, %.1f wake-ups/s (X server %.3f %%)",
                                name.c_str(), pct, wakeups, serverPct);
                }
                std::printf("\n");
                std::fflush(stdout);
            }
        };

        window("idle", [&] { sleepMs(m_o.idleSeconds * 1000); });
        const auto path = mousePath(m_o.idleSeconds);
        window("mouse", [&] {
            std::vector<std::unique_ptr<Child>> movers;
            for (std::size_t i = 0; i < children.size(); ++i)
                movers.push_back(std::make_unique<Child>(
                    path, std::map<std::string, std::string>{{"DISPLAY", m_o.lanes[i].display}},
                    m_setting.file("xdotool.log")));
            for (auto &m : movers)
                m->wait();
        });
        for (auto &c : children) {
            if (!c->running())
                throw std::runtime_error("a program ended during the idle windows");
        }
    }

    // Whether `pid` has a visible window on `display` (xdotool reads _NET_WM_PID).
    bool hasWindow(pid_t pid, const std::string &display)
    {
        const fs::path out = m_setting.file("xdotool-search.out");
        fs::remove(out);
        Child search({"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)},
                     {{"DISPLAY", display}}, out);
        search.wait();
        std::error_code ec;
        return fs::file_size(out, ec) > 0 && !ec;
    }

    // Other editors a user could open a profile with, beside veltrix opening the same file:
    // process start to a visible window (polled with xdotool, the same for all), and the peak
    // memory 1.5 s later.
    void editors()
    {
        if (m_o.editors.empty() || m_o.profile.empty())
            return;
        std::vector<std::pair<std::string, std::string>> all = {{"veltrix", m_o.veltrix}};
        all.insert(all.end(), m_o.editors.begin(), m_o.editors.end());
        const Lane &lane = m_o.lanes[0];
        std::printf("== other editors opening %s: %d runs of each on %s\n", m_o.profile.c_str(),
                    m_o.runs, lane.display.c_str());
        for (int run = -1; run < m_o.runs; ++run) {
            for (const auto &[name, path] : all) {
                std::map<std::string, std::string> env = {
                    {"DISPLAY", lane.display},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"HOME", m_o.homes.at("empty")},
                    {"XDG_RUNTIME_DIR", m_setting.runtimeDir().string()},
                };
                if (!m_o.dbus.empty())
                    env["DBUS_SESSION_BUS_ADDRESS"] = m_o.dbus;
                Child child({path, m_o.profile}, env, m_setting.file(name + ".editor.log"));
                const auto deadline = Clock::now() + std::chrono::seconds(30);
                bool shown = false;
                while (!shown && Clock::now() < deadline && child.running())
                    shown = hasWindow(child.pid(), lane.display);
                const double ms = double(nowNs() - child.startNs) / 1e6;
                if (!shown)
                    throw std::runtime_error(name + " showed no window; see " +
                                             m_setting.file(name + ".editor.log").string());
                sleepMs(1500);
                const double hwmMb =
                    double(statusField(readFile("/proc/" + std::to_string(child.pid()) + "/status"),
                                       "VmHWM")) /
                    1024.0;
                child.stop();
                if (run < 0)
                    continue;
                m_values["editor.window_ms." + name].push_back(ms);
                m_values["editor.rss_mb." + name].push_back(hwmMb);
                std::printf("run %2d %-8s window %7.1f ms  peak RSS %6.1f MB\n", run + 1,
                            name.c_str(), ms, hwmMb);
                std::fflush(stdout);
                sleepMs(200);
            }
        }
    }

    bool onlyStartup() const { return m_o.onlyStartup; }

    void write() const
    {
        std::printf("== medians\n");
        std::ofstream out;
        if (!m_o.results.empty())
            out.open(m_o.results, std::ios::app);
        for (const auto &[key, values] : m_values) {
            std::printf("%-32s %.4f\n", (key + m_o.keySuffix).c_str(), bench::median(values));
            if (out)
                out << key << m_o.keySuffix << " " << bench::median(values) << "\n";
        }
        // Every run's value in run order: the programs take turns, so the n-th values of two
        // programs are a pair measured side by side, and a ratio is taken pair by pair.
        if (m_o.runValues.empty())
            return;
        std::ofstream runs(m_o.runValues, std::ios::app);
        for (const auto &[key, values] : m_values) {
            runs << key << m_o.keySuffix;
            for (const double v : values)
                runs << " " << v;
            runs << "\n";
        }
    }

private:
    Options m_o;
    Setting m_setting;
    std::vector<Program> m_programs;
    std::map<std::string, std::vector<double>> m_values;
};

} // namespace

int main(int argc, char **argv)
{
    try {
        Bench bench(parse(argc, argv));
        bench.startup();
        if (!bench.onlyStartup()) {
            bench.editors();
            bench.idle();
        }
        bench.write();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_process: %s\n", e.what());
        return 1;
    }
    return 0;
}
