"""The call's text: in the statement that the line table puts a call of the
routine in, which call it is, its arguments, what each names, and where the
statement keeps the result; read from the source alone, before and without
gdb (reader.py then evaluates the names it finds). Where the text cannot
say, it refuses (Cannot).
"""

import re

from .errors import Cannot
from .words import visible

# A name may hold letters of UTF-8 too: each of their bytes reads as one
# Latin-1 character here.
NAME = r"[A-Za-z_\x80-\xff][\w\x80-\xff]*"
IDENTIFIER = re.compile(NAME)
LVALUE = re.compile(r"""(?:[*&]\s*)*
    (?:::\s*)?{name}(?:\s*::\s*{name})*
    (?:\s*(?:\.|->)\s*{name}|\s*\[\s*(?:\d+|{name})\s*\])*$""".format(name=NAME), re.X)
MOVED = re.compile(r"^std\s*::\s*(?:move|forward\s*<[^<>]*>)\s*\((.*)\)$", re.S)
KEYWORDS = {"return", "co_return", "throw", "new", "delete", "sizeof", "alignof",
            "true", "false", "nullptr", "const_cast", "static_cast", "reinterpret_cast",
            "dynamic_cast"}
# Words that a "(" follows and that call nothing.
CONTROL = {"if", "while", "for", "switch", "catch"}


def words(chars):
    return " ".join("".join(char for _, _, char in chars).split())


class Call:
    """The call's text in its statement: the callee's name, the arguments'
    texts, and the code before and after the call."""

    def __init__(self, before, name, arguments, after):
        self.before, self.name, self.arguments, self.after = before, name, arguments, after
        self.through = None     # the callee's text, where it is not the routine's name


def calls_in(chars, plain, constructor=False, any_name=False):
    """Each call of a function named plain in chars (of any name, with
    any_name): (first, paren, close, name), indices of the callee's first
    character (its qualifier or object included), of its "(", of the
    matching ")" and of its name. A constructor is called by a declaration
    too (box b(a), box b{a}), and by a braced temporary."""
    text = "".join(char for _, _, char in chars)
    found = []
    plain = re.sub(r"<.*>$", "", plain)
    name = NAME if any_name else re.escape(plain)
    # The name, and its template's arguments if the call gives them.
    callee = r"((?:%s\s*(?:::|\.|->)\s*)*)(%s)\s*(?:<[^;{}()]*>\s*)?" % (NAME, name)
    opening = r"[({]" if constructor else r"\("
    # The callee may stand in parentheses of its own: (f)(a).
    matches = list(re.finditer(r"(?<![\w\x80-\xff.>:])%s%s" % (callee, opening), text)) + \
        list(re.finditer(r"\(\s*%s\)\s*\(" % callee, text))
    if constructor:
        matches += re.finditer(r"(?<![\w\x80-\xff.>:])()(%s)(?:\s*<[^;{}()]*>\s*|\s+)"
                               r"(?:[&*]\s*)*(%s)\s*[({]" % (name, NAME), text)
    for match in sorted(matches, key=lambda one: one.start()):
        if any_name and match.group(2) in KEYWORDS | CONTROL:
            continue
        paren = match.end() - 1
        depth, close = 0, None
        for at in range(paren, len(text)):
            if text[at] in "([{":
                depth += 1
            elif text[at] in ")]}":
                depth -= 1
                if depth == 0:
                    close = at
                    break
        if close is not None:
            # A declaration's place is its variable's.
            found.append((match.start(), paren, close,
                          match.start(3) if match.re.groups >= 3 else match.start(2)))
    return found


def split_arguments(chars):
    parts, depth, current = [], 0, []
    for item in chars:
        char = item[2]
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
        if char == "," and depth == 0:
            parts.append(current)
            current = []
        else:
            current.append(item)
    if current or parts:
        parts.append(current)
    return [words(part) for part in parts]


class Found:
    """One call in a statement's chars: the indices of its first and last
    characters, the places a line table may give for it, the callee's text
    and the arguments' texts."""

    def __init__(self, first, last, places, callee, arguments):
        self.first, self.last, self.places = first, last, places
        self.callee, self.arguments = callee, arguments

    def holds(self, other):
        return self is not other and self.first <= other.first and other.last <= self.last


