#!/usr/bin/env bash
# Builds what is missing and runs every benchmark, then prints one table: each figure beside its
# reference, the ratio and the goal. Not part of the test verdict; timings are never asserted.
#
#   bench/run.sh                      # 10 runs of everything, 10 s idle windows (about 8 min)
#   BENCH_RUNS=3 BENCH_IDLE_SECONDS=2 bench/run.sh    # a quick look
#
# Results go to build/bench-results/ (results.txt holds every median, one "key value" a line;
# summary.md the Machine section and the table for BENCHMARKS.md). The Wine-written registry
# files the prefixes are made of come from VELTRIX_REGISTRY_FIXTURES (default: ../shared/fixtures,
# *.reg.xz); without them the script stops.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
# Only for the benchmarks, never for the build: jq reads Google Benchmark's and hyperfine's
# JSON; weston and qt6-wayland give the Wayland figures; ghex and okteta are the editors a user
# would otherwise open a profile with. The rest (Xvfb, xdotool, libbenchmark-dev) is the build's.
veltrix_packages+=(jq hyperfine xz-utils weston qt6-wayland dbus ghex okteta)
veltrix_ensure_packages
fixtures=${VELTRIX_REGISTRY_FIXTURES:-../shared/fixtures}
for f in wine8-win64-system.reg.xz wine8-win64-nokey-system.reg.xz; do
    [ -f "$fixtures/$f" ] || { echo "No $fixtures/$f (set VELTRIX_REGISTRY_FIXTURES)" >&2; exit 1; }
done

runs=${BENCH_RUNS:-10}
idle=${BENCH_IDLE_SECONDS:-10}
out=${BENCH_OUT:-build/bench-results}

echo "== build"
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRIX_WERROR=ON >/dev/null
fi
cmake -S . -B build -DVELTRIX_BENCH=ON >/dev/null
cmake --build build -j"$(veltrix_jobs)" --target veltrix veltrix-cli minimal_qt plain_qt \
    bench_codec bench_scan bench_window bench_animation bench_process >/dev/null
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' build/CMakeCache.txt)

rm -rf "$out"
mkdir -p "$out"
results="$out/results.txt"
: >"$results"
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR=$runtime_dir

homes=$(mktemp -d)
servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime_dir" "$homes" "${wayland_runtime:-}"
}
trap cleanup EXIT

# The homes: "one" with a real 64-bit Wine prefix holding the game's key (~/.wine); "empty";
# and "pN" with N Proton prefixes of Steam, each with a copy of a real system.reg, the game's
# last (Steam gives a non-Steam game a large app id). The game's prefix has three profiles.
echo "== homes"
xz -dc "$fixtures/wine8-win64-system.reg.xz" >"$homes/key.reg"
xz -dc "$fixtures/wine8-win64-nokey-system.reg.xz" >"$homes/nokey.reg"
game_prefix() { # prefix: the drive link, the game's folder, the key
    mkdir -p "$1/dosdevices" "$1/drive_c/Games/Halvorn"
    ln -s ../drive_c "$1/dosdevices/c:"
    build/cli/veltrix-cli demo "$1/drive_c/Games/Halvorn/PlayerProfiles" >/dev/null
    cp "$homes/key.reg" "$1/system.reg"
}
mkdir -p "$homes/empty" "$homes/one"
game_prefix "$homes/one/.wine"
steam=.local/share/Steam/steamapps/compatdata
for i in $(seq 1 199); do # copies: 200 files of their own, as on a real disk
    mkdir -p "$homes/p200/$steam/$((200000 + i))/pfx"
    cp "$homes/nokey.reg" "$homes/p200/$steam/$((200000 + i))/pfx/system.reg"
done
game_prefix "$homes/p200/$steam/3000000000/pfx"
for n in 1 50; do # the first of those files again, through links
    for i in $(seq 1 $((n - 1))); do
        mkdir -p "$homes/p$n/$steam/$((200000 + i))/pfx"
        ln "$homes/p200/$steam/$((200000 + i))/pfx/system.reg" "$homes/p$n/$steam/$((200000 + i))/pfx/"
    done
    game_prefix "$homes/p$n/$steam/3000000000/pfx"
done
profile=$homes/one/.wine/drive_c/Games/Halvorn/PlayerProfiles/Player_01.sav

