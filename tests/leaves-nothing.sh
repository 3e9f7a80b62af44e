#!/bin/sh
# Runs test programs with empty temporary, home, configuration and runtime
# folders of their own, then checks that each left nothing in any of them:
# its fixtures' folders and what Qt writes for the user (a file dialog's last
# folder) go to the program's own folder, which it removes when it ends.
# Each program is first killed in its middle, as ctest kills one at its time
# limit or as an abort ends one: the folder that run leaves must go at the
# next run's start.
#
#   leaves-nothing.sh LOG-FOLDER PROGRAM [READ-ONLY-PROGRAM]
#
# PROGRAM is killed with SIGKILL, READ-ONLY-PROGRAM with SIGABRT. The logs
# of the runs are kept in LOG-FOLDER; a run that fails shows its failures.
#
# READ-ONLY-PROGRAM is one whose fixtures make read-only folders, which only
# root can remove as they are: it runs as a normal user, so that a folder
# left closed at the end stays behind and is seen. Run by root, that goes
# through ../shared/tools/as-user; where that tool is missing, or the user
# cannot reach the program, that run is skipped (exit 77, with the reason),
# and fails where CI is set.
set -u
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 LOG-FOLDER PROGRAM [READ-ONLY-PROGRAM]" >&2; exit 2; }
logs=$1
shift
mkdir -p "$logs" || exit 1
as_user="$(cd "$(dirname "$0")/../.." && pwd)/shared/tools/as-user"
normal_user=bdxuser
# A killed program leaves no core file behind either.
# shellcheck disable=SC3045  # dash and bash both set it
ulimit -c 0

# remove FOLDER: removes FOLDER, its read-only folders opened up first.
remove() {
    chmod -R u+rwx "$1" 2>/dev/null
    rm -rf "$1"
}

# The script's own folder, which holds the runs' folders, is made as a test
# program makes its own (tests/support/TestFolders.h): named as those are,
# with a lock file that this script, and every program it starts, holds
# while it lives. Killed as ctest kills at its time limit (SIGKILL to the
# whole process group), the script leaves it for the next start of any test
# program to remove.
own=$(mktemp -d "${TMPDIR:-/tmp}/bdx-test-XXXXXX") || exit 1
trap 'remove "$own"' EXIT
exec 9>"$own/lock.new"
flock -n 9 && mv "$own/lock.new" "$own/lock" || exit 1
# A run as a normal user goes through it to its folder.
chmod 711 "$own" || exit 1

top=
remove_top() {
    [ -n "$top" ] || return 0
    remove "$top"
    top=
}

# show_failures LOG: the lines of LOG that tell a failure: each failed or
# unexpectedly passed check with the two lines after it, and the third too
# when it gives the place (a comparison's two values come before it), and
# each report of a sanitizer. Where there is none, the last lines (a
# program that could not start says why there).
show_failures() {
    awk '/FAIL!|XPASS/ { print; after = 2; place = 1; next }
         after > 0 { print; after--; if ($0 ~ /Loc: /) place = 0; next }
         place && /^ *Loc: / { print; place = 0; next }
         { place = 0 }
         /ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:/ { print }' "$1" >"$top/failures"
    if [ -s "$top/failures" ]; then
        cat "$top/failures"
    else
        tail -n 10 "$1"
    fi
    echo "(the whole log: $1)"
}

# alive PID: the process runs (a zombie does not).
alive() {
    state=$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ]
}

# in_its_middle LOG: waits until the program run by run has written its pid
# and passed its first row (its folder is made, its rows have begun); false
# when it ends first, or after the bound.
in_its_middle() {
    steps=0
    until [ -s "$top/pid" ] && grep -q "^PASS   :" "$1"; do
        if [ -s "$top/pid" ] && ! alive "$(cat "$top/pid")"; then
            return 1
        fi
        steps=$((steps + 1))
        [ $steps -le 1200 ] || return 1
        sleep 0.1
    done
}

# run PROGRAM LOG [COMMAND...]: runs PROGRAM (through COMMAND, given the
# folders as an env command's assignments) as ctest runs it, its output in
# LOG, in the background; its pid, once it runs, in $top/pid.
run() {
    program=$1
    log=$2
    shift 2
    rm -f "$top/pid"
    # shellcheck disable=SC2016  # expanded by that shell
    env ${1+"$@"} TMPDIR="$top/tmp" HOME="$top/home" XDG_CONFIG_HOME="$top/config" XDG_RUNTIME_DIR="$top/runtime" \
        sh -c 'echo $$ >"$0" && exec "$@"' "$top/pid" "$program" >"$log" 2>&1 &
    runner=$!
}

# check SIGNAL PROGRAM [COMMAND...]: kills PROGRAM with SIGNAL in its middle,
# runs it whole, and looks at what the two runs left.
check() {
    signal=$1
    program=$2
    shift 2
    name=$(basename "$program")
    top=$own/run
    mkdir "$top" "$top/tmp" "$top/home" "$top/config" "$top/runtime" || exit 1
    chmod 700 "$top/runtime"
    [ $# -eq 0 ] || chown -R "$normal_user:" "$top" || exit 1

    killed_log="$logs/$name.killed-$signal.log"
    # Qt Test's handler of an abort needs no debugger's stack here.
    run "$program" "$killed_log" ${1+"$@"} QTEST_DISABLE_STACK_DUMP=1
    if ! in_its_middle "$killed_log"; then
        kill -KILL "$(cat "$top/pid" 2>/dev/null)" 2>/dev/null
        wait "$runner"
        show_failures "$killed_log"
        echo "$program never came to its middle"
        exit 1
    fi
    kill -s "$signal" "$(cat "$top/pid")"
    wait "$runner"
    left=$(find "$top/tmp" -mindepth 1 -maxdepth 1 -name 'bdx-test-*' | head -n 1)
    if [ -z "$left" ]; then
        echo "$program, killed with $signal, left no folder: it ended before the kill"
        exit 1
    fi
    # A fixture may have a read-only folder at the kill: one is there for
    # certain, its user's, for the next start to open up and remove.
    mkdir -p "$left/tmp/closed/inner" && touch "$left/tmp/closed/inner/file" &&
        chown -R --reference="$left" "$left/tmp/closed" && chmod 500 "$left/tmp/closed/inner" "$left/tmp/closed" ||
        exit 1

    log="$logs/$name.log"
    run "$program" "$log" "$@"
    wait "$runner"
    status=$?
    if [ $status -ne 0 ]; then
        show_failures "$log"
        echo "$program failed ($status)"
        exit 1
    fi
    left=$(cd "$top" && find tmp home config runtime -mindepth 1 | head -n 20)
    if [ -n "$left" ]; then
        echo "$program left behind, killed with $signal then run whole:"
        echo "$left"
        exit 1
    fi
    echo "$program left nothing behind, killed with $signal then run whole"
    remove_top
}

# skip REASON: the run as a normal user cannot be made here.
skip() {
    echo "$1"
    if [ -n "${CI:-}" ]; then
        echo "CI is set: the check must run there"
        exit 1
    fi
    echo "the run of $2 as a normal user is skipped"
    exit 77
}

check KILL "$1"
[ $# -eq 2 ] || exit 0
if [ "$(id -u)" -ne 0 ]; then
    check ABRT "$2"
    exit 0
fi
[ -x "$as_user" ] || skip "needs $as_user, which is missing" "$2"
"$as_user" sh -c 'test -x "$1"' sh "$2" ||
    skip "the user $normal_user cannot run $2 (a folder on its way is closed to others)" "$2"
check ABRT "$2" "$as_user" env
