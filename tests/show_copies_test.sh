#!/bin/sh
# Usage: show_copies_test.sh TOOL PROGRAM STATUS LINE...
# Runs tools/show-copies on PROGRAM and checks that it exits with STATUS and
# that its report holds each LINE whole. Exits 77 (skipped) without gdb.
set -eu
tool=$1 program=$2 expected=$3
shift 3
if ! command -v gdb >/dev/null 2>&1; then
    echo "skipped: gdb is not installed (apt-get install gdb)"
    exit 77
fi
status=0
report=$("$tool" "$program" 2>&1) || status=$?
echo "$report"
failed=0
if [ "$status" != "$expected" ]; then
    echo "FAIL: status $status, expected $expected"
    failed=1
fi
for line in "$@"; do
    if ! printf '%s\n' "$report" | grep -qxF -- "$line"; then
        echo "FAIL: no line: $line"
        failed=1
    fi
done
exit "$failed"