# Starts an X server on a free display, or on the next of BENCH_DISPLAYS ("130 131") when set;
# sets xvfb_display and xvfb_pid.
read -r -a fixed_displays <<<"${BENCH_DISPLAYS:-}"
start_xvfb() {
    local name=$1 file="$out/xvfb-$1.display"
    : >"$file"
    local where=(-displayfd 3)
    if [ "${#fixed_displays[@]}" -gt 0 ]; then
        where=(":${fixed_displays[0]}")
        echo "${fixed_displays[0]}" >"$file"
        fixed_displays=("${fixed_displays[@]:1}")
    fi
    Xvfb "${where[@]}" -screen 0 1024x768x24 -nolisten tcp 3>>"$file" 2>"$out/xvfb-$name.log" &
    xvfb_pid=$!
    servers+=("$xvfb_pid")
    local i
    for i in $(seq 100); do
        [ -s "$file" ] && break
        sleep 0.05
    done
    [ -s "$file" ] || { echo "Xvfb did not start; see $out/xvfb-$name.log" >&2; exit 1; }
    xvfb_display=":$(head -n1 "$file")"
    for i in $(seq 100); do
        [ -S "/tmp/.X11-unix/X${xvfb_display#:}" ] && break
        sleep 0.05
    done
}
start_xvfb a
display_a=$xvfb_display pid_a=$xvfb_pid
start_xvfb b
display_b=$xvfb_display pid_b=$xvfb_pid

# A Wayland compositor without a screen, for the Wayland figures.
wayland_runtime=$(mktemp -d)
chmod 700 "$wayland_runtime"
XDG_RUNTIME_DIR=$wayland_runtime weston --backend=headless-backend.so --socket=bench-wayland --idle-time=0 \
    --width=1024 --height=768 >"$out/weston.log" 2>&1 &
servers+=("$!")
# A session bus for the hex editors, which want one.
dbus_address=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$out/dbus.txt" &&
               head -n1 "$out/dbus.txt")
servers+=("$(sed -n 2p "$out/dbus.txt")")
for i in $(seq 100); do
    [ -S "$wayland_runtime/bench-wayland" ] && break
    sleep 0.05
done

commit=$(git rev-parse --short HEAD 2>/dev/null || echo '?')
git diff --quiet HEAD 2>/dev/null || commit="$commit with changes not committed"
{
    echo "machine: $(nproc) logical CPUs, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
    echo "memory: $(awk '/MemTotal/ {printf "%.1f GB", $2 / 1048576}' /proc/meminfo)," \
         "kernel $(uname -r), Debian $(cat /etc/debian_version)," \
         "Qt $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo '?')," \
         "$(c++ --version | head -n1), build type $build_type"
    echo "code measured: $commit ($(git log -1 --format=%cd --date=iso 2>/dev/null || echo '?'))"
    echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "runs: $runs, idle windows: $idle s"
} | tee "$out/machine.txt"
{
    echo "## Machine"
    echo
    echo "Written by \`bench/run.sh\` for this run."
    echo
    echo "- $(nproc) logical CPUs ($(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1))$(
        grep -q '^flags.* hypervisor' /proc/cpuinfo && echo ', a virtual machine'),"
    echo "  $(awk '/MemTotal/ {printf "%.1f GB", $2 / 1048576}' /proc/meminfo) memory," \
         "$(awk '/SwapTotal/ {print ($2 ? "swap" : "no swap")}' /proc/meminfo)."
    echo "- Debian $(cat /etc/debian_version), kernel $(uname -r)," \
         "Qt $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo '?')," \
         "$(c++ --version | head -n1), build type $build_type;" \
         "weston $(dpkg-query -W -f='${Version}' weston 2>/dev/null || echo '?')," \
         "ghex $(dpkg-query -W -f='${Version}' ghex 2>/dev/null || echo '?')," \
         "okteta $(dpkg-query -W -f='${Version}' okteta 2>/dev/null || echo '?')."
    echo "- Code measured: $commit."
    echo "- Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); runs: $runs of each," \
         "idle windows of $idle s."
} >"$out/machine.md"

