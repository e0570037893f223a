#!/bin/sh
# Usage: readme_quotes.sh ROOT
# Checks that each code block in ROOT/README.md marked
#     <!-- quoted from PATH -->
# is, line for line, a run of lines of ROOT/PATH, so that what the README
# teaches is what the program does.
set -eu
cd "$1"
awk '
function slurp(path,    line, text) {
    text = ""
    while ((getline line < path) > 0) text = text line "\n"
    close(path)
    return text
}
/^<!-- quoted from [^ ]+ -->$/ { path = $4; want_fence = 1; next }
want_fence {
    if ($0 !~ /^```/) { printf "README.md:%d: no code block after the quote mark\n", NR; bad = 1 }
    want_fence = 0; in_block = 1; block = ""; start = NR + 1; next
}
in_block && /^```$/ {
    in_block = 0; quotes++
    source = slurp(path)
    if (source == "") { printf "README.md:%d: cannot read %s\n", start, path; bad = 1 }
    else if (index("\n" source, "\n" block) == 0) {
        printf "README.md:%d: this block is not in %s as it stands:\n%s", start, path, block
        bad = 1
    }
    next
}
in_block { block = block $0 "\n" }
END {
    if (quotes == 0) { print "README.md quotes no source"; bad = 1 }
    if (!bad) printf "%d quoted blocks match their sources\n", quotes
    exit bad
}' README.md
