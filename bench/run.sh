#!/usr/bin/env bash
# Builds what is missing and runs every benchmark, then prints one table: each figure beside its
# reference, the ratio and the goal. Not part of the test verdict; timings are never asserted.
#
#   bench/run.sh                      # 10 runs of everything, 10 s idle windows (about 8 min)
#   BENCH_RUNS=3 BENCH_IDLE_SECONDS=2 bench/run.sh    # a quick look
#
# Results go to build/bench-results/ (results.txt holds every median, one "key value" a line).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
# jq reads Google Benchmark's JSON; the rest (Xvfb, xdotool, libbenchmark-dev) is the build's.
veltrix_packages+=(jq)
veltrix_ensure_packages

runs=${BENCH_RUNS:-10}
idle=${BENCH_IDLE_SECONDS:-10}
out=${BENCH_OUT:-build/bench-results}

echo "== build"
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRIX_WERROR=ON >/dev/null
fi
cmake -S . -B build -DVELTRIX_BENCH=ON >/dev/null
cmake --build build -j"$(veltrix_jobs)" --target veltrix minimal_qt bench_codec bench_scan \
    bench_window bench_animation bench_process >/dev/null
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' build/CMakeCache.txt)

rm -rf "$out"
mkdir -p "$out"
results="$out/results.txt"
: >"$results"
runtime_dir=$(mktemp -d)
chmod 700 "$runtime_dir"
export XDG_RUNTIME_DIR=$runtime_dir

servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime_dir"
}
trap cleanup EXIT

# Starts an X server on a free display; sets xvfb_display and xvfb_pid.
start_xvfb() {
    local name=$1 file="$out/xvfb-$1.display"
    : >"$file"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$file" 2>"$out/xvfb-$name.log" &
    xvfb_pid=$!
    servers+=("$xvfb_pid")
    local i
    for i in $(seq 100); do
        [ -s "$file" ] && break
        sleep 0.05
    done
    [ -s "$file" ] || { echo "Xvfb did not start; see $out/xvfb-$name.log" >&2; exit 1; }
    xvfb_display=":$(head -n1 "$file")"
}
start_xvfb a
display_a=$xvfb_display pid_a=$xvfb_pid
start_xvfb b
display_b=$xvfb_display pid_b=$xvfb_pid

{
    echo "machine: $(nproc) logical CPUs, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
    echo "memory: $(awk '/MemTotal/ {printf "%.1f GB", $2 / 1048576}' /proc/meminfo)," \
         "kernel $(uname -r), Debian $(cat /etc/debian_version)," \
         "Qt $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo '?')," \
         "$(c++ --version | head -n1), build type $build_type"
    echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "runs: $runs, idle windows: $idle s"
} | tee "$out/machine.txt"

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

echo "== bench_process (Xvfb $display_a and $display_b)"
build/bench/bench_process --veltrix build/app/veltrix --minimal build/bench/minimal_qt \
    --lane "$display_a,$pid_a" --lane "$display_b,$pid_b" --runs "$runs" --idle-seconds "$idle" \
    --results "$results" | tee "$out/bench_process.txt"

echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/machine.txt"