def found_calls(chars, plain, member, constructor=False, any_name=False):
    """Each call of the function named plain in chars, as a Found: spelled
    as a call, or, for an operator, as the operator between its operands (a
    member operator gets the left one as this)."""
    found = []
    for first, paren, close, name in calls_in(chars, plain, constructor, any_name):
        # GCC puts a call at its "(", Clang at the start of its callee.
        found.append(Found(first, close, {chars[at][:2] for at in (paren, first, name)},
                           words(chars[first:paren]),
                           split_arguments(chars[paren + 1:close])))
    symbol = re.match(r"operator\s*(%s)$" % "|".join(re.escape(o) for o in INFIX), plain)
    if symbol:
        for left, at, right, end in infix(chars, symbol.group(1)):
            operands = [words(chars[left:at]), words(chars[at + len(symbol.group(1)):end + 1])]
            # GCC puts the call at its right operand, Clang at the operator.
            found.append(Found(left, end, {chars[at][:2], chars[right][:2]}, plain,
                               operands[1:] if member else operands))
    return found


# The binary operators that a function may overload, by how tightly each
# binds (the lower, the tighter).
BINARY = {"->*": 4, ".*": 4, "*": 5, "/": 5, "%": 5, "+": 6, "-": 6, "<<": 7, ">>": 7,
          "<=>": 8, "<": 9, "<=": 9, ">": 9, ">=": 9, "==": 10, "!=": 10, "&": 11, "^": 12,
          "|": 13, "&&": 14, "||": 15}
# The assignments, which bind least tightly of all and end an operand.
ASSIGNMENTS = ("=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=")
INFIX = dict(BINARY, **{symbol: 16 for symbol in ASSIGNMENTS})
PUNCTUATION = sorted(set(INFIX) | {"::", "->", "++", "--", "..."}, key=len, reverse=True)
STOPS = {";", ",", "?", ":", "{", "}", "return", "co_return", "throw", "co_yield",
         "..."} | set(ASSIGNMENTS)


def tokens(chars):
    """The chars as tokens: [(first index, end index, text)]."""
    text = "".join(char for _, _, char in chars)
    out = []
    at = 0
    while at < len(text):
        if text[at].isspace():
            at += 1
            continue
        word = re.match(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z_]|[0-9A-Za-z_.])*|"
                        r"[A-Za-z_\x80-\xff][\w\x80-\xff]*", text[at:])
        length = len(word.group()) if word else next(
            (len(p) for p in PUNCTUATION if text.startswith(p, at)), 1)
        out.append((at, at + length, text[at:at + length]))
        at += length
    return out


def operand_end(token):
    return token[2] in (")", "]", '"', "'") or \
        (re.match(r"[\w\x80-\xff]", token[2]) is not None and token[2] not in STOPS)


def infix(chars, symbol):
    """Each use of the binary operator symbol in chars: (left, at, right, end),
    indices of its left operand's first character, of the operator, of its
    right operand's first character and of that operand's last."""
    items = tokens(chars)
    level = INFIX[symbol]
    pairs = {}
    stack = []
    for i, (_, _, text) in enumerate(items):
        if text in ("(", "[", "{"):
            stack.append(i)
        elif text in (")", "]", "}") and stack:
            pairs[i] = stack.pop()
            pairs[pairs[i]] = i
    found = []
    for t, (at, _, text) in enumerate(items):
        if text != symbol or t == 0 or not operand_end(items[t - 1]):
            continue
        # Leftwards over what binds at least as tightly (the operators are
        # left-associative), rightwards over what binds more tightly.
        i = t - 1
        while i >= 0:
            word = items[i][2]
            if word in (")", "]", "}") and i in pairs and word != "}":
                i = pairs[i] - 1
                continue
            if word in STOPS or word in ("(", "[", "{", ")", "]", "}"):
                break
            if word in BINARY and i > 0 and operand_end(items[i - 1]) and BINARY[word] > level:
                break
            i -= 1
        left = i + 1
        j = t + 1
        expecting = True
        while j < len(items):
            word = items[j][2]
            if word in ("(", "[") and j in pairs:
                j = pairs[j] + 1
                expecting = False
                continue
            if word in STOPS or word in (")", "]", "}", "(", "[", "{"):
                break
            if word in BINARY and not expecting:
                if BINARY[word] >= level:
                    break
                expecting = True
            else:
                expecting = word in ("::", ".", "->") or (word in BINARY or word in
                                                          ("!", "~", "++", "--") and expecting)
            j += 1
        if left < t and j > t + 1:
            found.append((items[left][0], at, items[t + 1][0], items[j - 1][1] - 1))
    return found


