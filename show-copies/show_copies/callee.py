"""Which function --call names, from the debug information, and what else is
told of functions by their names: how a signature is compared, and what a
return statement may call and still return the value it read.
"""

import re

from .errors import Cannot
from .words import join


# What a return statement may call and still return the very value read as
# it began: a copy or move constructor (or a base's), std::move, a memory copy.
HARMLESS = re.compile(r"(^|::)(~?([A-Za-z_]\w*)(<.*>)?::~?\3|std::(move|forward)<.*|"
                      r"memcpy|memmove|__memcpy\w*|__aeabi_memcpy\w*|__aeabi_memmove\w*)"
                      r"(\(|@|$)")


def harmless(name):
    return bool(name) and bool(HARMLESS.search(name))


def called(name, calls):
    """Whether calls (the names of the functions the statement called after
    the call) hold a function of the name that name, as the text has it,
    gives: its last part, without a template's arguments, a parameter list,
    a result's type or a @plt."""
    return any(last_name(one) == last_name(name) for one in calls if one)


OPERATOR = re.compile(r"operator\s*(\(\)|\[\]|<=>|<<=|>>=|<<|>>|<=|>=|->\*|->|&&|\|\||\+\+|--|"
                      r"[-+*/%^&|~!=<>,]=?|new|delete)")


def last_name(text):
    """"std::ostream& std::operator<< <...>(std::ostream&, char const*)@plt"
    as operator<<; "geo::print<point>(point)" as print."""
    text = text.split("@")[0].replace("(anonymous namespace)::", "")
    operator = OPERATOR.search(text)
    if operator:
        return "operator" + operator.group(1)
    depth = 0
    for at, char in enumerate(text):
        depth += {"<": 1, ">": -1}.get(char, 0)
        if char == "(" and depth == 0:
            text = text[:at]
            break
    text = text.strip()
    while text.endswith(">"):
        depth, at = 0, len(text) - 1
        while at > 0:
            depth += {">": 1, "<": -1}.get(text[at], 0)
            if depth == 0:
                break
            at -= 1
        text = text[:at].rstrip()
    return text.split(" ")[-1].split("::")[-1]


def spelled(signature):
    """A signature as --call compares it: without spaces, the template
    arguments of the function's name (print(point) names print<point>), or
    the top-level const of a parameter, which is not part of the type."""
    opened = depth = None
    for at, char in enumerate(signature):
        if char == "<":
            depth = (depth or 0) + 1
        elif char == ">" and depth:
            depth -= 1
        elif char == "(" and not depth and not signature[:at].rstrip().endswith("operator"):
            opened = at
            break
    if opened is None or not signature.rstrip().endswith(")"):
        return signature.replace(" ", "")
    name = signature[:opened].strip()
    if name.endswith(">") and not re.search(r"operator\s*[<>]+$", name):
        name = name[:template_start(name)]
    parameters = []
    for parameter in split_top(signature[opened + 1:signature.rstrip().rindex(")")]):
        # const T& is T const&, as gdb writes it.
        leading = re.match(r"\s*(const|volatile)\s+([^*&]+)(.*)$", parameter, re.S)
        if leading:
            parameter = "%s %s%s" % (leading.group(2), leading.group(1), leading.group(3))
        words = parameter.replace("*", " * ").replace("&", " & ").split()
        # A qualifier of the parameter itself, not of what it points at.
        while words and words[-1] in ("const", "volatile"):
            words.pop()
        parameters.append("".join(words))
    return "%s(%s)" % (name.replace(" ", ""), ",".join(parameters))


def template_start(name):
    """Where the template arguments that end name begin."""
    depth = 0
    for at in range(len(name) - 1, -1, -1):
        depth += {">": 1, "<": -1}.get(name[at], 0)
        if depth == 0:
            return at
    return len(name)


def split_top(text):
    """text split at the commas that no bracket holds."""
    parts, depth, current = [], 0, ""
    for char in text:
        depth += {"<": 1, "(": 1, "[": 1, ">": -1, ")": -1, "]": -1}.get(char, 0)
        if char == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += char
    return parts + [current] if current.strip() or parts else parts


# Signatures listed in a refusal, at the most: it stays within three lines.
LISTED = 3


def listed(signatures):
    """Signatures for a refusal, in order: the first LISTED, and how many more."""
    signatures = sorted(signatures)
    more = "; and %d more" % (len(signatures) - LISTED) if len(signatures) > LISTED else ""
    return "; ".join(signatures[:LISTED]) + more


def own_code(function):
    """Whether a function is the program's own: not the compiler's, nor the
    standard library's from its headers."""
    name = function.qualified_name or function.name or ""
    return bool(function.ranges) and not function.artificial and \
        not (function.decl_file or "").startswith("/usr/") and \
        not name.startswith(("std::", "__gnu_cxx::", "__"))


def resolve(info, wanted, signature, takes_record=None, by_value=None):
    """The one Function of the program that wanted names: its name, its
    qualified name (ns::f), or its signature as gdb writes it (f(person));
    Cannot, listing them, when none does or several do. Of several with one
    name, the one that takes a record is the one meant, where only one
    does (takes_record(function) tells). Where none does, by_value(function)
    tells which of the program's own functions take a record by value, for
    the refusal to name."""
    squeezed = spelled(wanted)
    found = []
    for function in info.functions:
        if not function.ranges:
            continue
        names = {function.name, function.qualified_name}
        if wanted in names or any(name and name.endswith("::" + wanted) for name in names):
            found.append(function)
    if not found:
        # By signature, in any namespace: f(point) names ns::f(point) too.
        for function in info.functions:
            written = spelled(signature(function)) if function.ranges else ""
            if written == squeezed or written.endswith("::" + squeezed):
                found.append(function)
    if not found:
        # A template's instances, by the template's name.
        for function in info.functions:
            names = {re.sub(r"<.*>$", "", name or "")
                     for name in (function.name, function.qualified_name)}
            if function.ranges and (wanted in names or any(
                    name.endswith("::" + wanted) for name in names)):
                found.append(function)
    if len(found) > 1:
        # A name with its namespace picks the function of that name; a bare
        # one names them all (shift is left::shift and right::shift too).
        exact = [f for f in found if spelled(signature(f)) == squeezed or
                 ("::" in wanted and f.qualified_name == wanted)]
        if len(exact) == 1:
            found = exact
    if len(found) > 1 and takes_record is not None:
        taking = [f for f in found if takes_record(f)]
        if len(taking) == 1:
            found = taking
    if not found:
        inlined = [f for f in info.only_inlined if wanted in (f.name, f.qualified_name)]
        if inlined:
            raise Cannot("%s has no code of its own: the compiler put its code into %s "
                         "(as an optimised build or an always_inline attribute makes it do), "
                         "so there is no call of it to show"
                         % (wanted, join(inlined[0].inlined_into) or "its callers"))
        takers = [signature(f) for f in info.functions
                  if by_value is not None and own_code(f) and by_value(f)]
        raise Cannot("the program has no function %s in its debug information: %s" % (
            wanted, "name one with --call; these take a record by value: %s" % listed(takers)
            if takers else "name the function to show with --call"))
    if len(found) > 1:
        raise Cannot("%s names %d functions: %s; say which with --call" % (
            wanted, len(found), listed(signature(f) for f in found)))
    return found[0]
