#!/usr/bin/env bash
# Builds what is missing and runs every benchmark, then prints one table: each figure beside its
# reference, the ratio and the goal. Not part of the test verdict; timings are never asserted.
#
#   bench/run.sh                      # 10 runs of everything, 10 s idle windows (about 12 min)
#   BENCH_RUNS=3 BENCH_IDLE_SECONDS=2 bench/run.sh    # a quick look
#   BENCH_JOBS=4 bench/run.sh         # build with 4 jobs (default: one a logical CPU)
#   BENCH_SMALL_CORES=2,3 bench/run.sh  # the small machine's two cores (default: 0,1)
#
# Every ratio is taken pair by pair: the two programs run in turn (A B A B ...), each pair's
# ratio is taken, and the table gives the median of those ratios and their spread (min-max).
#
# Results go to build/bench-results/ (results.txt holds every median, one "key value" a line;
# runs.txt every run's value in run order, "key v1 v2 ..."; summary.md the Machine section and
# the table for BENCHMARKS.md). The Wine-written registry
# files the prefixes are made of come from VELTRIX_REGISTRY_FIXTURES (default: ../shared/fixtures,
# *.reg.xz); without them the script stops.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
# Only for the benchmarks, never for the build: jq reads Google Benchmark's JSON; time gives
# /usr/bin/time's peak memory; strace counts the system calls of the search; weston and
# qt6-wayland give the Wayland figures; ghex and okteta are the editors a user would otherwise
# open a profile with. The rest (Xvfb, xdotool, libbenchmark-dev) is the build's.
veltrix_packages+=(jq time strace xz-utils weston qt6-wayland dbus ghex okteta)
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
cmake --build build -j"${BENCH_JOBS:-$(veltrix_jobs)}" --target veltrix veltrix-cli minimal_qt \
    plain_qt make_profiles show_floor bench_codec bench_scan bench_window bench_animation \
    bench_process >/dev/null
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' build/CMakeCache.txt)

rm -rf "$out"
mkdir -p "$out"
results="$out/results.txt"
runs_file="$out/runs.txt"
: >"$results"
: >"$runs_file"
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
# "launchers": the 200 Proton prefixes of p200 (their files again, through links), the game's
# without the game, and 20 prefixes of every launcher, each a copy of a real system.reg, found through the
# launcher's own files: Heroic's GamesConfig (10 native, 10 of the Flatpak), Lutris' games (10
# and 10), Bottles' bottles (10 and 10), PlayOnLinux's prefixes and CrossOver's bottles. The
# game is in the last one searched, CrossOver's twentieth bottle.
l=$homes/launchers
for i in $(seq 1 199); do
    mkdir -p "$l/$steam/$((200000 + i))/pfx"
    ln "$homes/p200/$steam/$((200000 + i))/pfx/system.reg" "$l/$steam/$((200000 + i))/pfx/"
done
mkdir -p "$l/$steam/3000000000/pfx"
cp "$homes/nokey.reg" "$l/$steam/3000000000/pfx/system.reg"
launcher_prefixes=()
for i in $(seq -w 1 20); do
    if [ "$i" -le 10 ]; then heroic=$l/.config/heroic lutris=$l/.config/lutris
                             bottles=$l/.local/share/bottles/bottles
    else heroic=$l/.var/app/com.heroicgameslauncher.hgl/config/heroic
         lutris=$l/.var/app/net.lutris.Lutris/config/lutris
         bottles=$l/.var/app/com.usebottles.bottles/data/bottles/bottles; fi
    mkdir -p "$heroic/GamesConfig" "$lutris/games"
    printf '{\n  "game%s": {\n    "winePrefix": "~/Games/Heroic/Prefixes/Game %s",\n    "wineVersion": {\n      "bin": "/usr/bin/wine",\n      "name": "Wine Default",\n      "type": "wine"\n    }\n  },\n  "version": "v0",\n  "explicit": true\n}\n' \
        "$i" "$i" >"$heroic/GamesConfig/game$i.json"
    printf 'game:\n  exe: %s/Games/game-%s/drive_c/game.exe\n  prefix: %s/Games/game-%s\nsystem: {}\nwine:\n  version: lutris-GE-Proton8-26-x86_64\n' \
        "$l" "$i" "$l" "$i" >"$lutris/games/game-$i-1700000000.yml"
    mkdir -p "$l/.cxoffice/Game $i"
    printf '[Bottle]\n"Template" = "win10_64"\n' >"$l/.cxoffice/Game $i/cxbottle.conf"
    launcher_prefixes+=("$l/Games/Heroic/Prefixes/Game $i" "$l/Games/game-$i" "$bottles/Game $i"
                        "$l/.PlayOnLinux/wineprefix/Game $i")
    [ "$i" -lt 20 ] && launcher_prefixes+=("$l/.cxoffice/Game $i")