# Google Benchmark: the median of $runs repetitions of each, into results.txt in ns.
gbench() {
    local program=$1
    shift
    echo "== $program"
    "build/bench/$program" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
        --benchmark_out="$out/$program.json" --benchmark_out_format=json "$@" |
        tee "$out/$program.txt" | grep -E "_median|^BM_" || true
    jq -r '.benchmarks[] | select(.aggregate_name == "median")
           | "gb.\(.run_name) \(.real_time * ({"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[.time_unit]))"' \
        "$out/$program.json" >>"$results"
}
gbench bench_codec
gbench bench_scan
QT_QPA_PLATFORM=offscreen gbench bench_window

echo "== bench_animation (Xvfb $display_a)"
DISPLAY=$display_a QT_QPA_PLATFORM=xcb build/bench/bench_animation --runs "$runs" \
    --results "$results" | tee "$out/bench_animation.txt"

echo "== discovery: veltrix-cli locate against cat of the same registry files"
for n in 1 50 200; do
    files=$(find "$homes/p$n" -name system.reg | sort | tr '\n' ' ')
    hyperfine -N --warmup 3 --runs $((runs * 3)) --export-json "$out/locate-$n.json" \
        "env HOME=$homes/p$n build/cli/veltrix-cli locate" "env HOME=$homes/p$n cat $files" \
        >"$out/locate-$n.txt"
    jq -r --arg n "$n" '.results | "discovery.locate_ms.\($n) \(.[0].median * 1000)",
                                 "discovery.cat_ms.\($n) \(.[1].median * 1000)"' \
        "$out/locate-$n.json" | tee -a "$results"
done

echo "== bench_process (Xvfb $display_a and $display_b, Wayland)"
build/bench/bench_process --veltrix build/app/veltrix --minimal build/bench/minimal_qt \
    --plain build/bench/plain_qt --home one="$homes/one" --home steam200="$homes/p200" \
    --home empty="$homes/empty" --lane "$display_a,$pid_a" --lane "$display_b,$pid_b" \
    --wayland "$wayland_runtime,bench-wayland" --editor ghex=/usr/bin/ghex \
    --editor okteta=/usr/bin/okteta --profile "$profile" --dbus "$dbus_address" \
    --runs "$runs" --idle-seconds "$idle" --results "$results" | tee "$out/bench_process.txt"

echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/machine.txt"

