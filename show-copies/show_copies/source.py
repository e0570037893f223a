"""Reads a C++ source file far enough to say which statement a compiler's
(line, column) lies in. The line tables put a column inside some expression
of a statement, and give one statement several rows; this module turns the
text into units (statements, conditions, returns, the braces of bodies) so
that rows can be grouped by the unit they fall in.

It is no C++ parser: it tokenizes exactly (comments, literals, directives,
line splices), pairs brackets, and tells code bodies from initializers by
what precedes a brace. What it cannot make sense of goes to Source.trouble
instead of to a guess."""

import bisect
import re

_PREFIX = r"(?:u8|u|U|L)?"
# Each match is the whitespace before a token, then the token in its group.
_TOKEN = re.compile("[ \t\n\v\f\r]*(?:" + "|".join([
    r"(?P<line>//[^\n]*)",
    r"(?P<block>/\*[\s\S]*?(?:\*/|\Z))",
    # Literals, each with its optional prefix; the lookahead keeps most
    # identifiers from trying them at all.
    r"(?=[uULR\"'])(?:(?P<raw>" + _PREFIX + r"R\"(?P<delim>[^ ()\\\t\v\f\n\"]{0,16})\()",
    r"(?P<str>" + _PREFIX + r"\"(?:[^\"\\\n]|\\.)*\")",
    r"(?P<badstr>" + _PREFIX + r"\"[^\n]*)",
    r"(?P<chr>" + _PREFIX + r"'(?:[^'\\\n]|\\.)+'))",
    # A pp-number, which holds digit separators: 1'000'000, 0x1'ff, 1e+5.
    r"(?P<num>\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*)",
    r"(?P<id>[A-Za-z_$\x80-\xff][0-9A-Za-z_$\x80-\xff]*)",
    r"(?P<op>::|->\*?|\.\.\.|&&|\|\||<=>|<<=?|>>=?|[-+*/%&|^!=<>]=|\+\+|--"
    r"|[^ \t\n\v\f\r\"'])",
    r"(?P<bad>')",
]) + ")")
# A directive runs to the end of its (spliced) line, but a /* */ in it may
# run on, and its quotes must not start a literal outside it.
_DIRECTIVE = re.compile(r"#(?:[^\n/\"']|/(?![/*])|/\*[\s\S]*?(?:\*/|\Z)|//[^\n]*"
                        r"|\"(?:[^\"\\\n]|\\.)*\"?|'(?:[^'\\\n]|\\.)*'?)*")
_SPLICE = re.compile(r"\\[ \t]*\r?\n")
_KINDS = {"str": "s", "badstr": "s", "raw": "s", "chr": "c", "num": "n", "id": "i",
          "op": "o"}
_BRACKETS = frozenset("()[]{}")
_PAD = 8

_OPEN = {"(": ")", "[": "]", "{": "}"}
_CLOSE = {")": "(", "]": "[", "}": "{"}
_NONE = frozenset()
_SEMI = frozenset([";"])
_COLON = frozenset([":"])
_SEMI_COLON = frozenset([";", ":"])
_CLASS_KEYS = frozenset(["struct", "class", "union", "enum"])
_ACCESS = frozenset(["public", "private", "protected", "signals", "slots",
                     "Q_SIGNALS", "Q_SLOTS"])
# Declarations at namespace or class scope that are never code.
_NOT_CODE = frozenset(["using", "typedef", "namespace", "static_assert", "concept",
                       "friend", "asm"])
# Words after a declarator's ')' that still let a function body follow.
_QUALIFIERS = frozenset(["const", "volatile", "&", "&&", "noexcept", "throw", "override",
                         "final", "__attribute__", "__declspec", "alignas"])
_WITH_ARGS = frozenset(["noexcept", "throw", "__attribute__", "__declspec", "alignas"])
# A '(' after these holds no declarator's parameters.
_NOT_DECLARATOR = frozenset(["decltype", "sizeof", "alignof", "typeof", "__typeof__",
                             "noexcept", "throw", "__attribute__", "__declspec", "alignas",
                             "static_assert", "requires", "asm", "__asm__", "_Alignas"])
_LAMBDA_WORDS = frozenset(["mutable", "constexpr", "consteval", "static", "noexcept",
                           "throw", "__attribute__"])
# Words after which a '[' starts an expression (so a lambda), not a subscript.
_EXPRESSION_WORDS = frozenset(["return", "co_return", "co_yield", "co_await", "throw",
                               "case", "else", "do", "and", "or", "not", "xor", "bitand",
                               "bitor", "not_eq"])
