#!/bin/sh
# Runs one test program with empty temporary, home and configuration folders
# of its own, then checks that it left nothing in any of them: its fixtures'
# folders and what Qt writes for the user (a file dialog's last folder) go to
# the program's own folder, which it removes when it ends.
set -u
[ $# -eq 1 ] || { echo "usage: $0 TEST-PROGRAM" >&2; exit 2; }
top=$(mktemp -d) || exit 1
trap 'chmod -R u+rwx "$top" 2>/dev/null; rm -rf "$top"' EXIT
mkdir "$top/tmp" "$top/home" "$top/config" "$top/runtime"
chmod 700 "$top/runtime"
TMPDIR="$top/tmp" HOME="$top/home" XDG_CONFIG_HOME="$top/config" XDG_RUNTIME_DIR="$top/runtime" "$1" >"$top/log" 2>&1
status=$?
if [ $status -ne 0 ]; then
    tail -n 30 "$top/log"
    echo "the test program failed ($status)"
    exit 1
fi
left=$(cd "$top" && find tmp home config runtime -mindepth 1 | head -n 20)
if [ -n "$left" ]; then
    echo "left behind:"
    echo "$left"
    exit 1
fi
echo "nothing left behind"
