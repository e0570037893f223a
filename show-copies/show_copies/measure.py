"""Line coverage of show-copies itself, for its tests alone: where the
environment's SHOW_COPIES_COVERAGE names a folder, each of the tool's
processes (the tool, and gdb's Python) measures the package's lines with
coverage.py and writes its data there when it ends. Unset, nothing is
imported and nothing is written."""

import atexit
import os

VARIABLE = "SHOW_COPIES_COVERAGE"


def start():
    folder = os.environ.get(VARIABLE)
    if not folder:
        return
    try:
        import coverage
    except ImportError:
        # Said in the folder, for the step that reports the figures.
        with open(os.path.join(folder, "unmeasured.%d" % os.getpid()), "w") as file:
            file.write("no coverage module for %s\n" % os.__file__)
        return
    measured = coverage.Coverage(data_file=os.path.join(folder, "coverage"), data_suffix=True,
                                 source=[os.path.dirname(os.path.abspath(__file__))],
                                 config_file=False)
    measured.start()
    atexit.register(measured.save)