_DEPTH = 100


class Body:
    """A code body: kind "function", "block" or "lambda"; start and end, the
    positions of its braces; parent, the body it lies in (or None); name, a
    function's declared name as written (None for others)."""

    def __init__(self, kind, start, end, parent, name):
        self.kind = kind
        self.start = start
        self.end = end
        self.parent = parent
        self.name = name

    def __repr__(self):
        return "<Body %s %s %s..%s>" % (self.kind, self.name or "", self.start, self.end)


class Unit:
    """One thing the line tables may point into: its kind, start and end (both
    inclusive), text, the innermost body it belongs to (None at namespace or
    class scope), what a return returns, and outer, the unit around it."""

    __slots__ = ("kind", "body", "outer", "span", "_tokens")

    def __init__(self, kind, body, span, tokens):
        self.kind = kind
        self.body = body
        self.outer = None
        # Offsets in the file of the first and the last character; positions
        # and text are made when asked for, as most units are never shown.
        self.span = span
        self._tokens = tokens

    @property
    def start(self):
        return self._tokens[0].place(self.span[0])

    @property
    def end(self):
        return self._tokens[0].place(self.span[1])

    @property
    def text(self):
        """The source text, without comments, each run of whitespace one space."""
        reader, first, last = self._tokens
        return reader.words(first, last)

    @property
    def chars(self):
        """The code, as [(line, column, char)]: comments and directives left
        out, one space where the source had a gap, and each string or
        character literal the one character '"' or "'" at its first, so that
        nothing inside one counts as code."""
        reader, first, last = self._tokens
        return reader.chars(first, last)

    @property
    def returned(self):
        """For a return, the text of the returned expression ("" for none)."""
        if self.kind != "return":
            return None
        reader, first, last = self._tokens
        return reader.words(first + 1, last - 1) if last > first + 1 else ""

    def __repr__(self):
        return "<Unit %s %s..%s %r>" % (self.kind, self.start, self.end, self.text)


class Source:
    """The units of one file in source order, its bodies, and trouble: the
    (line, column, what) of everything the reading could not follow."""

    def __init__(self, units, bodies, trouble, line_starts, lengths):
        units.sort(key=lambda unit: (unit.span[0], -unit.span[1]))
        self.units = units
        self.bodies = sorted(bodies, key=lambda body: body.start)
        self.trouble = sorted(trouble)
        self._line_starts = line_starts
        self._lengths = lengths
        self._firsts = [unit.span[0] for unit in units]
        around = []
        for unit in units:
            while around and around[-1].span[1] < unit.span[0]:
                around.pop()
            unit.outer = around[-1] if around else None
            around.append(unit)

    def unit_at(self, line, column):
        """The innermost unit that holds (line, column), or None."""
        if not 1 <= line <= len(self._lengths) or not 1 <= column <= self._lengths[line - 1]:
            return None
        offset = self._line_starts[line - 1] + column - 1
        at = bisect.bisect_right(self._firsts, offset) - 1
        unit = self.units[at] if at >= 0 else None
        while unit is not None and unit.span[1] < offset:
            unit = unit.outer
        return unit

    def holds(self, line, column):
        """Whether the text has a line of that number, and on it that column
        or the one just past its end (0 is none at all)."""
        return 1 <= line <= len(self._lengths) and 0 <= column <= self._lengths[line - 1] + 1

    def doubt(self, unit):
        """The trouble (line, column, what) that puts unit in doubt, or None:
        the first inside the outermost body around it; for a unit in no body
        (where a function's code should not be), the nearest in the file."""
        if not self.trouble:
            return None
        body = unit.body
        while body is not None and body.parent is not None:
            body = body.parent
        if body is None:
            line = unit.start[0]
            return min(self.trouble, key=lambda found: abs(found[0] - line))
        inside = [found for found in self.trouble if body.start <= found[:2] <= body.end]
        return inside[0] if inside else None


def parse(text):
    """The Source of text, a C++ file decoded as Latin-1."""
    return _Reader(text).source()