done
for p in "${launcher_prefixes[@]}"; do
    mkdir -p "$p/drive_c"
    cp "$homes/nokey.reg" "$p/system.reg"
done
game_prefix "$l/.cxoffice/Game 20"
profile=$homes/one/.wine/drive_c/Games/Halvorn/PlayerProfiles/Player_01.sav

# Starts an X server on a free display, or on the next of BENCH_DISPLAYS ("130 131 132") when
# set, run through the command words after the name (taskset); sets xvfb_display and xvfb_pid.
read -r -a fixed_displays <<<"${BENCH_DISPLAYS:-}"
start_xvfb() {
    local name=$1 file="$out/xvfb-$1.display"
    shift
    : >"$file"
    local where=(-displayfd 3)
    if [ "${#fixed_displays[@]}" -gt 0 ]; then
        where=(":${fixed_displays[0]}")
        echo "${fixed_displays[0]}" >"$file"
        fixed_displays=("${fixed_displays[@]:1}")
    fi
    "$@" Xvfb "${where[@]}" -screen 0 1024x768x24 -nolisten tcp 3>>"$file" 2>"$out/xvfb-$name.log" &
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
# A small machine: two cores for the programs and their X server alike.
small=${BENCH_SMALL_CORES:-0,1}
on_small=(taskset -c "$small")
start_xvfb small "${on_small[@]}"
display_small=$xvfb_display pid_small=$xvfb_pid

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

# Google Benchmark: $runs repetitions of each, in random order among the others of the same
# program (so that a figure and its reference alternate), the median into results.txt and
# every repetition into runs.txt, in ns; the k-th repetitions of two benchmarks are a pair.
gbench() {
    local program=$1
    shift
    echo "== $program"
    "build/bench/$program" --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
        --benchmark_display_aggregates_only=true \
        --benchmark_out="$out/$program.json" --benchmark_out_format=json "$@" |
        tee "$out/$program.txt" | grep -E "_median|^BM_" || true
    local ns='.real_time * ({"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[.time_unit])'
    jq -r ".benchmarks[] | select(.aggregate_name == \"median\") | \"gb.\\(.run_name) \\($ns)\"" \
        "$out/$program.json" >>"$results"
    jq -r "[.benchmarks[] | select(.run_type == \"iteration\")] | group_by(.run_name)[]
           | \"gb.\\(.[0].run_name) \" + (sort_by(.repetition_index) | map($ns | tostring) | join(\" \"))" \
        "$out/$program.json" >>"$runs_file"
}

median_of() { # the median of the numbers on standard input, one a line
    sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# pairs KEY_A KEY_B N 'COMMAND A' 'COMMAND B': one warm-up of each, then N pairs, A B A B ...,
# each command timed as a whole by the shell's clock (the same fork and exec for both). Every
# run's time in ms goes into runs.txt in run order, the medians into results.txt. The commands
# are shell words, with their own redirections.
pairs() {
    local key_a=$1 key_b=$2 n=$3 a=$4 b=$5 i t0 t1 t2
    local times_a=() times_b=()
    eval "$a" && eval "$b" || { echo "A command failed: $a / $b" >&2; exit 1; }
    for ((i = 0; i < n; i++)); do
        t0=${EPOCHREALTIME/[.,]/}
        eval "$a"
        t1=${EPOCHREALTIME/[.,]/}
        eval "$b"
        t2=${EPOCHREALTIME/[.,]/}
        times_a+=("$((t1 - t0))")
        times_b+=("$((t2 - t1))")
    done
    local key times
    for key in "$key_a" "$key_b"; do
        if [ "$key" = "$key_a" ]; then times=("${times_a[@]}"); else times=("${times_b[@]}"); fi
        echo "$key$(printf ' %s' "${times[@]}")" | awk '{ for (i = 2; i <= NF; i++) $i = $i / 1000 } 1' >>"$runs_file"
        echo "$key $(printf '%s\n' "${times[@]}" | median_of | awk '{ print $1 / 1000 }')" | tee -a "$results"
    done
}

# peak_mb COMMAND...: the command's peak resident memory in MB, by /usr/bin/time -v.
peak_mb() {
    /usr/bin/time -v -o "$out/time-v.txt" "$@" >/dev/null
    awk -F': ' '/Maximum resident set size/ { print $2 / 1024 }' "$out/time-v.txt"
}

gbench bench_codec
gbench bench_scan
QT_QPA_PLATFORM=offscreen gbench bench_window

echo "== bench_animation (Xvfb $display_a)"
DISPLAY=$display_a QT_QPA_PLATFORM=xcb build/bench/bench_animation --runs "$runs" \
    --results "$results" --run-values "$runs_file" | tee "$out/bench_animation.txt"

echo "== discovery: veltrix-cli locate against cat of the same registry files, $((runs * 3)) pairs"
for n in 1 50 200; do
    files=$(find "$homes/p$n" -name system.reg | sort | tr '\n' ' ')
    pairs "discovery.locate_ms.$n" "discovery.cat_ms.$n" $((runs * 3)) \
        "env HOME=$homes/p$n build/cli/veltrix-cli locate >/dev/null" \
        "env HOME=$homes/p$n cat $files >/dev/null"
done
for n in 1 200; do # the small machine: both on its two cores
    files=$(find "$homes/p$n" -name system.reg | sort | tr '\n' ' ')
    pairs "discovery.locate_ms.$n.2cores" "discovery.cat_ms.$n.2cores" $((runs * 3)) \
        "${on_small[*]} env HOME=$homes/p$n build/cli/veltrix-cli locate >/dev/null" \
        "${on_small[*]} env HOME=$homes/p$n cat $files >/dev/null"
done
# Every launcher's prefixes after Steam's: the same, against cat of every registry file read.
mapfile -t launcher_files < <(find "$l" -name system.reg | sort)
pairs "discovery.locate_ms.launchers" "discovery.cat_ms.launchers" $((runs * 3)) \
    "env HOME=$l build/cli/veltrix-cli locate >/dev/null" \
    "cat \"\${launcher_files[@]}\" >/dev/null"
echo "discovery.files.launchers ${#launcher_files[@]}" | tee -a "$results"
# Links that are not links, looked up on the way (each prefix has one drive link to read).
HOME=$homes/p200 strace -f -qq -e trace=readlink,readlinkat -o "$out/locate-200.strace" \
    build/cli/veltrix-cli locate >/dev/null
echo "discovery.readlink_failed.200 $(grep -c '= -1 ' "$out/locate-200.strace" || true)" | tee -a "$results"

# show's floor: one process that opens, reads and closes each profile and writes as many bytes in
# writes of the size show writes in (kShowChunk, cli/ShowJson.h), to a file in the same folder
# or into a pipe to cat; and, as before, cat of the profiles and cat of the JSON.
chunk=65536
echo "== veltrix-cli show --json and --jsonl against the one-process floor and against cat"
for n in 1000 4000 20000; do
    build/bench/make_profiles "$homes/show$n" "$n"
    # The files in name order, as a shell glob gives them.
    profiles=("$homes/show$n"/*.sav)
    printf '%s\n' "${profiles[@]}" >"$homes/show$n.list"
    # What the command line itself takes: the arguments and their pointers.
    echo "show.cmdline_mb.$n $(printf '%s\0' show --json "${profiles[@]}" | wc -c |
        awk -v n="$n" '{ print ($1 + 8 * (n + 4)) / 1048576 }')" | tee -a "$results"
    for form in json jsonl; do
        build/cli/veltrix-cli show --"$form" "${profiles[@]}" >"$homes/show$n.$form"
        bytes=$(stat -c %s "$homes/show$n.$form")
        echo "show.${form}_bytes.$n $bytes" | tee -a "$results"
        pairs "show.${form}_file_ms.$n" "show.${form}_floor_file_ms.$n" "$runs" \
            "build/cli/veltrix-cli show --$form \"\${profiles[@]}\" >$homes/show.out" \
            "build/bench/show_floor $bytes $chunk \"\${profiles[@]}\" >$homes/show.out"
        pairs "show.${form}_pipe_ms.$n" "show.${form}_floor_pipe_ms.$n" "$runs" \
            "build/cli/veltrix-cli show --$form \"\${profiles[@]}\" | cat >/dev/null" \
            "build/bench/show_floor $bytes $chunk \"\${profiles[@]}\" | cat >/dev/null"
        # Fewer pairs for the larger sets: each run takes four and twenty times as long.
        pairs "show.${form}_ms.$n" "show.${form}_cat_ms.$n" $((n > 1000 ? (runs + 1) / 2 : runs)) \
            "build/cli/veltrix-cli show --$form \"\${profiles[@]}\" >/dev/null" \
            "cat \"\${profiles[@]}\" >/dev/null; cat $homes/show$n.$form >/dev/null"
    done
    rm -f "$homes/show.out"
done
for form in json jsonl; do # the sizes in turn, so that their ratios are taken pair by pair
    peaks_1000=() peaks_4000=() peaks_20000=()
    for i in 1 2 3; do
        for n in 1000 4000 20000; do
            mapfile -t profiles <"$homes/show$n.list"
            declare -n peaks=peaks_$n
            peaks+=("$(peak_mb build/cli/veltrix-cli show --"$form" "${profiles[@]}")")
            unset -n peaks
        done
    done
    for n in 1000 4000 20000; do
        declare -n peaks=peaks_$n
        cmdline=$(awk -v k="show.cmdline_mb.$n" '$1 == k { print $2 }' "$results")
        echo "show.${form}_peak_mb.$n ${peaks[*]}" >>"$runs_file"
        echo "show.${form}_peak_mb.$n $(printf '%s\n' "${peaks[@]}" | median_of)" | tee -a "$results"
        echo "show.${form}_peak_net_mb.$n $(printf '%s\n' "${peaks[@]}" | awk -v c="$cmdline" '{ printf " %s", $1 - c }')" >>"$runs_file"
        echo "show.${form}_peak_net_mb.$n $(printf '%s\n' "${peaks[@]}" | median_of | awk -v c="$cmdline" '{ print $1 - c }')" |
            tee -a "$results"
        unset -n peaks
    done
done
echo "show.cat_peak_mb.1000 $(mapfile -t profiles <"$homes/show1000.list"; peak_mb cat "${profiles[@]}")" |
    tee -a "$results"

echo "== bench_process (Xvfb $display_a and $display_b, Wayland)"
build/bench/bench_process --veltrix build/app/veltrix --minimal build/bench/minimal_qt \
    --plain build/bench/plain_qt --home one="$homes/one" --home steam200="$homes/p200" \
    --home empty="$homes/empty" --home launchers="$l" --lane "$display_a,$pid_a" --lane "$display_b,$pid_b" \
    --wayland "$wayland_runtime,bench-wayland" --editor ghex=/usr/bin/ghex \
    --editor okteta=/usr/bin/okteta --profile "$profile" --dbus "$dbus_address" \
    --runs "$runs" --idle-seconds "$idle" --results "$results" --run-values "$runs_file" |
    tee "$out/bench_process.txt"

echo "== start-up on two cores ($small), with its X server $display_small on them too"
"${on_small[@]}" build/bench/bench_process --veltrix build/app/veltrix \
    --minimal build/bench/minimal_qt --plain build/bench/plain_qt --home one="$homes/one" \
    --home steam200="$homes/p200" --home empty="$homes/empty" \
    --lane "$display_small,$pid_small" --lane "$display_small,$pid_small" --runs "$runs" \
    --only-startup --key-suffix .2cores --results "$results" --run-values "$runs_file" |
    tee "$out/bench_process_2cores.txt"

echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/machine.txt"

echo
echo "== summary (medians of $runs runs; ratio: the median of the per-pair ratios figure / reference, compared with the goal before rounding, and their spread)"
awk -v idle="$idle" -v small="$small" -v md="$out/results.md" '
    FILENAME == ARGV[1] { runs[$1] = NF - 1; for (i = 2; i <= NF; i++) run[$1, i - 1] = $i; next }
    { r[$1] = $2 }
    function fmt(x) {
        if (x == "" || x == "nan") return "-"
        return (x >= 100 ? sprintf("%.0f", x) : x >= 10 ? sprintf("%.1f", x) : x >= 1 ? sprintf("%.2f", x) : sprintf("%.4f", x))
    }
    # The ratios of the runs of ka and kb taken pair by pair (the n-th of each), sorted into
    # pr[1..n]; returns n, 0 when the two have no runs of the same count.
    function pairRatios(ka, kb,   n, i, j, x) {
        n = 0
        if (ka == "" || kb == "" || !(ka in runs) || runs[ka] != runs[kb]) return 0
        for (i = 1; i <= runs[ka]; i++) {
            if (run[ka, i] == "nan" || run[kb, i] == "nan" || run[kb, i] + 0 <= 0) continue
            x = run[ka, i] / run[kb, i]
            for (j = n; j >= 1 && pr[j] > x; j--) pr[j + 1] = pr[j]
            pr[j + 1] = x
            n++
        }
        return n
    }
    # kind "ratio": figure / reference <= goal; "every": the same for each per-pair ratio; "below":
    # figure < goal; "": no goal. With the keys ka and kb of two figures measured in turn, the
    # ratio is the median of the per-pair ratios.
    function row(fig, label, v, ref, reftext, kind, goal, goaltext, ka, kb,   ratio, verdict, shown, spread, n) {
        ratio = (v != "" && ref != "" && ref + 0 > 0) ? v / ref : ""
        spread = ""
        n = pairRatios(ka, kb)
        if (n > 0) {
            ratio = n % 2 ? pr[(n + 1) / 2] : (pr[n / 2] + pr[n / 2 + 1]) / 2
            spread = sprintf("%.2f-%.2f", pr[1], pr[n])
        }
        shown = ratio == "" ? "-" : sprintf("%.3f", ratio)
        verdict = ""
        if (kind == "ratio" && ratio != "") verdict = (ratio <= goal) ? "met" : "MISSED"
        if (kind == "every" && ratio != "") verdict = ((n > 0 ? pr[n] : ratio) <= goal) ? "met" : "MISSED"
        if (kind == "below" && v != "") verdict = (v + 0 < goal) ? "met" : "MISSED"
        printf "%-2s %-56s %9s %9s %7s %-11s  %-10s %s\n", fig, label, fmt(v), fmt(ref), shown, spread, goaltext, verdict
        printf "| %s | %s | %s | %s %s | %s | %s | %s | %s |\n", fig, label, fmt(v), fmt(ref), reftext, shown, spread, goaltext, verdict > md
    }
    END {
        printf "%-2s %-56s %9s %9s %7s %-11s  %-10s %s\n", "", "figure", "veltrix", "reference", "ratio", "spread", "goal", ""
        print "| # | Figure | veltrix | Reference | Ratio | Spread of the pairs | Goal | |" > md
        print "|---|---|---:|---:|---:|---|---|---|" > md
        fp = r["startup.first_paint_ms.veltrix"]
        row(1, "first painted frame, Xvfb, one real prefix (ms)", fp, r["startup.first_paint_ms.minimal"], "(same first frame: two pictures)", "ratio", 1.15, "<= 1.15x", "startup.first_paint_ms.veltrix", "startup.first_paint_ms.minimal")
        row(1, "first painted frame (ms) against an empty QWidget", fp, r["startup.first_paint_ms.plain"], "(plain QWidget)", "", 0, "", "startup.first_paint_ms.veltrix", "startup.first_paint_ms.plain")
        row(1, "first painted frame (ms) against one line of text", fp, r["startup.first_paint_ms.plain_text"], "(QWidget and QLabel)", "", 0, "", "startup.first_paint_ms.veltrix", "startup.first_paint_ms.plain_text")
        row(1, "first frame, 200 Proton prefixes, key last (ms)", r["startup.first_paint_ms.veltrix_steam200"], r["startup.first_paint_ms.veltrix_empty"], "(veltrix, empty home)", "ratio", 1.2, "<= 1.2x", "startup.first_paint_ms.veltrix_steam200", "startup.first_paint_ms.veltrix_empty")
        row(1, "first painted frame, 2 cores, one real prefix (ms) [k]", r["startup.first_paint_ms.veltrix.2cores"], r["startup.first_paint_ms.minimal.2cores"], "(same first frame: two pictures)", "ratio", 1.15, "<= 1.15x", "startup.first_paint_ms.veltrix.2cores", "startup.first_paint_ms.minimal.2cores")
        row(1, "first frame, 2 cores, 200 Proton prefixes, key last (ms) [k]", r["startup.first_paint_ms.veltrix_steam200.2cores"], r["startup.first_paint_ms.veltrix.2cores"], "(veltrix, one prefix)", "ratio", 1.1, "<= 1.1x", "startup.first_paint_ms.veltrix_steam200.2cores", "startup.first_paint_ms.veltrix.2cores")
        row(1, "the same against an empty home, 2 cores (ms) [k]", r["startup.first_paint_ms.veltrix_steam200.2cores"], r["startup.first_paint_ms.veltrix_empty.2cores"], "(veltrix, empty home)", "", 0, "", "startup.first_paint_ms.veltrix_steam200.2cores", "startup.first_paint_ms.veltrix_empty.2cores")
        row(1, "start to editor panel, 2 cores, 200 prefixes (ms) [k]", r["startup.panel_ms.veltrix_steam200.2cores"], r["startup.panel_ms.veltrix.2cores"], "(veltrix, one prefix)", "", 0, "", "startup.panel_ms.veltrix_steam200.2cores", "startup.panel_ms.veltrix.2cores")
        row(1, "CPU time to first painted frame (ms) [g]", r["startup.first_paint_cpu_ms.veltrix"], r["startup.first_paint_cpu_ms.minimal"], "(minimal)", "", 0, "", "startup.first_paint_cpu_ms.veltrix", "startup.first_paint_cpu_ms.minimal")
        row(1, "start to editor panel shown (ms) [a]", r["startup.panel_ms.veltrix"], r["startup.first_paint_ms.minimal"] + 4262, "(minimal + 4262 ms)", "", 0, "")
        row(1, "start to main() (ms)", r["startup.main_ms.veltrix"], r["startup.main_ms.minimal"], "(minimal)", "", 0, "", "startup.main_ms.veltrix", "startup.main_ms.minimal")
        row(1, "building TFrmMain, offscreen (ms) [f]", r["gb.BM_CreateWindow"] / 1e6, "", "", "", 0, "")
        rss = r["rss.peak_mb.veltrix"]
        row(2, "peak RSS, panel shown, X11 (MB)", rss, r["rss.peak_mb.plain_text"], "(QWidget and QLabel)", "every", 1.05, "<= 1.05x each", "rss.peak_mb.veltrix", "rss.peak_mb.plain_text")
        row(2, "peak RSS, panel shown, X11 (MB), against the others", rss, r["rss.peak_mb.plain"], "(plain QWidget)", "", 0, "", "rss.peak_mb.veltrix", "rss.peak_mb.plain")
        row(2, "peak RSS (MB) against the same first frame", rss, r["rss.peak_mb.minimal"], "(minimal)", "", 0, "", "rss.peak_mb.veltrix", "rss.peak_mb.minimal")
        row(2, "peak RSS, panel shown, X11, 2 cores (MB) [k]", r["rss.peak_mb.veltrix.2cores"], r["rss.peak_mb.plain_text.2cores"], "(QWidget and QLabel)", "every", 1.05, "<= 1.05x each", "rss.peak_mb.veltrix.2cores", "rss.peak_mb.plain_text.2cores")
        row(2, "peak RSS, panel shown, Wayland (MB)", r["rss.peak_mb.veltrix_wayland"], rss, "(veltrix, X11)", "ratio", 1.3, "<= 1.3x", "rss.peak_mb.veltrix_wayland", "rss.peak_mb.veltrix")
        row(2, "peak RSS of one line of text, Wayland (MB)", r["rss.peak_mb.plain_text_wayland"], r["rss.peak_mb.plain_text"], "(the same, X11)", "", 0, "", "rss.peak_mb.plain_text_wayland", "rss.peak_mb.plain_text")
        row(2, "first painted frame, Wayland (ms)", r["startup.first_paint_ms.veltrix_wayland"], fp, "(veltrix, X11)", "", 0, "", "startup.first_paint_ms.veltrix_wayland", "startup.first_paint_ms.veltrix")
        split("1 50 200", counts, " ")
        for (i = 1; i <= 3; i++) {
            n = counts[i]
            row(7, "veltrix-cli locate, " n " real prefixes, key last (ms)", r["discovery.locate_ms." n], r["discovery.cat_ms." n], "(cat of the same files)", n == 50 ? "" : "ratio", n == 1 ? 1.5 : 1.0, n == 1 ? "<= 1.5x" : n == 200 ? "<= 1.0x" : "", "discovery.locate_ms." n, "discovery.cat_ms." n)
        }
        for (i = 1; i <= 3; i += 2) {
            n = counts[i]
            row(7, "veltrix-cli locate, " n " real prefixes, 2 cores (ms) [k]", r["discovery.locate_ms." n ".2cores"], r["discovery.cat_ms." n ".2cores"], "(cat of the same files)", n == 200 ? "ratio" : "", 1.0, n == 200 ? "<= 1.0x" : "", "discovery.locate_ms." n ".2cores", "discovery.cat_ms." n ".2cores")
        }
        row(7, "failing readlink calls, locate, 200 prefixes", r["discovery.readlink_failed.200"], 200, "(prefixes)", "below", 201, "<= 200")
        row(1, "first frame, every launcher and 200 Proton prefixes, key last (ms)", r["startup.first_paint_ms.veltrix_launchers"], r["startup.first_paint_ms.veltrix_empty"], "(veltrix, empty home)", "ratio", 1.2, "<= 1.2x", "startup.first_paint_ms.veltrix_launchers", "startup.first_paint_ms.veltrix_empty")
        row(7, "veltrix-cli locate, the same home (ms)", r["discovery.locate_ms.launchers"], r["discovery.cat_ms.launchers"], "(cat of the " r["discovery.files.launchers"] " files)", "ratio", 1.0, "<= 1.0x", "discovery.locate_ms.launchers", "discovery.cat_ms.launchers")
        row(1, "start to editor panel, every launcher and 200 Proton prefixes (ms)", r["startup.panel_ms.veltrix_launchers"], r["startup.panel_ms.veltrix"], "(veltrix, one prefix)", "", 0, "", "startup.panel_ms.veltrix_launchers", "startup.panel_ms.veltrix")
        row(1, "start to editor panel, 200 Proton prefixes (ms)", r["startup.panel_ms.veltrix_steam200"], r["startup.panel_ms.veltrix"], "(veltrix, one prefix)", "", 0, "", "startup.panel_ms.veltrix_steam200", "startup.panel_ms.veltrix")
        split("1000 4000 20000", shown, " ")
        for (i = 1; i <= 3; i++) {
            n = shown[i]
            for (f = 1; f <= 2; f++) {
                form = f == 1 ? "json" : "jsonl"
                k = "show." form
                row(9, "veltrix-cli show --" form ", " n " profiles, to a file (ms) [h]", r[k "_file_ms." n], r[k "_floor_file_ms." n], "(the one-process floor)", "ratio", 1.5, "<= 1.5x", k "_file_ms." n, k "_floor_file_ms." n)
                row(9, "veltrix-cli show --" form ", " n " profiles, into a pipe (ms) [h]", r[k "_pipe_ms." n], r[k "_floor_pipe_ms." n], "(the one-process floor)", "ratio", 1.5, "<= 1.5x", k "_pipe_ms." n, k "_floor_pipe_ms." n)
                row(9, "veltrix-cli show --" form ", " n " profiles (ms) [l]", r[k "_ms." n], r[k "_cat_ms." n], "(cat of the profiles and of the JSON)", n == 1000 ? "ratio" : "", 3, n == 1000 ? "<= 3x" : "", k "_ms." n, k "_cat_ms." n)
            }
        }
        row(9, "peak RSS, show --json, 1000 profiles (MB)", r["show.json_peak_mb.1000"], r["show.cat_peak_mb.1000"], "(cat of the profiles)", "below", 20, "<= 20 MB")
        row(9, "peak RSS, show --jsonl, 1000 profiles (MB)", r["show.jsonl_peak_mb.1000"], r["show.cat_peak_mb.1000"], "(cat of the profiles)", "below", 20, "<= 20 MB")
        row(9, "peak RSS, show --json, 4000 profiles (MB)", r["show.json_peak_mb.4000"], r["show.json_peak_mb.1000"], "(the same, 1000)", "ratio", 1.25, "<= 1.25x", "show.json_peak_mb.4000", "show.json_peak_mb.1000")
        row(9, "peak RSS, show --jsonl, 4000 profiles (MB)", r["show.jsonl_peak_mb.4000"], r["show.jsonl_peak_mb.1000"], "(the same, 1000)", "ratio", 1.25, "<= 1.25x", "show.jsonl_peak_mb.4000", "show.jsonl_peak_mb.1000")
        row(9, "peak RSS less the command line, --json, 20000 (MB) [m]", r["show.json_peak_net_mb.20000"], r["show.json_peak_net_mb.1000"], "(the same, 1000)", "ratio", 1.1, "<= 1.1x", "show.json_peak_net_mb.20000", "show.json_peak_net_mb.1000")
        row(9, "peak RSS less the command line, --jsonl, 20000 (MB) [m]", r["show.jsonl_peak_net_mb.20000"], r["show.jsonl_peak_net_mb.1000"], "(the same, 1000)", "ratio", 1.1, "<= 1.1x", "show.jsonl_peak_net_mb.20000", "show.jsonl_peak_net_mb.1000")
        row(9, "command line of show, 20000 profiles (MB)", r["show.cmdline_mb.20000"], r["show.cmdline_mb.1000"], "(the same, 1000)", "", 0, "")
        row(8, "time to a visible window, opening a profile (ms)", r["editor.window_ms.veltrix"], r["editor.window_ms.ghex"], "(ghex)", "", 0, "", "editor.window_ms.veltrix", "editor.window_ms.ghex")
        row(8, "the same (ms)", r["editor.window_ms.veltrix"], r["editor.window_ms.okteta"], "(okteta)", "", 0, "", "editor.window_ms.veltrix", "editor.window_ms.okteta")
        row(8, "peak RSS 1.5 s after the window (MB)", r["editor.rss_mb.veltrix"], r["editor.rss_mb.ghex"], "(ghex)", "", 0, "", "editor.rss_mb.veltrix", "editor.rss_mb.ghex")
        row(8, "the same (MB)", r["editor.rss_mb.veltrix"], r["editor.rss_mb.okteta"], "(okteta)", "", 0, "", "editor.rss_mb.veltrix", "editor.rss_mb.okteta")
        row(3, "CPU idle over " idle " s (% of a core)", r["idle.cpu_pct.veltrix"], r["idle.cpu_pct.minimal"], "(minimal)", "below", 0.1, "< 0.1 %", "idle.cpu_pct.veltrix", "idle.cpu_pct.minimal")
        row(3, "wake-ups idle (per s)", r["idle.wakeups_per_s.veltrix"], r["idle.wakeups_per_s.minimal"], "(minimal)", "", 0, "", "idle.wakeups_per_s.veltrix", "idle.wakeups_per_s.minimal")
        row(3, "CPU, pointer moving " idle " s (% of a core)", r["mouse.cpu_pct.veltrix"], r["mouse.cpu_pct.minimal"], "(minimal)", "", 0, "", "mouse.cpu_pct.veltrix", "mouse.cpu_pct.minimal")
        row(3, "X server CPU, pointer moving (% of a core)", r["mouse.xserver_cpu_pct.veltrix"], r["mouse.xserver_cpu_pct.minimal"], "(minimal)", "", 0, "", "mouse.xserver_cpu_pct.veltrix", "mouse.xserver_cpu_pct.minimal")
        row(4, "LoadProfile step, handler (us) [b]", r["gb.BM_LoadProfileStep"] / 1e3, 1000, "(goal)", "below", 1000, "< 1000 us")
        row(4, "LoadProfile step and its paints (us) [b]", r["gb.BM_LoadProfileStepPainted"] / 1e3, 1000, "(goal)", "below", 1000, "< 1000 us")
        row(4, "ReadProfile + WriteProfile (us) [c]", r["gb.BM_ReadWriteProfile"] / 1e3, r["gb.BM_FloorOpenPreadPwrite"] / 1e3, "(open, pread, pwrite, fsync)", "ratio", 3, "<= 3x", "gb.BM_ReadWriteProfile", "gb.BM_FloorOpenPreadPwrite")
        row(4, "ReadProfile (us) [c]", r["gb.BM_ReadProfile"] / 1e3, "", "", "", 0, "")
        row(4, "WriteProfile (us) [c]", r["gb.BM_WriteProfile"] / 1e3, "", "", "", 0, "")
        row(4, "pread + pwrite, descriptor kept open (us)", r["gb.BM_FloorPreadPwriteOnly"] / 1e3, "", "", "", 0, "")
        split("10 1000 100000", sizes, " ")
        for (i = 1; i <= 3; i++) {
            n = sizes[i]
            row(5, "scanFolder, " n " files (ms) [d]", r["gb.BM_ScanFolder/" n] / 1e6, r["gb.BM_FloorReaddir/" n] / 1e6, "(readdir)", n == 100000 ? "below" : "", 500, n == 100000 ? "< 500 ms" : "", "gb.BM_ScanFolder/" n, "gb.BM_FloorReaddir/" n)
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
        row(6, "intro, CPU of its moving frames, all threads (ms) [i]", r["anim.frames.cpu_ms.veltrix"], r["anim.frames.cpu_ms.plain"], "(plain QWidget, the same pictures)", "ratio", 1.2, "<= 1.2x", "anim.frames.cpu_ms.veltrix", "anim.frames.cpu_ms.plain")
        row(6, "intro, context switches of its moving frames [i]", r["anim.frames.switches.veltrix"], r["anim.frames.switches.plain"], "(plain QWidget, the same pictures)", "", 0, "", "anim.frames.switches.veltrix", "anim.frames.switches.plain")
        row(6, "tick handler, longest (ms)", r["anim.intro.handler_max_ms"] > r["anim.outro.handler_max_ms"] ? r["anim.intro.handler_max_ms"] : r["anim.outro.handler_max_ms"], "", "", "", 0, "")
        print ""
        print "[a] reference: the minimal program'"'"'s first frame plus the designed 4262 ms of the intro"
        print "[b] reference: the goal; offscreen, stepping back and forth through 1,000 profiles"
        print "[c] reference: open + pread 161 bytes + close, open + pwrite 161 bytes + fsync + close (a save counts once it is on the disk)"
        print "[d] reference: readdir of the same folder (names only, unmatched, unsorted)"
        print "[e] the larger of intro and outro"
        print "[f] part of the first figure: controls, pictures, glyphs, masks and FormCreate"
        print "[g] all threads, from the scheduler; less disturbed by other load than the time"
        print "[h] reference: bench/show_floor.c, one process that opens, reads and closes each profile and writes as many bytes in writes of 64 KiB, as show does; both to a file in the same folder, or into a pipe to cat"
        print "[i] the four ticks that slide the title, summed; the plain widget slides its masked pixmaps the same way, run by run in turn with the editor"
        print "[k] run on two cores (taskset -c " small "), its X server too; start-up figures as on all cores"
        print "[l] reference: cat of the same profiles and cat of the JSON the command printed, both to /dev/null, timed together"
        print "[m] the peak less what the command line itself takes (its arguments and their pointers, the row below)"
        print "[j] ratios are medians of the per-pair ratios (two programs in turn, or the k-th repetitions of two Google Benchmark figures of one program, interleaved at random); FindProfiles and readdir come from two programs and are a ratio of medians, as is the panel against minimal + 4262 ms"
    }' "$runs_file" "$results" | tee "$out/summary.txt"
{
    cat "$out/machine.md"
    echo
    echo "## Results"
    echo
    cat "$out/results.md"
    echo
    grep '^\[[a-m]\] ' "$out/summary.txt" | sed 's/$/./'
} >"$out/summary.md"
echo
echo "Machine section and table for BENCHMARKS.md: $out/summary.md"
