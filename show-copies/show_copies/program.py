"""The program file, its debug information and its sources, as the reader
takes them: read once, without gdb, and checked against each other (a
source edited after the build is refused).
"""

import os

from . import dwarf, objfile, plan, source
from .errors import Cannot
from .words import visible


class Program:
    """The program file, its debug information and its sources."""

    def __init__(self, path):
        self.path = path
        try:
            self.obj = objfile.load(path)
            self.dwarf = dwarf.read(self.obj)
        except (ValueError, OSError) as error:
            raise Cannot("cannot read the debug information of %s: %s" % (path, error))
        self.sources = {}
        self.lines = {}
        self.function_rows = {}     # rows() of each function, once made
        self.built = os.stat(path).st_mtime

    def source(self, path):
        """The parsed source file at path, or None when it cannot be read."""
        if path not in self.sources:
            self.sources[path] = None
            try:
                with open(on_disk(path), "rb") as file:
                    text = file.read().decode("latin-1")
                changed = os.stat(on_disk(path)).st_mtime
            except OSError:
                return None
            if changed > self.built + 1:
                raise Cannot("%s changed after %s was built: build it again" % (path, self.path))
            self.lines[path] = text.split("\n")
            self.sources[path] = source.parse(text)
        return self.sources[path]

    def unit(self, path, line, column):
        found = self.source(path)
        return found.unit_at(line, column) if found is not None else None

    def rows(self, function):
        """The function's rows, each with the source unit it lies in; Cannot
        where the source's reading could not follow the code they lie in, or
        where the source has no such place."""
        if id(function) in self.function_rows:
            return self.function_rows[id(function)]
        rows = plan.rows_of(function, function.unit.rows, self.unit)
        for row in rows:
            read = self.source(row.file) if row.line else None
            if read is not None and not read.holds(row.line, row.column):
                raise Cannot("the line table puts code of %s at %s:%d:%d, which the source "
                             "does not have: the source is not the one the program was "
                             "built from (build it again)"
                             % (function.name, visible(row.file), row.line, row.column))
            doubt = row.unit and self.sources[row.file].doubt(row.unit)
            if doubt:
                raise Cannot("cannot follow the source of %s: at %s:%d:%d there is %s, so "
                             "show-copies cannot tell where its statements begin and end"
                             % (function.name, visible(row.file), doubt[0], doubt[1],
                                doubt[2]))
        self.function_rows[id(function)] = rows
        return rows


def on_disk(path):
    """The bytes of a path from the debug information, whatever the file
    system encoding of gdb's Python."""
    return path.encode("utf-8", "surrogateescape")