def expand(lines, macro, given, plain, member):
    """The arguments of the routine's call, where macro is a macro of the
    file (its lines) that is that call and nothing else (#define CALL(v)
    f(v)): its parameters in the call replaced by the arguments given; None
    where it is no such macro."""
    pattern = re.compile(r"^\s*#\s*define\s+%s\(([^()]*)\)(.*)$" % re.escape(macro))
    defined = [m for m in (pattern.match(line) for line in lines or []) if m]
    if len(defined) != 1 or defined[0].group(2).rstrip().endswith("\\") or \
            re.search(r"[\"'#]|/[/*]", defined[0].group(2)):
        return None
    names = [name.strip() for name in defined[0].group(1).split(",") if name.strip()]
    chars = [(0, at + 1, char) for at, char in enumerate(defined[0].group(2))]
    calls = found_calls(chars, plain, member)
    if len(names) != len(given) or len(calls) != 1 or \
            words(chars[:calls[0].first]).strip("( ") or \
            words(chars[calls[0].last + 1:]).strip(") "):
        return None         # the macro does more than call the routine
    values = dict(zip(names, given))
    return [re.sub(NAME, lambda word: "(%s)" % values[word.group()]
                   if word.group() in values else word.group(), argument)
            for argument in calls[0].arguments]


def call_text(unit, plain, column_at, member=False, ordinal=None, constructor=False,
              lines=None):
    """The Call of the routine (named plain; member, if it takes this; a
    constructor) in the statement unit whose compiled call the line table
    puts at column_at, a (line, column). Where one place of the line table
    holds several calls of it, ordinal is this one's place among them in the
    code. A call through another name (a lambda's, a pointer's) is the one
    call of the statement at that place; its Call's through names the
    callee, for the run to check; a macro of the file's lines that is only
    the call stands for it."""
    chars = unit.chars
    found = found_calls(chars, plain, member, constructor)
    through = None
    if not found and ordinal is None:
        found = [one for one in found_calls(chars, plain, member, any_name=True)
                 if column_at in one.places]
        through = found[0].callee if len(found) == 1 else None
        expanded = expand(lines, through, found[0].arguments, plain, member) \
            if through else None
        if expanded is not None:
            found[0].arguments, through = expanded, None
    if ordinal is not None:
        # The calls of one place of the line table, in the order they
        # return: told apart only where each holds the one before it, as
        # f(f(a)), which must return first.
        chain = sorted(found, key=lambda one: one.last - one.first)
        if all(outer.holds(inner) for inner, outer in zip(chain, chain[1:])) and \
                ordinal < len(chain):
            found = [chain[ordinal]]
        else:
            raise Cannot("the statement at line %d calls %s several times in the code of one "
                         "place of its source, and not one inside another: show-copies "
                         "cannot tell the calls apart there, so it shows a call in a "
                         "statement of its own" % (column_at[0], plain))
    if len(found) > 1:
        # Of several calls, the one whose own place the row gives.
        found = [one for one in found if column_at in one.places]
    if not found:
        raise Cannot("cannot find the call of %s in the text of the statement at line %d "
                     "(a macro, or a call through another name?)" % (plain, column_at[0]))
    if len(found) != 1:
        raise Cannot("the statement at line %d calls %s more than once, and its line table "
                     "does not say which call this is: show-copies shows a call in a "
                     "statement of its own" % (column_at[0], plain))
    one = found[0]
    call = Call(words(chars[:one.first]), one.callee, one.arguments,
                words(chars[one.last + 1:]))
    call.through = through
    return call


def lvalue(text):
    """The expression, if it names an object without changing anything (a
    name, a member, an element, a dereference); std::move(x) names x."""
    text = text.strip()
    while text.startswith("(") and text.endswith(")") and balanced(text[1:-1]):
        text = text[1:-1].strip()
    moved = MOVED.match(text)
    if moved:
        return lvalue(moved.group(1))
    if not LVALUE.match(text) or any(word in KEYWORDS for word in IDENTIFIER.findall(text)):
        return None
    return text


# What in an expression may change a value: an assignment (not ==, <=, >=,
# !=), an increment or decrement, or a call.
ACTS = re.compile(r"(?<![=!<>])=(?!=)|\+\+|--|[\w>)\]]\s*\(")


def acts(text):
    """Whether the expression may change something as it runs (a call, an
    assignment): a plain name, member or braced list of them does not."""
    return bool(ACTS.search(text or ""))