class _Reader:
    def __init__(self, text):
        self.units = []
        self.bodies = []
        self.trouble = []
        self.depth = 0
        self.line_starts = [0] + [m.end() for m in re.finditer("\n", text)]
        ends = self.line_starts[1:] + [len(text) + 1]
        self.lengths = []
        for start, end in zip(self.line_starts, ends):
            end -= 1
            if end > start and text[end - 1] == "\r":
                end -= 1
            self.lengths.append(end - start)
        if text.endswith("\n"):
            self.lengths.pop()      # no line follows the last newline
        self.splice(text)
        self.tokenize()

    # Text and positions

    def splice(self, text):
        """Removes backslash-newlines, keeping how to map offsets back."""
        if text.startswith("\xef\xbb\xbf"):
            text = "   " + text[3:]
        self.cut_at = [0]
        self.cut_add = [0]
        pieces = []
        done = 0
        removed = 0
        for m in _SPLICE.finditer(text):
            pieces.append(text[done:m.start()])
            # What follows the splice lands at m.start() - removed.
            self.cut_at.append(m.start() - removed)
            removed += m.end() - m.start()
            self.cut_add.append(removed)
            done = m.end()
        pieces.append(text[done:])
        self.text = "".join(pieces)
        self.spliced = len(self.cut_at) > 1

    def origin(self, offset):
        """The offset in the file of an offset in the spliced text."""
        if self.spliced:
            offset += self.cut_add[bisect.bisect_right(self.cut_at, offset) - 1]
        return offset

    def place(self, offset):
        """(line, column) of an offset in the file."""
        line = bisect.bisect_right(self.line_starts, offset)
        return (line, offset - self.line_starts[line - 1] + 1)

    def where(self, offset):
        """(line, column) of an offset in the spliced text."""
        return self.place(self.origin(offset))

    def problem(self, offset, what):
        line, column = self.where(offset)
        self.trouble.append((line, column, what))

    def tokenize(self):
        text = self.text
        val, kind, starts = [], [], []
        value_, kind_, start_ = val.append, kind.append, starts.append
        pos = 0
        while pos < len(text):
            for m in _TOKEN.finditer(text, pos):
                group = m.lastgroup
                value = m.group(group)
                if group == "id":
                    kind_("i")
                elif group == "op":
                    if value == "#" and self.line_begins(m.start(group)):
                        break
                    kind_("o")
                elif group == "line":
                    continue
                elif group == "block":
                    if len(value) < 4 or not value.endswith("*/"):
                        self.problem(m.start(group), "a comment that is never closed")
                    continue
                elif group == "raw":
                    break
                elif group == "bad":
                    self.problem(m.start(group), "a ' that starts no character literal")
                    continue
                else:
                    if group == "badstr":
                        self.problem(m.start(group), "a string literal that is never closed")
                    kind_(_KINDS[group])
                value_(value)
                start_(m.end() - len(value))
            else:
                break
            # A directive or a raw string: skip or take it whole, then go on.
            first = m.start(group)
            if group != "raw":
                pos = _DIRECTIVE.match(text, first).end()
                continue
            close = text.find(")" + m.group("delim") + '"', m.end())
            if close < 0:
                self.problem(first, "a raw string literal that is never closed")
                pos = len(text)
            else:
                pos = close + len(m.group("delim")) + 2
            value_(text[first:pos])
            kind_("s")
            start_(first)
        self.n = len(val)
        match = [-1] * (self.n + _PAD)
        stack = []
        for index, value in enumerate(val):
            if value in _BRACKETS:
                if value in _OPEN:
                    stack.append(index)
                else:
                    self.pair(index, value, stack, val, match, starts)
        for index in stack:
            self.problem(starts[index], "a '%s' that is never closed" % val[index])
        val.extend([""] * _PAD)
        kind.extend(["e"] * _PAD)
        self.val, self.kind, self.starts, self.match = val, kind, starts, match

    def line_begins(self, at):
        """Whether only blanks stand before at on its line."""
        begin = self.text.rfind("\n", 0, at) + 1
        return not self.text[begin:at].strip(" \t\f\v")

    def pair(self, index, value, stack, val, match, starts):
        """Pairs a closer with its opener; a ')' or ']' never closes across a '{'."""
        opener = _CLOSE[value]
        at = len(stack) - 1
        while at >= 0:
            if val[stack[at]] == opener:
                break
            if val[stack[at]] == "{" and value != "}":
                at = -1
                break
            at -= 1
        if at < 0:
            self.problem(starts[index], "a '%s' that closes nothing" % value)
            return
        for left in stack[at + 1:]:
            self.problem(starts[left], "a '%s' that is never closed" % val[left])
        match[index] = stack[at]
        match[stack[at]] = index
        del stack[at:]

    def start(self, index):
        return self.where(self.starts[index])

    def end(self, index):
        return self.where(self.starts[index] + len(self.val[index]) - 1)

    def words(self, first, last):
        """The text of tokens first..last, one space wherever the source had a gap."""
        val, starts = self.val, self.starts
        parts = [val[first]]
        for index in range(first + 1, last + 1):
            if starts[index] > starts[index - 1] + len(val[index - 1]):
                parts.append(" ")
            parts.append(val[index])
        return "".join(parts)

    def chars(self, first, last):
        """Unit.chars of tokens first..last."""
        val, kind, starts, where = self.val, self.kind, self.starts, self.where
        out = []
        for index in range(first, last + 1):
            at = starts[index]
            if index > first and at > starts[index - 1] + len(val[index - 1]):
                out.append(where(at - 1) + (" ",))
            if kind[index] in ("s", "c"):
                out.append(where(at) + ('"' if kind[index] == "s" else "'",))
            else:
                out.extend(where(at + step) + (char,) for step, char in enumerate(val[index]))
        return out

    def unit(self, kind, first, last, body):
        first_at = self.starts[first]
        last_at = self.starts[last] + len(self.val[last]) - 1
        if self.spliced:
            first_at, last_at = self.origin(first_at), self.origin(last_at)
        self.units.append(Unit(kind, body, (first_at, last_at), (self, first, last)))

    def source(self):
        try:
            self.scope(0, self.n, "file", None)
        except RecursionError:
            self.problem(0, "brackets nested too deeply to follow")
        return Source(self.units, self.bodies, self.trouble, self.line_starts, self.lengths)

    # Looking around a token

    def skip_angles(self, at):
        """The index after the '>' that closes the '<' at at, or None."""
        val, match = self.val, self.match
        depth = 0
        while at < self.n:
            value = val[at]
            if value == "<":
                depth += 1
            elif value == ">" or value == ">>":
                depth -= len(value)
                if depth <= 0:
                    return at + 1
            elif value in _OPEN and match[at] >= 0:
                at = match[at] + 1
                continue
            elif value in (";", "{", "}", ")", "]"):
                return None
            at += 1
        return None

    def skip_type(self, at):
        """The index of the '{' (or whatever ends it) after a trailing return type."""
        val, match = self.val, self.match
        while at < self.n:
            value = val[at]
            if value in ("(", "[") and match[at] >= 0:
                at = match[at] + 1
                continue
            if value in ("{", ";", "=", ")", "]", "}"):
                return at
            at += 1
        return at

    def holds_semicolon(self, at):
        val, match = self.val, self.match
        index = at + 1
        while index < match[at]:
            if val[index] == ";":
                return True
            if val[index] in _OPEN and match[index] > index:
                index = match[index]
            index += 1
        return False

    def class_head(self, at):
        """The index of the '{' of a class, union or enum defined at at, or None."""
        val, kind, match = self.val, self.kind, self.match
        index = at + 1
        if val[at] == "enum" and val[index] in ("class", "struct"):
            index += 1
        while True:
            if val[index] == "[" and val[index + 1] == "[" and match[index] >= 0:
                index = match[index] + 1
            elif val[index] in _WITH_ARGS and val[index + 1] == "(" and match[index + 1] >= 0:
                index = match[index + 1] + 1
            else:
                break
        # An export macro: class EXPORT name {
        if kind[index] == "i" and val[index].isupper() and kind[index + 1] == "i":
            index += 1
        if val[index] == "::":
            index += 1
        if kind[index] == "i" and val[index] != "final":
            index += 1
            while True:
                if val[index] == "<":
                    index = self.skip_angles(index)
                    if index is None:
                        return None
                if val[index] == "::" and kind[index + 1] == "i":
                    index += 2
                else:
                    break
        if val[index] in ("final", "sealed"):
            index += 1
        if val[index] == ":":
            while index < self.n and val[index] != "{":
                if val[index] in ("(", "[") and match[index] >= 0:
                    index = match[index]
                elif val[index] in (";", "}", ")", "]", "="):
                    return None
                index += 1
        if val[index] == "{" and match[index] >= 0:
            return index
        return None

    def introduces_lambda(self, at):
        before, kind = self.val[at - 1], self.kind[at - 1]
        if kind in "insc":
            return kind == "i" and before in _EXPRESSION_WORDS
        if before in (")", "]", ">", ">>"):
            return False
        # auto& [a, b]{...} is a structured binding.
        return not (before in ("&", "&&") and self.val[at - 2] == "auto")

    def lambda_body(self, at):
        """The index of the body's '{' of a lambda whose '[' is at at, or None."""
        val, match = self.val, self.match
        index = match[at] + 1
        if val[index] == "<":
            index = self.skip_angles(index)
            if index is None:
                return None
        if val[index] == "(" and match[index] >= 0:
            index = match[index] + 1
        while True:
            value = val[index]
            if value in _LAMBDA_WORDS:
                index += 1
                if val[index] == "(" and value in _WITH_ARGS and match[index] >= 0:
                    index = match[index] + 1
            elif value == "[" and val[index + 1] == "[" and match[index] >= 0:
                index = match[index] + 1
            elif value in ("->", "requires"):
                index = self.skip_type(index + 1)
            else:
                break
        if val[index] == "{" and match[index] >= 0:
            return index
        return None

    def name_before(self, paren):
        """The declared name before a declarator's '(' at paren, or None."""
        val, kind = self.val, self.kind
        index = paren - 1
        if val[index - 1] == "operator":
            first = index - 1
        elif val[index] in (")", "]") and val[index - 2] == "operator":
            first = index - 2
        elif kind[index] == "i":
            first = index
            if val[first - 1] == "operator" or val[first - 1] == "~":
                first -= 1
        else:
            return None
        while val[first - 1] == "::":
            if kind[first - 2] == "i":
                first -= 2
            elif val[first - 2] == ">":
                # Back over X<T> in X<T>::f.
                depth, at = 0, first - 2
                while at > 0:
                    depth += {">": 1, ">>": 2, "<": -1}.get(val[at], 0)
                    if depth <= 0 or val[at] in (";", "{", "}"):
                        break
                    at -= 1
                if depth != 0 or kind[at - 1] != "i":
                    break
                first = at - 1
            else:
                first -= 1
                break
        return self.words(first, paren - 1)

    # Walking expressions

    def walk(self, at, limit, stops, body, code=False):
        """Reads tokens from at to the first of stops outside brackets, a closer
        outside brackets, or limit, and returns its index. Lambdas, classes and
        statement expressions met on the way are read as such; with code set, a
        '{' right after a ')' ends the walk (a macro used as a loop header)."""
        val, match = self.val, self.match
        depth = 0
        asked = 0
        while at < limit:
            value = val[at]
            if value in _OPEN:
                far = match[at]
                if far < 0:
                    at += 1
                    continue
                if value == "[":
                    if val[at + 1] == "[":
                        at = far + 1
                        continue
                    if self.introduces_lambda(at):
                        brace = self.lambda_body(at)
                        if brace is not None:
                            at = self.block(brace, "lambda", body)
                            continue
                elif value == "{":
                    if val[at - 1] == "(" and self.holds_semicolon(at):
                        at = self.block(at, "block", body)
                        continue
                    if code and depth == 0 and val[at - 1] == ")":
                        return at
                depth += 1
            elif value in _CLOSE:
                if match[at] >= 0:
                    if depth == 0:
                        return at
                    depth -= 1
            elif depth == 0 and value in stops:
                if value != ":" or not asked:
                    return at
                asked -= 1
            elif value == "?" and depth == 0:
                asked += 1
            elif value in _CLASS_KEYS:
                brace = self.class_head(at)
                if brace is not None:
                    at = self.class_body(brace, value, body)
                    continue
            at += 1
        return limit

    # Bodies and statements

    def deeper(self, at):
        self.depth += 1
        if self.depth > _DEPTH:
            self.problem(self.starts[at], "brackets nested too deeply to follow")
            return False
        return True

    def block(self, brace, kind, parent, name=None):
        """Reads the body whose '{' is at brace; the index after its '}'."""
        return self.fill(self.open(brace, kind, parent, name), brace)

    def open(self, brace, kind, parent, name, limit=None):
        """The body whose '{' is at brace; an unclosed one runs to limit."""
        close = self.match[brace]
        if close < 0:
            close = (self.n if limit is None else limit) - 1
        body = Body(kind, self.start(brace), self.end(close), parent, name)
        self.bodies.append(body)
        self.unit("open", brace, brace, body)
        return body

    def fill(self, body, brace, limit=None):
        close = self.match[brace]
        if close < 0:
            limit = self.n if limit is None else limit
        else:
            limit = close
        index = brace + 1
        if self.deeper(brace):
            while index < limit:
                index = max(self.statement(index, limit, body), index + 1)
        self.depth -= 1
        if close < 0:
            return limit
        self.unit("close", close, close, body)
        return close + 1

    def statement(self, at, limit, body):
        """Reads the statement at at; the index after it."""
        if at >= limit:
            return limit
        val, match = self.val, self.match
        value = val[at]
        if value == "{":
            if match[at] < 0:
                return at + 1
            return self.block(at, "block", body)
        if value == ";" or value in _CLOSE:
            return at + 1
        if value == "[" and val[at + 1] == "[" and match[at] >= 0:
            return match[at] + 1
        if self.kind[at] == "i":
            read = _STATEMENTS.get(value)
            if read is not None:
                if not self.deeper(at):
                    self.depth -= 1
                    return limit
                try:
                    return read(self, at, limit, body)
                finally:
                    self.depth -= 1
            if val[at + 1] == ":":
                self.unit("other", at, at + 1, body)
                return at + 2
        return self.simple(at, limit, body)

    def simple(self, at, limit, body, kind="statement"):
        """A statement to its ';': an expression, a declaration, return, break..."""
        end = self.walk(at, limit, _SEMI, body, code=True)
        if end < limit and self.val[end] == ";":
            self.unit(kind, at, end, body)
            return end + 1
        if end < limit and self.val[end] == "{":
            self.problem(self.starts[at], "a block after what looks like a macro, "
                         "not a statement")
            return end
        self.problem(self.starts[at], "a statement that does not end with ';'")
        return end

    def header(self, key, at, body, init, end=None):
        """The parenthesised condition at at, after the keyword at key: an
        optional init-statement, then a condition unit from the keyword to the ')'
        (or to end). The index after the ')'."""
        val, match = self.val, self.match
        if val[at] != "(" or match[at] < 0:
            self.problem(self.starts[key], "a '%s' without its parenthesised condition"
                         % val[key])
            return at
        close = match[at]
        start = at + 1
        semi = self.walk(start, close, _SEMI if init else _NONE, body)
        if semi < close:
            if semi > start:
                self.unit("statement", start, semi, body)
            start = semi + 1
            self.walk(start, close, _NONE, body)
        if start < close:
            self.unit("condition", key, close if end is None else end, body)
        return close + 1

    def read_if(self, at, limit, body):
        val = self.val
        while True:
            index = at + 1
            if val[index] == "constexpr":
                index += 1
            if val[index] == "!" and val[index + 1] == "consteval":
                index += 1
            if val[index] == "consteval":
                index = self.statement(index + 1, limit, body)
            else:
                index = self.header(at, index, body, True)
                index = self.statement(index, limit, body)
            if index < limit and val[index] == "else":
                if val[index + 1] == "if":
                    at = index + 1
                    continue
                return self.statement(index + 1, limit, body)
            return index

    def read_switch(self, at, limit, body):
        return self.statement(self.header(at, at + 1, body, True), limit, body)

    def read_while(self, at, limit, body):
        return self.statement(self.header(at, at + 1, body, False), limit, body)

    def read_do(self, at, limit, body):
        val, match = self.val, self.match
        index = self.statement(at + 1, limit, body)
        if index >= limit or val[index] != "while":
            self.problem(self.starts[at], "a 'do' without its 'while'")
            return index
        paren = index + 1
        if val[paren] == "(" and match[paren] >= 0 and val[match[paren] + 1] == ";":
            self.header(index, paren, body, False, match[paren] + 1)
            return match[paren] + 2
        self.problem(self.starts[index], "a 'do ... while' without '(...);'")
        return paren

    def read_for(self, at, limit, body):
        val, match = self.val, self.match
        paren = at + 1
        if val[paren] == "co_await":
            paren += 1
        if val[paren] != "(" or match[paren] < 0:
            self.problem(self.starts[at], "a 'for' without its parenthesised header")
            return paren
        close = match[paren]
        first = self.walk(paren + 1, close, _SEMI_COLON, body)
        if first < close and val[first] == ";":
            if first > paren + 1:
                self.unit("statement", paren + 1, first, body)
            second = self.walk(first + 1, close, _SEMI_COLON, body)
            if second < close and val[second] == ";":
                if second > first + 1:
                    self.unit("condition", first + 1, second - 1, body)
                self.walk(second + 1, close, _NONE, body)
                if close > second + 1:
                    self.unit("step", second + 1, close - 1, body)
            elif second < close:
                # for (init; declaration : range)
                self.walk(second + 1, close, _NONE, body)
                self.unit("condition", at, close, body)
            else:
                self.problem(self.starts[at], "a 'for' header with one ';'")
        elif first < close:
            self.walk(first + 1, close, _NONE, body)
            self.unit("condition", at, close, body)
        else:
            self.problem(self.starts[at], "a 'for' header with neither ';' nor ':'")
        return self.statement(close + 1, limit, body)

    def read_return(self, at, limit, body):
        return self.simple(at, limit, body, "return")

    def read_jump(self, at, limit, body):
        return self.simple(at, limit, body, "other")

    def read_case(self, at, limit, body):
        end = self.walk(at + 1, limit, _COLON, body)
        if end < limit and self.val[end] == ":":
            self.unit("other", at, end, body)
            return end + 1
        self.problem(self.starts[at], "a 'case' without its ':'")
        return end

    def read_default(self, at, limit, body):
        if self.val[at + 1] == ":":
            self.unit("other", at, at + 1, body)
            return at + 2
        return self.simple(at, limit, body)

    def read_try(self, at, limit, body):
        self.unit("other", at, at, body)
        return self.handlers(self.statement(at + 1, limit, body), limit, body)

    def read_catch(self, at, limit, body):
        self.problem(self.starts[at], "a 'catch' without its 'try'")
        return self.handlers(at, limit, body)

    def read_else(self, at, limit, body):
        self.problem(self.starts[at], "an 'else' without its 'if'")
        return at + 1

    def handlers(self, at, limit, body):
        val, match = self.val, self.match
        while at < limit and val[at] == "catch":
            paren = at + 1
            if val[paren] != "(" or match[paren] < 0:
                self.problem(self.starts[at], "a 'catch' without its parenthesised handler")
                return paren
            self.unit("other", at, match[paren], body)
            at = self.statement(match[paren] + 1, limit, body)
        return at

    # Scopes and declarations

    def class_body(self, brace, key, parent):
        """Reads a class body (an enum's holds no code); the index after its '}'."""
        close = self.match[brace]
        if key != "enum":
            if self.deeper(brace):
                self.scope(brace + 1, close, "class", parent)
            self.depth -= 1
        return close + 1

    def scope(self, at, limit, kind, parent):
        while at < limit:
            at = max(self.declaration(at, limit, kind, parent), at + 1)

    def declaration(self, at, limit, scope, parent):
        """Reads one declaration at namespace or class scope; the index after it."""
        val, kind, match = self.val, self.kind, self.match
        value = val[at]
        if value == ";" or value in _CLOSE or (value in _OPEN and match[at] < 0):
            return at + 1
        if value == "namespace" or (value == "inline" and val[at + 1] == "namespace"):
            index = at + 1 if value == "namespace" else at + 2
            while kind[index] == "i" or val[index] == "::" or (
                    val[index] == "[" and match[index] >= 0):
                index = match[index] + 1 if val[index] == "[" else index + 1
            if val[index] == "{" and match[index] >= 0:
                return self.nested(index, "namespace", parent)
        if (value == "extern" and kind[at + 1] == "s" and val[at + 2] == "{"
                and match[at + 2] >= 0):
            return self.nested(at + 2, "extern", parent)
        if value == "export" and val[at + 1] == "{" and match[at + 1] >= 0:
            return self.nested(at + 1, "extern", parent)
        if scope == "class" and value in _ACCESS:
            index = at + 1
            while val[index] in _ACCESS:
                index += 1
            if val[index] == ":":
                return index + 1
        index = at
        while val[index] == "template" and val[index + 1] == "<":
            index = self.skip_angles(index + 1) or index + 1
        quiet = val[index] in _NOT_CODE
        init = False
        after = False
        paren = None
        while index < limit:
            value = val[index]
            if after:
                if value in _QUALIFIERS or (kind[index] == "i" and value.isupper()):
                    index += 1
                    if value in _WITH_ARGS and val[index] == "(" and match[index] >= 0:
                        index = match[index] + 1
                    continue
                if value == "[" and val[index + 1] == "[" and match[index] >= 0:
                    index = match[index] + 1
                    continue
                if value in ("->", "requires"):
                    index = self.skip_type(index + 1)
                    continue
                if value in ("{", ":", "try"):
                    found = self.function(index, limit, parent, paren)
                    if found is not None:
                        return found
                if value == "=" and val[index + 1] in ("default", "delete", "0"):
                    index += 2
                    after = False
                    continue
                after = False
            if value == ";":
                if init and not quiet:
                    self.unit("statement", at, index, parent)
                return index + 1
            if value == "(":
                far = match[index]
                if far < 0:
                    index += 1
                    continue
                self.walk(index + 1, far, _NONE, parent)
                after = not init and val[index - 1] not in _NOT_DECLARATOR
                if after:
                    paren = index
                index = far + 1
                continue
            if value == "[":
                far = match[index]
                if far < 0:
                    index += 1
                    continue
                if val[index + 1] != "[" and self.introduces_lambda(index):
                    brace = self.lambda_body(index)
                    if brace is not None:
                        index = self.block(brace, "lambda", parent)
                        continue
                if val[index + 1] != "[":
                    self.walk(index + 1, far, _NONE, parent)
                index = far + 1
                continue
            if value == "{":
                far = match[index]
                if far < 0:
                    index += 1
                    continue
                if self.holds_semicolon(index):
                    # No initializer holds a ';': a body after something unknown.
                    self.problem(self.starts[index], "a body after what is not a declarator")
                    name = self.name_before(paren) if paren is not None else None
                    return self.block(index, "function", parent, name)
                self.walk(index + 1, far, _NONE, parent)
                init = True
                index = far + 1
                continue
            if value == "=":
                init = True
            elif value == "template" and val[index + 1] == "<":
                index = self.skip_angles(index + 1) or index + 1
                continue
            elif value == "operator":
                index += 2
                if val[index - 1] in ("(", "[") and val[index] in (")", "]"):
                    index += 1
                elif val[index - 1] in ("new", "delete") and val[index] == "[":
                    index += 2
                continue
            elif value in _CLASS_KEYS:
                brace = self.class_head(index)
                if brace is not None:
                    index = self.class_body(brace, value, parent)
                    continue
            index += 1
        self.problem(self.starts[at], "a declaration that does not end with ';'")
        return limit

    def nested(self, brace, kind, parent):
        close = self.match[brace]
        if self.deeper(brace):
            self.scope(brace + 1, close, kind, parent)
        self.depth -= 1
        return close + 1

    def function(self, at, limit, parent, paren):
        """Reads a function definition from what follows its declarator (a '{',
        a ':' before member initializers, or 'try'); the index after it, or None
        if no body follows."""
        val, match = self.val, self.match
        tried = None
        if val[at] == "try":
            tried = at
            at += 1
        brace = at
        if val[at] == ":":
            brace = at + 1
            while brace < limit:
                value = val[brace]
                if value in ("(", "[") and match[brace] >= 0:
                    brace = match[brace] + 1
                    continue
                if value == "{" and match[brace] >= 0:
                    if val[brace - 1] in (")", "}", "..."):
                        break
                    brace = match[brace] + 1
                    continue
                if value in (";", "}", ")", "]"):
                    return None
                brace += 1
        if brace >= limit or val[brace] != "{":
            return None
        body = self.open(brace, "function", parent, self.name_before(paren), limit)
        if tried is not None:
            self.unit("other", tried, tried, body)
        if val[at] == ":":
            self.initializers(at + 1, brace, body)
        index = self.fill(body, brace, limit)
        if tried is not None:
            index = self.handlers(index, limit, body)
        return index

    def initializers(self, at, brace, body):
        """The member initializers between a constructor's ':' and its body."""
        val, kind, match = self.val, self.kind, self.match
        while at < brace:
            first = at
            while at < brace and val[at] not in ("(", "{"):
                if val[at] == "<" and kind[at - 1] == "i":
                    at = self.skip_angles(at) or at + 1
                else:
                    at += 1
            if at >= brace or match[at] < 0:
                self.problem(self.starts[first], "a member initializer list not understood")
                return
            self.walk(at + 1, match[at], _NONE, body)
            last = match[at]
            at = last + 1
            if val[at] == "...":
                last = at
                at += 1
            self.unit("initializer", first, last, body)
            if val[at] == ",":
                at += 1
            elif at != brace:
                self.problem(self.starts[at], "a member initializer list not understood")
                return


_STATEMENTS = {
    "if": _Reader.read_if,
    "switch": _Reader.read_switch,
    "while": _Reader.read_while,
    "do": _Reader.read_do,
    "for": _Reader.read_for,
    "return": _Reader.read_return,
    "co_return": _Reader.read_return,
    "break": _Reader.read_jump,
    "continue": _Reader.read_jump,
    "goto": _Reader.read_jump,
    "case": _Reader.read_case,
    "default": _Reader.read_default,
    "try": _Reader.read_try,
    "catch": _Reader.read_catch,
    "else": _Reader.read_else,
}
