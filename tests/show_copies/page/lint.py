"""eslint, as npm ci installed it from package-lock.json beside this file, on
the lesson page's script, with eslint.config.js beside this file.

Usage: lint.py CHECKER_DIR SCRIPT. The script goes in on standard input, so
that the config's own folder is eslint's base. Exits 77 (skipped), saying
why, where npm could not install eslint."""

import os
import shutil
import subprocess
import sys


def main(folder, script):
    folder, script = os.path.abspath(folder), os.path.abspath(script)
    eslint = os.path.join(folder, "node_modules", "eslint", "bin", "eslint.js")
    node = shutil.which("node")
    if node is None or not os.path.isfile(eslint):
        why = os.path.join(folder, "not-installed.txt")
        said = "node is missing" if node is None else "eslint is not installed in " + folder
        if os.path.isfile(why):
            with open(why, encoding="utf-8") as file:
                said = file.read().strip()
        print("skipped: " + said)
        return 77
    config = os.path.join(os.path.dirname(os.path.abspath(__file__)), "eslint.config.js")
    shutil.copy(config, os.path.join(folder, "eslint.config.js"))
    with open(script, "rb") as typed:
        done = subprocess.run([node, eslint, "--config", "eslint.config.js", "--max-warnings",
                               "0", "--stdin", "--stdin-filename", os.path.basename(script)],
                              cwd=folder, stdin=typed)
    if done.returncode == 0:
        print("eslint finds nothing to fault in " + script)
    return done.returncode


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