def reads_through(expression):
    """Whether what an argument's expression names may change as the program
    runs: it reads a pointer or an index."""
    return bool(re.search(r"\*|->|\[", expression))


def balanced(text):
    depth = 0
    for char in text:
        depth += {"(": 1, ")": -1}.get(char, 0)
        if depth < 0:
            return False
    return depth == 0


def passed_on(before, after):
    """Whether the code around a call hands its result straight to other
    code that keeps no named record of it: it is another call's argument
    (show(f(a))), an operator's operand (std::cout << f(a)), or returned."""
    opened = []
    for char in before:
        if char in "([{":
            opened.append(char)
        elif char in ")]}" and opened:
            opened.pop()
    if "{" in opened:
        return False            # a member of a braced list
    if opened and opened[-1] == "(":
        # Another call's argument, not parentheses around the call itself.
        return bool(re.search(r"[\w\x80-\xff)\]>]\s*\($", before[:before.rindex("(") + 1]))
    if re.match(r"(?:[-+*/%^&|<>!?]|==)(?!=)|>=|<=|!=", after) and not after.startswith("->"):
        return True             # an operand
    # (Not a conditional's branch: the conditional's value may be kept.)
    return before == "return" or \
        bool(re.search(r"(?:<<|>>|[-+*/%^&|<>!]=?|&&|\|\|)$", before))


def passed_to(call):
    """What a call's result is handed to, where passed_on says it is: the
    function whose argument it is (show), or the operator whose operand it
    is (operator<<); None where the text does not say (a return)."""
    before, after = call.before.strip(), call.after.strip()
    operators = "|".join(re.escape(o) for o in sorted(BINARY, key=len, reverse=True))
    depth = 0
    for at in range(len(before) - 1, -1, -1):
        depth += {")": 1, "]": 1, "}": 1, "(": -1, "[": -1, "{": -1}.get(before[at], 0)
        if depth < 0 and before[at] == "(":
            # The argument of the call whose "(" this is, unless an
            # operator inside it takes the result first.
            before = before[at + 1:].strip()
            callee = re.search(r"((?:%s\s*(?:::|\.|->)\s*)*%s)\s*(?:<[^;{}()]*>\s*)?\($"
                               % (NAME, NAME), call.before.strip()[:at + 1])
            if not re.search(r"(?:%s)$" % operators, before) and callee and \
                    callee.group(1) not in KEYWORDS | CONTROL:
                return callee.group(1).replace(" ", "")
            break
    operator = re.search(r"(%s)$" % operators, before) or re.match(r"(%s)" % operators, after)
    return "operator" + operator.group(1) if operator else None


def destination(call, kind):
    """(how, expression) for where the statement keeps the call's result:
    ("initialised", "boy2"), ("assigned", "team.lead"), or None where it keeps
    it in no record at all (the call is the whole statement, or only a member
    of its result is used); Cannot where it may keep it elsewhere."""
    after = call.after.replace(" ", "")
    before = call.before.strip()
    # Parentheses around the call alone: x = (f(a));
    while before.endswith("(") and after.startswith(")") and \
            not re.search(r"[\w\x80-\xff)\]>]\s*\($", before):
        before, after = before[:-1].strip(), after[1:]
    # A conditional's branch that is the call, kept as the call's result is
    # where the call is made: b = c ? f(a) : a;
    branch = re.match(r"^(.*=)\s*[^=?:()]+\?$", before) if after.startswith(":") else \
        re.match(r"^(.*=)\s*[^=?:()]+\?[^?:()]+:$", before)
    if branch and not re.search(r"[-+*/%&|^<>!=]=$", branch.group(1)[:-1] + "=") and \
            re.match(r"^(?::[^?:;]+)?;$", after) and balanced(after):
        before, after = branch.group(1), ";"
    # An assignment binds tighter than a comma: "x = f(y), z = 1;" keeps it in x.
    if re.search(r"(?:[-+*/%&|^]|<<|>>)=$", before):
        raise Cannot("the statement applies an operator to the call's result as it keeps "
                     "it (%s): show-copies shows a result kept as it is" % before)
    if kind in ("statement", "step") and before.endswith("=") and \
            (after in (";", "") or after.startswith(",")):
        lhs = before[:-1].strip()
        if lvalue(lhs):
            return ("assigned", lvalue(lhs))
        declared = re.search(r"(%s)\s*$" % NAME, lhs)
        if declared and "&" in lhs:
            raise Cannot("the statement binds the reference %s to the call's result: "
                         "show-copies shows a result kept in a record of its own"
                         % visible(declared.group(1)))
        if declared and len(lhs.split()) > 1 and not any(char in lhs for char in "[(="):
            return ("initialised", declared.group(1))
    if kind == "statement" and before.endswith(("{", "(")) and after in ("};", ");"):
        declared = re.search(r"(%s)\s*[{(]$" % NAME, before)
        if declared and len(before[:-1].split()) > 1 and "&" not in before and "=" not in before \
                and before.count("(") + before.count("{") == 1:
            return ("initialised", declared.group(1))
    if before in ("", "(void)") and after in (";", "") or after.startswith((".", "->")):
        return None
    if passed_on(before, after):
        return None
    raise Cannot("show-copies cannot tell which record the statement keeps the call's "
                 "result in: it shows a result kept in a variable of its own "
                 "(as in x = f(y);), or not kept")


