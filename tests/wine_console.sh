#!/bin/sh
# Usage: wine_console.sh WINE_RUN PREFIX PROGRAM TRANSCRIPT direct|cmd|run_cmd
# Runs a Windows console program under Wine on a terminal, a tmux pane, as a
# person at a console would see it: started directly, by "cmd.exe /c", or
# by run.cmd beside it as a double-click starts it ("cmd.exe /c run.cmd").
# Then reads the screen and checks that it shows exactly the transcript's
# lines and that the status is 0; run.cmd must then wait, with its prompt on
# the screen, until a key is pressed. Exits 77 (skipped) without tmux.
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
run_cmd) command="\"\$1\" \"\$2\" cmd.exe /c run.cmd" ;;
*) echo "unknown way to start: $how"; exit 2 ;;
esac
prompt="Press any key to continue..."
tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 24 -c "$(dirname "$program")" -- \
    sh -c "$command; echo \$? >\"\$4\"; exec sleep 600" \
    sh "$wine_run" "$prefix" "$(basename "$program")" "$work/status"

# wait_for WHAT CONDITION: waits up to 60 s for the shell condition to hold.
wait_for() {
    i=0
    until eval "$2"; do
        i=$((i + 1))
        if [ "$i" -gt 600 ]; then
            echo "FAIL: $1 had not happened after 60 s; the screen shows:"
            tmux -S "$sock" capture-pane -p
            exit 1
        fi
        sleep 0.1
    done
}
# The screen as text, without the empty rows below the last line.
screen() {
    tmux -S "$sock" capture-pane -p | awk '{ rows[NR] = $0; if ($0 != "") last = NR }
        END { for (i = 1; i <= last; i++) print rows[i] }'
}

if [ "$how" = run_cmd ]; then
    wait_for "run.cmd's prompt" 'screen | grep -qxF "$prompt"'
    sleep 0.5
    if [ -s "$work/status" ]; then
        echo "FAIL: run.cmd ended without waiting for a key"
        exit 1
    fi
    # The transcript, an empty line and the prompt, and nothing else.
    screen >"$work/seen"
    { cat "$transcript"; echo; echo "$prompt"; } >"$work/expected"
    if ! cmp -s "$work/expected" "$work/seen"; then
        echo "FAIL: before the key the screen is not the transcript and the prompt; it shows:"
        cat "$work/seen"
        exit 1
    fi
    tmux -S "$sock" send-keys x
fi
wait_for "the program's end" '[ -s "$work/status" ]'
screen | if [ "$how" = run_cmd ]; then head -n "$(wc -l <"$transcript")"; else cat; fi >"$work/screen"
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
