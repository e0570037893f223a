"""Builds a case as a learner's g++ -O0 -g does, from a copy of its source
that is odd in one way: its name holds bytes that are not UTF-8 (CMake's own
names are text, so a command of its own gives the compiler that name), or it
is edited after the build and keeps its old time stamp.

    odd_source.py COMPILER SOURCE PROGRAM NAME [OLD NEW]

copies SOURCE to NAME beside PROGRAM, builds PROGRAM from it, and then, if
asked, puts NEW for OLD in the copy (escapes such as \\xe9 and \\n in NAME,
OLD and NEW are the bytes they stand for).
"""

import codecs
import os
import shutil
import subprocess
import sys


def main():
    compiler, source, program, name = sys.argv[1:5]
    folder = os.fsencode(os.path.dirname(program))
    os.makedirs(folder, exist_ok=True)
    copy = os.path.join(folder, codecs.escape_decode(name)[0])
    shutil.copyfile(source, copy)
    subprocess.run([os.fsencode(compiler), b"-O0", b"-g", b"-o", os.fsencode(program), copy],
                   check=True)
    if len(sys.argv) > 5:
        old, new = (codecs.escape_decode(text)[0] for text in sys.argv[5:7])
        with open(copy, "rb") as file:
            text = file.read()
        if old not in text:
            sys.exit("%s does not hold %r" % (source, old))
        built = os.stat(copy)
        with open(copy, "wb") as file:
            file.write(text.replace(old, new))
        os.utime(copy, ns=(built.st_atime_ns, built.st_mtime_ns))


if __name__ == "__main__":
    main()