TEMPORARY = re.compile(r"""^(?:
    \{.*\}                                  # a braced list
  | (?:::)?[A-Za-z_][\w:<>, ]*\s*[({].*[)}]   # a type's name or a function's, with
                                            # its arguments
  | ".*" | '.*' | [-+]?[\d.][\w.']*         # a literal, converted
)$""", re.X | re.S)


def argument(text, passed):
    """(expression, label) for the record the argument's text names, or None
    where the argument is a temporary (the routine then gets a record that
    the caller never named); Cannot where show-copies cannot tell."""
    text = " ".join(text.split())
    if passed == "pointer":
        if text.startswith("&") and lvalue(text[1:]):
            named = lvalue(text[1:])
            return named, named
        if lvalue(text):
            return "*(%s)" % lvalue(text), "*" + lvalue(text)
        raise Cannot("show-copies cannot tell which record the pointer %s points at" % text)
    named = lvalue(text)
    if named:
        return named, named
    if TEMPORARY.match(text) and not any(word in ("new", "delete", "throw", "=")
                                         for word in re.findall(r"\w+|=", text)) \
            and "++" not in text and "--" not in text and "?" not in text:
        return None
    raise Cannot("show-copies cannot tell which record the call passes as %s: name a "
                 "variable, a member or an element" % text)


def choice(text):
    """(condition, one, other) for an argument that picks one of two named
    records by a condition that changes nothing (flag ? c : a), or None."""
    text = " ".join(text.split())
    while text.startswith("(") and text.endswith(")") and balanced(text[1:-1]):
        text = text[1:-1].strip()
    picked = re.match(r"^([^?:]+)\?([^?:]+):([^?:]+)$", text)
    if picked is None or acts(picked.group(1)) or not balanced(picked.group(1)):
        return None
    one, other = lvalue(picked.group(2)), lvalue(picked.group(3))
    if one is None or other is None:
        return None
    return picked.group(1).strip(), one, other


LITERAL = re.compile(r"""^(?:"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)+'|[-+]?[\d.][\w.']*
                          |true|false|nullptr)$""", re.X | re.S)
MADE = re.compile(r"^((?:::)?[A-Za-z_][\w:]*(?:<[^;{}()]*>)?)?\s*([({])(.*)([)}])$", re.S)


def built_in_place(text, makes=lambda name: None):
    """Whether an argument's text is a temporary that C++ makes as the
    parameter itself, so that no copy of it is made: a literal, a braced list
    (not of one record), or name(...) where makes(name) says that name is the
    record's type ("type", given other than one record to copy) or a function
    that returns the record by value ("function")."""
    text = " ".join(text.split())
    if LITERAL.match(text):
        return True
    made = MADE.match(text)
    if not made or (made.group(2) == "(") != (made.group(4) == ")") or \
            not balanced(made.group(3)):
        return False
    given = split_arguments([(0, 0, char) for char in made.group(3)])
    # One record, braced or given to the type's constructor, is copied.
    one_record = len(given) == 1 and lvalue(given[0]) is not None
    if made.group(2) == "{":
        return not one_record
    kind = makes(made.group(1)) if made.group(1) else None
    return kind == "function" or kind == "type" and not one_record


def as_written(text):
    """Source text, read as Latin-1, as the program wrote it: UTF-8 where it is."""
    try:
        return text.encode("latin-1").decode("utf-8")
    except (UnicodeEncodeError, UnicodeDecodeError):
        return text
