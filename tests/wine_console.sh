#!/bin/sh
# Usage: wine_console.sh WINE_RUN PREFIX PROGRAM TRANSCRIPT direct|cmd
# Runs a Windows console program under Wine on a terminal, a tmux pane, as a
# person at a console would see it: started directly, or by "cmd.exe /c".
# Then reads the screen and checks that it shows exactly the transcript's
# lines and that the status is 0. Exits 77 (skipped) without tmux.
set -eu
wine_run=$1 prefix=$2 program=$3 transcript=$4 how=$5

if ! command -v tmux >/dev/null 2>&1; then
    echo "skipped: tmux is not installed, so there is no terminal to give Wine (apt-get install tmux)"
    exit 77
fi

# The socket and the files live in the build tree; the session goes even if
# the test fails.
work=$(mktemp -d "$PWD/console.XXXXXX")
sock=$work/tmux.sock
# A socket's path must fit in 108 bytes; a deep build tree gets one in /tmp.
if [ "${#sock}" -gt 100 ]; then
    sock=$(mktemp -u "${TMPDIR:-/tmp}/byvalue-console.XXXXXX")
fi
cleanup() {
    tmux -S "$sock" kill-server 2>/dev/null || true
    rm -rf "$work" "$sock"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

case $how in
direct) command="\"\$1\" \"\$2\" \"./\$3\"" ;;
cmd) command="\"\$1\" \"\$2\" cmd.exe /c \"\$3\"" ;;
*) echo "unknown way to start: $how"; exit 2 ;;
esac
tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 24 -c "$(dirname "$program")" -- \
    sh -c "$command; echo \$? >\"\$4\"; exec sleep 600" \
    sh "$wine_run" "$prefix" "$(basename "$program")" "$work/status"

i=0
while [ ! -s "$work/status" ]; do
    i=$((i + 1))
    if [ "$i" -gt 600 ]; then
        echo "FAIL: the program had not ended after 60 s; the screen shows:"
        tmux -S "$sock" capture-pane -p
        exit 1
    fi
    sleep 0.1
done

# The screen as text, without the empty rows below the last line.
tmux -S "$sock" capture-pane -p | awk '{ rows[NR] = $0; if ($0 != "") last = NR }
    END { for (i = 1; i <= last; i++) print rows[i] }' >"$work/screen"
status=$(cat "$work/status")
if ! cmp -s "$transcript" "$work/screen"; then
    echo "FAIL: the screen is not the transcript; it shows:"
    cat "$work/screen"
    echo "-- expected:"
    cat "$transcript"
    exit 1
fi
if [ "$status" != 0 ]; then
    echo "FAIL: the screen is right, but the status is $status, not 0"
    exit 1
fi
echo "the console shows the seven lines; status 0"