echo
echo "== summary (medians of $runs runs; ratio = figure / reference, compared with the goal before rounding)"
awk -v idle="$idle" -v md="$out/results.md" '
    { r[$1] = $2 }
    function fmt(x) {
        if (x == "" || x == "nan") return "-"
        return (x >= 100 ? sprintf("%.0f", x) : x >= 10 ? sprintf("%.1f", x) : x >= 1 ? sprintf("%.2f", x) : sprintf("%.4f", x))
    }
    # kind "ratio": figure / reference <= goal; "below": figure < goal; "": no goal.
    function row(fig, label, v, ref, reftext, kind, goal, goaltext,   ratio, verdict, shown) {
        ratio = (v != "" && ref != "" && ref + 0 > 0) ? v / ref : ""
        shown = ratio == "" ? "-" : sprintf("%.3f", ratio)
        verdict = ""
        if (kind == "ratio" && ratio != "") verdict = (ratio <= goal) ? "met" : "MISSED"
        if (kind == "below" && v != "") verdict = (v + 0 < goal) ? "met" : "MISSED"
        printf "%-2s %-52s %9s %9s %7s  %-10s %s\n", fig, label, fmt(v), fmt(ref), shown, goaltext, verdict
        printf "| %s | %s | %s | %s %s | %s | %s | %s |\n", fig, label, fmt(v), fmt(ref), reftext, shown, goaltext, verdict > md
    }
    END {
        printf "%-2s %-52s %9s %9s %7s  %-10s %s\n", "", "figure", "veltrix", "reference", "ratio", "goal", ""
        print "| # | Figure | veltrix | Reference | Ratio | Goal | |" > md
        print "|---|---|---:|---:|---:|---|---|" > md
        fp = r["startup.first_paint_ms.veltrix"]
        row(1, "first painted frame, Xvfb, one real prefix (ms)", fp, r["startup.first_paint_ms.minimal"], "(same first frame: two pictures)", "ratio", 1.15, "<= 1.15x")
        row(1, "first painted frame (ms) against an empty QWidget", fp, r["startup.first_paint_ms.plain"], "(plain QWidget)", "", 0, "")
        row(1, "first painted frame (ms) against one line of text", fp, r["startup.first_paint_ms.plain_text"], "(QWidget and QLabel)", "", 0, "")
        row(1, "first frame, 200 Proton prefixes, key last (ms)", r["startup.first_paint_ms.veltrix_steam200"], r["startup.first_paint_ms.veltrix_empty"], "(veltrix, empty home)", "ratio", 1.2, "<= 1.2x")
        row(1, "CPU time to first painted frame (ms) [g]", r["startup.first_paint_cpu_ms.veltrix"], r["startup.first_paint_cpu_ms.minimal"], "(minimal)", "", 0, "")
        row(1, "start to editor panel shown (ms) [a]", r["startup.panel_ms.veltrix"], r["startup.first_paint_ms.minimal"] + 4262, "(minimal + 4262 ms)", "", 0, "")
        row(1, "start to main() (ms)", r["startup.main_ms.veltrix"], r["startup.main_ms.minimal"], "(minimal)", "", 0, "")
        row(1, "building TFrmMain, offscreen (ms) [f]", r["gb.BM_CreateWindow"] / 1e6, "", "", "", 0, "")
        rss = r["rss.peak_mb.veltrix"]
        row(2, "peak RSS, panel shown, X11 (MB)", rss, r["rss.peak_mb.plain_text"], "(QWidget and QLabel)", "ratio", 1.05, "<= 1.05x")
        row(2, "peak RSS, panel shown, X11 (MB), against the others", rss, r["rss.peak_mb.plain"], "(plain QWidget)", "", 0, "")
        row(2, "peak RSS (MB) against the same first frame", rss, r["rss.peak_mb.minimal"], "(minimal)", "", 0, "")
        row(2, "peak RSS, panel shown, Wayland (MB)", r["rss.peak_mb.veltrix_wayland"], rss, "(veltrix, X11)", "ratio", 1.3, "<= 1.3x")
        row(2, "peak RSS of one line of text, Wayland (MB)", r["rss.peak_mb.plain_text_wayland"], r["rss.peak_mb.plain_text"], "(the same, X11)", "", 0, "")
        row(2, "first painted frame, Wayland (ms)", r["startup.first_paint_ms.veltrix_wayland"], fp, "(veltrix, X11)", "", 0, "")
        split("1 50 200", counts, " ")
        for (i = 1; i <= 3; i++) {
            n = counts[i]
            row(7, "veltrix-cli locate, " n " real prefixes, key last (ms)", r["discovery.locate_ms." n], r["discovery.cat_ms." n], "(cat of the same files)", n == 200 ? "ratio" : "", 1.5, n == 200 ? "<= 1.5x" : "")
        }
        row(8, "time to a visible window, opening a profile (ms)", r["editor.window_ms.veltrix"], r["editor.window_ms.ghex"], "(ghex)", "", 0, "")
        row(8, "the same (ms)", r["editor.window_ms.veltrix"], r["editor.window_ms.okteta"], "(okteta)", "", 0, "")
        row(8, "peak RSS 1.5 s after the window (MB)", r["editor.rss_mb.veltrix"], r["editor.rss_mb.ghex"], "(ghex)", "", 0, "")
        row(8, "the same (MB)", r["editor.rss_mb.veltrix"], r["editor.rss_mb.okteta"], "(okteta)", "", 0, "")
        row(3, "CPU idle over " idle " s (% of a core)", r["idle.cpu_pct.veltrix"], r["idle.cpu_pct.minimal"], "(minimal)", "below", 0.1, "< 0.1 %")
        row(3, "wake-ups idle (per s)", r["idle.wakeups_per_s.veltrix"], r["idle.wakeups_per_s.minimal"], "(minimal)", "", 0, "")
        row(3, "CPU, pointer moving " idle " s (% of a core)", r["mouse.cpu_pct.veltrix"], r["mouse.cpu_pct.minimal"], "(minimal)", "", 0, "")
        row(3, "X server CPU, pointer moving (% of a core)", r["mouse.xserver_cpu_pct.veltrix"], r["mouse.xserver_cpu_pct.minimal"], "(minimal)", "", 0, "")
        row(4, "LoadProfile step, handler (us) [b]", r["gb.BM_LoadProfileStep"] / 1e3, 1000, "(goal)", "below", 1000, "< 1000 us")
        row(4, "LoadProfile step and its paints (us) [b]", r["gb.BM_LoadProfileStepPainted"] / 1e3, 1000, "(goal)", "below", 1000, "< 1000 us")
        row(4, "ReadProfile + WriteProfile (us) [c]", r["gb.BM_ReadWriteProfile"] / 1e3, r["gb.BM_FloorOpenPreadPwrite"] / 1e3, "(open, pread, pwrite, fsync)", "ratio", 3, "<= 3x")
        row(4, "ReadProfile (us) [c]", r["gb.BM_ReadProfile"] / 1e3, "", "", "", 0, "")
        row(4, "WriteProfile (us) [c]", r["gb.BM_WriteProfile"] / 1e3, "", "", "", 0, "")
        row(4, "pread + pwrite, descriptor kept open (us)", r["gb.BM_FloorPreadPwriteOnly"] / 1e3, "", "", "", 0, "")
        split("10 1000 100000", sizes, " ")
        for (i = 1; i <= 3; i++) {
            n = sizes[i]
            row(5, "scanFolder, " n " files (ms) [d]", r["gb.BM_ScanFolder/" n] / 1e6, r["gb.BM_FloorReaddir/" n] / 1e6, "(readdir)", n == 100000 ? "below" : "", 500, n == 100000 ? "< 500 ms" : "")
        }
        for (i = 1; i <= 3; i++) {
            n = sizes[i]
            row(5, "FindProfiles, " n " files (ms) [d]", r["gb.BM_FindProfiles/" n] / 1e6, r["gb.BM_FloorReaddir/" n] / 1e6, "(readdir)", n == 100000 ? "below" : "", 500, n == 100000 ? "< 500 ms" : "")
        }
        row(6, "intro tick error vs timeline, median (ms)", r["anim.intro.timeline_median_abs_ms"], 5, "(goal)", "below", 5, "< 5 ms")
        row(6, "intro tick error vs timeline, largest (ms)", r["anim.intro.timeline_max_abs_ms"], 20, "(goal)", "below", 20, "< 20 ms")
        row(6, "outro tick error vs timeline, median (ms)", r["anim.outro.timeline_median_abs_ms"], 5, "(goal)", "below", 5, "< 5 ms")
        row(6, "outro tick error vs timeline, largest (ms)", r["anim.outro.timeline_max_abs_ms"], 20, "(goal)", "below", 20, "< 20 ms")
        row(6, "tick interval error, median (ms) [e]", r["anim.intro.interval_median_abs_ms"] > r["anim.outro.interval_median_abs_ms"] ? r["anim.intro.interval_median_abs_ms"] : r["anim.outro.interval_median_abs_ms"], 5, "(goal)", "below", 5, "< 5 ms")
        row(6, "tick handler, longest (ms)", r["anim.intro.handler_max_ms"] > r["anim.outro.handler_max_ms"] ? r["anim.intro.handler_max_ms"] : r["anim.outro.handler_max_ms"], "", "", "", 0, "")
        print ""
        print "[a] reference: the minimal program'"'"'s first frame plus the designed 4262 ms of the intro"
        print "[b] reference: the goal; offscreen, stepping back and forth through 1,000 profiles"
        print "[c] reference: open + pread 161 bytes + close, open + pwrite 161 bytes + fsync + close (a save counts once it is on the disk)"
        print "[d] reference: readdir of the same folder (names only, unmatched, unsorted)"
        print "[e] the larger of intro and outro"
        print "[f] part of the first figure: controls, pictures, glyphs, masks and FormCreate"
        print "[g] all threads, from the scheduler; less disturbed by other load than the time"
    }' "$results" | tee "$out/summary.txt"
{
    cat "$out/machine.md"
    echo
    echo "## Results"
    echo
    cat "$out/results.md"
    echo
    grep '^\[[a-g]\] ' "$out/summary.txt" | sed 's/$/./'
} >"$out/summary.md"
echo
echo "Machine section and table for BENCHMARKS.md: $out/summary.md"