echo
echo "== summary (medians of $runs runs; ratio = figure / reference)"
awk -v idle="$idle" '
    { r[$1] = $2 }
    function fmt(x) {
        if (x == "" || x == "nan") return "-"
        return (x >= 100 ? sprintf("%.0f", x) : x >= 10 ? sprintf("%.1f", x) : x >= 1 ? sprintf("%.2f", x) : sprintf("%.4f", x))
    }
    # kind "ratio": ratio <= goal; "below": figure < goal; "": no goal.
    function row(fig, label, v, ref, kind, goal, goaltext,   ratio, verdict) {
        ratio = (v != "" && ref != "" && ref + 0 > 0) ? sprintf("%.2f", v / ref) : "-"
        verdict = ""
        if (kind == "ratio" && ratio != "-") verdict = (ratio + 0 <= goal) ? "met" : "MISSED"
        if (kind == "below" && v != "") verdict = (v + 0 < goal) ? "met" : "MISSED"
        printf "%-2s %-46s %11s %11s %7s  %-12s %s\n", fig, label, fmt(v), fmt(ref), ratio, goaltext, verdict
    }
    END {
        printf "%-2s %-46s %11s %11s %7s  %-12s %s\n", "", "figure", "veltrix", "reference", "ratio", "goal", ""
        row(1, "start to first painted frame, Xvfb (ms)", r["startup.first_paint_ms.veltrix"], r["startup.first_paint_ms.minimal"], "ratio", 1.15, "<= 1.15x")
        row(1, "CPU time to first painted frame (ms) [g]", r["startup.first_paint_cpu_ms.veltrix"], r["startup.first_paint_cpu_ms.minimal"], "", 0, "")
        row(1, "start to editor panel shown (ms) [a]", r["startup.panel_ms.veltrix"], r["startup.first_paint_ms.minimal"] + 4262, "", 0, "")
        row(1, "start to main() (ms)", r["startup.main_ms.veltrix"], r["startup.main_ms.minimal"], "", 0, "")
        row(1, "building TFrmMain, offscreen (ms) [f]", r["gb.BM_CreateWindow"] / 1e6, "", "", 0, "")
        row(2, "peak resident memory, panel shown (MB)", r["rss.peak_mb.veltrix"], r["rss.peak_mb.minimal"], "ratio", 1.25, "<= 1.25x")
        row(3, "CPU idle over " idle " s (% of a core)", r["idle.cpu_pct.veltrix"], r["idle.cpu_pct.minimal"], "below", 0.1, "< 0.1 %")
        row(3, "wake-ups idle (per s)", r["idle.wakeups_per_s.veltrix"], r["idle.wakeups_per_s.minimal"], "", 0, "")
        row(3, "CPU, pointer moving " idle " s (% of a core)", r["mouse.cpu_pct.veltrix"], r["mouse.cpu_pct.minimal"], "", 0, "")
        row(3, "X server CPU, pointer moving (% of a core)", r["mouse.xserver_cpu_pct.veltrix"], r["mouse.xserver_cpu_pct.minimal"], "", 0, "")
        row(4, "LoadProfile step, handler (us) [b]", r["gb.BM_LoadProfileStep"] / 1e3, 1000, "below", 1000, "< 1000 us")
        row(4, "LoadProfile step and its paints (us) [b]", r["gb.BM_LoadProfileStepPainted"] / 1e3, 1000, "below", 1000, "< 1000 us")
        row(4, "ReadProfile + WriteProfile (us) [c]", r["gb.BM_ReadWriteProfile"] / 1e3, r["gb.BM_FloorOpenPreadPwrite"] / 1e3, "ratio", 3, "<= 3x")
        row(4, "ReadProfile (us) [c]", r["gb.BM_ReadProfile"] / 1e3, "", "", 0, "")
        row(4, "WriteProfile (us) [c]", r["gb.BM_WriteProfile"] / 1e3, "", "", 0, "")
        row(4, "pread + pwrite, descriptor kept open (us)", r["gb.BM_FloorPreadPwriteOnly"] / 1e3, "", "", 0, "")
        split("10 1000 100000", sizes, " ")
        for (i = 1; i <= 3; i++) {
            n = sizes[i]
            row(5, "scanFolder, " n " files (ms) [d]", r["gb.BM_ScanFolder/" n] / 1e6, r["gb.BM_FloorReaddir/" n] / 1e6, n == 100000 ? "below" : "", 500, n == 100000 ? "< 500 ms" : "")
        }
        for (i = 1; i <= 3; i++) {
            n = sizes[i]
            row(5, "FindProfiles, " n " files (ms) [d]", r["gb.BM_FindProfiles/" n] / 1e6, r["gb.BM_FloorReaddir/" n] / 1e6, n == 100000 ? "below" : "", 500, n == 100000 ? "< 500 ms" : "")
        }
        for (i = 1; i <= 3; i++) {
            n = sizes[i]
            row(5, "scanFolder per file, " n " files (ns)", r["gb.BM_ScanFolder/" n] / n, r["gb.BM_ScanFolder/1000"] / 1000, "", 0, "linear")
        }
        row(6, "intro tick error vs timeline, median (ms)", r["anim.intro.timeline_median_abs_ms"], 5, "below", 5, "< 5 ms")
        row(6, "intro tick error vs timeline, largest (ms)", r["anim.intro.timeline_max_abs_ms"], 20, "below", 20, "< 20 ms")
        row(6, "outro tick error vs timeline, median (ms)", r["anim.outro.timeline_median_abs_ms"], 5, "below", 5, "< 5 ms")
        row(6, "outro tick error vs timeline, largest (ms)", r["anim.outro.timeline_max_abs_ms"], 20, "below", 20, "< 20 ms")
        row(6, "tick interval error, median (ms) [e]", r["anim.intro.interval_median_abs_ms"] > r["anim.outro.interval_median_abs_ms"] ? r["anim.intro.interval_median_abs_ms"] : r["anim.outro.interval_median_abs_ms"], 5, "below", 5, "< 5 ms")
        row(6, "tick handler, longest (ms)", r["anim.intro.handler_max_ms"] > r["anim.outro.handler_max_ms"] ? r["anim.intro.handler_max_ms"] : r["anim.outro.handler_max_ms"], "", "", 0, "")
        print ""
        print "[a] reference: the minimal program'"'"'s first frame plus the designed 4262 ms of the intro"
        print "[b] reference: the goal; offscreen, stepping back and forth through 1,000 profiles"
        print "[c] reference: open + pread 161 bytes + close, open + pwrite 161 bytes + close"
        print "[d] reference: readdir of the same folder (names only, unmatched, unsorted)"
        print "[e] the larger of intro and outro"
        print "[f] part of the first figure: controls, pictures, glyphs, masks and FormCreate"
        print "[g] all threads, from the scheduler; less disturbed by other load than the time"
    }' "$results" | tee "$out/summary.txt"
