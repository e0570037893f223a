"""For a test that needs a module that Debian packages: imports it, or runs
the test again under Debian's own Python where that has the module and the
running one does not (a pyenv's, say), or skips it (exit 77), naming the
package to install."""

import os
import subprocess
import sys

SYSTEM_PYTHON = "/usr/bin/python3"


def need(module, package, script):
    """Returns once module can be imported; script is the test's own file."""
    try:
        __import__(module)
        return
    except ImportError:
        pass
    if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and \
            os.access(SYSTEM_PYTHON, os.X_OK) and subprocess.run(
                [SYSTEM_PYTHON, "-c", "import " + module], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL).returncode == 0:
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, "-B", os.path.abspath(script)] + sys.argv[1:])
    print("skipped: %s is missing for %s (apt-get install %s)" % (module, sys.executable, package))
    sys.exit(77)
