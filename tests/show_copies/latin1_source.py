"""Builds a copy of a case from a source file whose name holds the byte 0xe9,
which is Latin-1 and not UTF-8, as a learner's g++ -O0 -g does. CMake's own
names are text, so a command of its own gives the compiler that name.

    latin1_source.py COMPILER SOURCE FOLDER   (makes FOLDER/case_latin1_source)
"""

import os
import shutil
import subprocess
import sys


def main():
    compiler, source, folder = sys.argv[1:4]
    os.makedirs(folder, exist_ok=True)
    folder = os.fsencode(folder)
    copy = os.path.join(folder, b"s\xe9.cpp")
    shutil.copyfile(source, copy)
    subprocess.run([os.fsencode(compiler), b"-O0", b"-g", b"-o",
                    os.path.join(folder, b"case_latin1_source"), copy], check=True)


if __name__ == "__main__":
    main()
