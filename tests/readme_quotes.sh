#!/bin/sh
# Usage: readme_quotes.sh ROOT
# Checks that each code block in ROOT/README.md marked
#     <!-- quoted from PATH -->
# is, line for line, a run of lines of ROOT/PATH, so that what the README
# teaches is what the program does. A mark indented (in a list) marks a
# block at the same indent, which is taken off its lines.
set -eu
cd "$1"
awk '
function slurp(path,    line, text) {
    text = ""
    while ((getline line < path) > 0) text = text line "\n"
    close(path)
    return text
}
/^ *<!-- quoted from [^ ]+ -->$/ {
    path = $4; want_fence = 1; indent = $0; sub(/[^ ].*$/, "", indent); next
}
want_fence {
    if (substr($0, 1, length(indent) + 3) != indent "```") {
        printf "README.md:%d: no code block after the quote mark\n", NR; bad = 1
    }
    want_fence = 0; in_block = 1; block = ""; start = NR + 1; next
}
in_block && $0 == indent "```" {
    in_block = 0; quotes++
    source = slurp(path)
    if (source == "") { printf "README.md:%d: cannot read %s\n", start, path; bad = 1 }
    else if (index("\n" source, "\n" block) == 0) {
        printf "README.md:%d: this block is not in %s as it stands:\n%s", start, path, block
        bad = 1
    }
    next
}
in_block {
    line = $0
    if (substr(line, 1, length(indent)) == indent) line = substr(line, length(indent) + 1)
    else if (line != "") { printf "README.md:%d: a line less indented than its block\n", NR; bad = 1 }
    block = block line "\n"
}
END {
    if (quotes == 0) { print "README.md quotes no source"; bad = 1 }
    if (!bad) printf "%d quoted blocks match their sources\n", quotes
    exit bad
}' README.md
