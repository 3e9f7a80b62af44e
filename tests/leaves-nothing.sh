#!/bin/sh
# Runs test programs with empty temporary, home, configuration and runtime
# folders of their own, then checks that each left nothing in any of them:
# its fixtures' folders and what Qt writes for the user (a file dialog's last
# folder) go to the program's own folder, which it removes when it ends.
#
#   leaves-nothing.sh PROGRAM [READ-ONLY-PROGRAM]
#
# READ-ONLY-PROGRAM is one whose fixtures make read-only folders, which only
# root can remove as they are: it runs as a normal user, so that a folder
# left closed at the end stays behind and is seen. Run by root, that goes
# through ../shared/tools/as-user; where that tool is missing, or the user
# cannot reach the program, that run is skipped (exit 77, with the reason),
# and fails where CI is set.
set -u
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 PROGRAM [READ-ONLY-PROGRAM]" >&2; exit 2; }
as_user="$(cd "$(dirname "$0")/../.." && pwd)/shared/tools/as-user"
normal_user=bdxuser

top=
# shellcheck disable=SC2317  # run by the EXIT trap
remove_top() {
    [ -n "$top" ] || return 0
    chmod -R u+rwx "$top" 2>/dev/null
    rm -rf "$top"
    top=
}
trap remove_top EXIT

# check PROGRAM [COMMAND...]: runs PROGRAM (through COMMAND, given the
# folders as an env command's assignments) and looks at what it left.
check() {
    program=$1
    shift
    top=$(mktemp -d) || exit 1
    mkdir "$top/tmp" "$top/home" "$top/config" "$top/runtime" || exit 1
    chmod 700 "$top/runtime"
    [ $# -eq 0 ] || chown -R "$normal_user:" "$top" || exit 1
    env ${1+"$@"} TMPDIR="$top/tmp" HOME="$top/home" XDG_CONFIG_HOME="$top/config" XDG_RUNTIME_DIR="$top/runtime" \
        "$program" >"$top/log" 2>&1
    status=$?
    if [ $status -ne 0 ]; then
        tail -n 30 "$top/log"
        echo "$program failed ($status)"
        exit 1
    fi
    left=$(cd "$top" && find tmp home config runtime -mindepth 1 | head -n 20)
    if [ -n "$left" ]; then
        echo "$program left behind:"
        echo "$left"
        exit 1
    fi
    echo "$program left nothing behind"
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

check "$1"
[ $# -eq 2 ] || exit 0
if [ "$(id -u)" -ne 0 ]; then
    check "$2"
    exit 0
fi
[ -x "$as_user" ] || skip "needs $as_user, which is missing" "$2"
"$as_user" sh -c 'test -x "$1"' sh "$2" ||
    skip "the user $normal_user cannot run $2 (a folder on its way is closed to others)" "$2"
check "$2" "$as_user" env
