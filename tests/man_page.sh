#!/bin/sh
# Usage: man_page.sh PAGE VERSION PROGRAM [ARG...]
# Renders the manual page PAGE as man(1) shows it and checks that what it
# shows is what PROGRAM (run with ARGs, as an emulator runs it) does: its seven lines, in order, as one block, and
# every write-error line it quotes word for word as the program writes it.
# The footer names this program and VERSION, not a BSD. Renders with groff,
# which man-db uses, and with mandoc where each is installed; exits 77
# (skipped) when neither is.
set -eu
page=$1 version=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$@" >"$work/transcript"
status=0
"$@" >/dev/full 2>"$work/error" || status=$?
if [ "$status" != 1 ] || [ ! -s "$work/error" ]; then
    echo "FAIL: the program on a full device gave status $status and no error line"
    exit 1
fi

renderers=0
failed=0
check() { # check NAME: the page as rendered into $work/NAME
    rendered=$work/$1
    # The text alone: no overstrikes, no leading indent, no trailing blanks.
    sed -e 's/.\x08//g' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$rendered" >"$rendered.text"
    if ! awk 'NR == FNR { want[++n] = $0; next }
        $0 == want[at + 1] { if (++at == n) found = 1; next }
        { at = ($0 == want[1]) ? 1 : 0 }
        END { exit found ? 0 : 1 }' "$work/transcript" "$rendered.text"; then
        echo "FAIL ($1): the page does not show the seven lines as one block"
        failed=1
    fi
    quoted=$(grep -c '^byvalue: write error:' "$rendered.text" || true)
    if [ "$quoted" = 0 ]; then
        echo "FAIL ($1): the page quotes no write-error line"
        failed=1
    fi
    grep '^byvalue: write error:' "$rendered.text" | while IFS= read -r line; do
        if [ "$line" != "$(cat "$work/error")" ]; then
            echo "FAIL ($1): the page shows \"$line\"; the program writes \"$(cat "$work/error")\""
            exit 1
        fi
    done || failed=1
    footer=$(grep . "$rendered.text" | tail -n 1)
    case $footer in
    "byvalue $version"*) ;;
    *)
        echo "FAIL ($1): the footer is \"$footer\", not byvalue $version"
        failed=1
        ;;
    esac
    if grep -q 'BSD' "$rendered.text"; then
        echo "FAIL ($1): the page calls itself BSD"
        failed=1
    fi
    echo "$1: $quoted write-error line(s), the transcript and the footer checked"
}

if command -v groff >/dev/null 2>&1; then
    renderers=$((renderers + 1))
    groff -mandoc -Tascii -P-c "$page" >"$work/groff" 2>"$work/groff.err"
    [ ! -s "$work/groff.err" ] || { cat "$work/groff.err"; failed=1; }
    check groff
fi
if command -v mandoc >/dev/null 2>&1; then
    renderers=$((renderers + 1))
    mandoc -Tascii "$page" >"$work/mandoc"
    check mandoc
fi
if [ "$renderers" = 0 ]; then
    echo "skipped: neither groff nor mandoc is installed (apt-get install groff-base)"
    exit 77
fi
exit "$failed"
