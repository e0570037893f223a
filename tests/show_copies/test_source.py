"""Which statement a compiler's (line, column) lies in: snippets in which marks
show the position asked about and the unit it must fall in, for every layout
of lines, every kind of unit, the tokens that hide ';' and braces, and text
that cannot be made sense of."""

import os
import random
import re
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "show-copies"))

from show_copies.source import parse  # noqa: E402

# Each @1 marks a position asked about (the character after the mark); «1
# and »1 mark the first and the last character of the unit it must fall in.
MARK = re.compile("([@«»])([0-9])")


def unmark(snippet):
    """The snippet as the tool reads a UTF-8 file (one character a byte), and
    the (line, column) of each mark: a list of them for @."""
    text = ""
    marks = {}
    for at, piece in enumerate(MARK.split(snippet)):
        if at % 3 == 0:
            text += piece.encode("utf-8").decode("latin-1")
        elif at % 3 == 1:
            sign = piece
        else:
            line = text.count("\n") + 1
            column = len(text) - (text.rfind("\n") + 1) + (0 if sign == "»" else 1)
            if sign == "@":
                marks.setdefault((sign, int(piece)), []).append((line, column))
            else:
                marks[sign, int(piece)] = (line, column)
    return text, marks


# (what, snippet, {mark: the kind of unit there, or None for none})
CASES = [
    ("statements and a call on one line",
     'void f() { «1std::print@1f("x\\n");»1 «2boy2 = modify_by_va@2lue(boy);»2'
     ' «3boy.no @3= 21;»3 }',
     {1: "statement", 2: "statement", 3: "statement"}),
    ("a function on one line",
     "person modify_by_value(person p) «1@1{»1 «2p.no = @210;»2"
     ' «3std::strcpy(p.name, @3"pelirna");»3 «4return @4p;»4 «5@5}»5',
     {1: "open", 2: "statement", 3: "statement", 4: "return", 5: "close"}),
    ("a call over three lines",
     "int main()\n{\n    «1boy2 = modify_by_value(\n        bo@1y,\n        ot@1her);»1\n}\n",
     {1: "statement"}),
    ("the braces of a function on lines of their own",
     "int main()\n«1@1{»1\n    «2return 0;»2\n«3@3}»3\n",
     {1: "open", 3: "close"}),
    ("if and else",
     "void f() {\n    «1if (modify_by_value(b@1oy).no == 10)»1 «2@2{»2\n        «3@3n = 1;»3\n"
     "    «4@4}»4 else {\n        «5n@5 = 2;»5\n    }\n}\n",
     {1: "condition", 2: "open", 3: "statement", 4: "close", 5: "statement"}),
    ("the keyword of a condition, where the branch goes",
     "void f() { «1@1if (x)»1 y(); «2@2while (x)»2 y(); «3@3switch (n)»3 {} }",
     {1: "condition", 2: "condition", 3: "condition"}),
    ("else if chains and an else on the same line",
     "void f() { if (a) x(); else «2if (@2b)»2 «3@3y();»3 else «4@4z();»4 }",
     {2: "condition", 3: "statement", 4: "statement"}),
    ("if with an init-statement",
     "void f() { «1if («2int k = @2g();»2 k > @1modify(boy).no)»1 h(); }",
     {1: "condition", 2: "statement"}),
    ("if constexpr",
     "void f() { «1if constexpr (@1N > 1)»1 g(); }",
     {1: "condition"}),
    ("while",
     "void f() { «1while (@1modify(boy).no < 20)»1 «2boy.no@2++;»2 }",
     {1: "condition", 2: "statement"}),
    ("do and while",
     "void f() {\n    do {\n        «1boy.no@1++;»1\n    } «2while (modify@2(boy).no < 9);»2\n}\n",
     {1: "statement", 2: "condition"}),
    ("do without braces",
     "void f() { do «1@1g();»1 «2while (@2x);»2 }",
     {1: "statement", 2: "condition"}),
    ("switch, case, default and a break",
     "void f() {\n    «1switch (modify(boy).@1no)»1 {\n    «2ca@2se 1:»2\n        «3n = 3;»3"
     "\n        «4bre@4ak;»4\n    «5default@5:»5\n        «6@6return;»6\n    }\n}\n",
     {1: "condition", 2: "other", 4: "other", 5: "other", 6: "return"}),
    ("case with a scope and a ternary",
     "void f() { switch (c) { «1case @1E::a:»1 g(); «2case x ? 1 : @22:»2 break; } }",
     {1: "other", 2: "other"}),
    ("a label and goto",
     "void f() {\n«1ag@1ain:»1\n    «2goto @2again;»2\n    «3con@3tinue;»3\n}\n",
     {1: "other", 2: "other", 3: "other"}),
    ("the three parts of a for",
     "void f() { for («1int @1i = 0;»1 «2i @2< n»2; «3++@3i»3) «4@4g(i);»4 }",
     {1: "statement", 2: "condition", 3: "step", 4: "statement"}),
    ("the keyword of a three-part for belongs to none of its parts",
     "void f() { @1for (i = 0; i < n; ++i) g(i); }",
     {1: None}),
    ("a for with parts left out",
     "void f() { for (;@1;) «2@2g();»2 for (; «3@3i < n»3;) h(); }",
     {1: None, 2: "statement", 3: "condition"}),
    ("a for whose init holds a ternary",
     "void f() { for («1int i = a ? 1 @1: 2;»1 «2i@2 < n»2; ) g(); }",
     {1: "statement", 2: "condition"}),
    ("range-for",
     "void f() { «1@1for (auto x @1: @1xs)»1 «3n += @3x;»3 }",
     {1: "condition", 3: "statement"}),
    ("range-for over a structured binding, with an init-statement",
     "void f() { «1for («2auto v = @2g();»2 auto& [a, b] : @1v)»1 h(a); }",
     {1: "condition", 2: "statement"}),
    ("a lambda holding a return, inside a declaration",
     "void f() {\n    «1auto @1f = [&](person q) «2@2{»2 «3return modify_@3by_value(q);»3 "
     "«4@4}»4;»1\n    «5@5f(boy);»5\n}\n",
     {1: "statement", 2: "open", 3: "return", 4: "close", 5: "statement"}),
    ("a lambda passed to a call, and one with mutable and a return type",
     "void f() {\n    «1std::sort(v.begin(), v.end(), [](int a, int b) { «2return @2a < b;»2 "
     "}@1);»1\n    «3au@3to g = [n]() mutable -> int { «4return @4++n;»4 };»3\n}\n",
     {1: "statement", 2: "return", 3: "statement", 4: "return"}),
    ("a lambda called at once, as a statement of its own",
     "void f() { «1[&]@1 { «2g@2();»2 }();»1 }",
     {1: "statement", 2: "statement"}),
    ("a lambda in a condition",
     "void f() { «1if (std::any_of(v.begin(), @1v.end(), [](int x) { «2return @2x;»2 }))»1"
     " g(); }",
     {1: "condition", 2: "return"}),
    ("a constructor with member initializers and a body",
     "struct person {\n    person(const person& o) : «1no(o.@1no)»1, «2name{o.@2name}»2 "
     "«3@3{»3 «4++@4no;»4 }\n};\n",
     {1: "initializer", 2: "initializer", 3: "open", 4: "statement"}),
    ("a constructor defined outside its class, initializing a base",
     "derived::derived(int n)\n    : «1base<int>(@1n)»1,\n      «2rest@2(std::move(n))»2\n"
     "{\n}\n",
     {1: "initializer", 2: "initializer"}),
    ("inline member functions, a data member and a pure virtual function",
     "class person {\npublic:\n    «1int no = @120;»1\n    int get() const { «3return @3no;»3 }\n"
     "    void set(int n) noexcept { «4no = @4n;»4 }\n    virtual void f@5() = 0;\n"
     "    «6std::string name@6{\"x\"};»6\n    person& operator=(const person& o) "
     "{ «7return @7*this;»7 }\n};\n",
     {1: "statement", 3: "return", 4: "statement", 5: None, 6: "statement", 7: "return"}),
    ("functions in a namespace and in extern \"C\"",
     "namespace ns {\nnamespace inner {\nint twice(int x) { «1return @12 * x;»1 }\n}\n}\n"
     'extern "C" {\nint half(int x) { «2return @2x / 2;»2 }\n}\n',
     {1: "return", 2: "return"}),
    ("a trailing return type, a template, operator() and a try-block body",
     "auto f() -> std::pair<int, int> { «1return @1{1, 2};»1 }\n"
     "template <typename T, int N = 3> T twice(T x) { «2return @2x + x;»2 }\n"
     "struct less { bool operator()(int a, int b) const { «3return @3a < b;»3 } };\n"
     "int g() «4@4try»4 { «5return @5h();»5 } «6cat@6ch (...)»6 { return 0; }\n",
     {1: "return", 2: "return", 3: "return", 4: "other", 5: "return", 6: "other"}),
    ("try and catch in a body",
     "void f() { «1@1try»1 { «2g@2();»2 } «3catch (const std::exception& @3e)»3 { «4h@4();»4 } }",
     {1: "other", 2: "statement", 3: "other", 4: "statement"}),
    ("a local struct is one statement; its member function has its own",
     "int main() {\n    «1struct local @1{ int f() { «2return @23;»2 } };»1\n    "
     "«3local l@3;»3\n}\n",
     {1: "statement", 2: "return", 3: "statement"}),
    ("a class with an export macro, and a struct named in a declaration",
     "class LIB_EXPORT shape { int f() { «1return @11;»1 } };\n"
     "«2struct shape s = @2{1};»2\n",
     {1: "return", 2: "statement"}),
    ("file scope: an initialized variable, a declaration, a using",
     "«1person g = @1make();»1\nperson ma@2ke();\nusing na@3me = int;\n"
     "«4static const int n@4 = 3;»4\ntypedef int in@5t32;\n",
     {1: "statement", 2: None, 3: None, 4: "statement", 5: None}),
    ("file scope: a lambda in an initializer",
     "«1auto twice = [](int x) { «2return @2x * 2;»2 }@1;»1\n",
     {1: "statement", 2: "return"}),
    ("braced initializers are part of their statement",
     "person f() {\n    «1person boy = {20, @1\"John\"};»1\n    «2person girl{21, @2\"Ann\"};»2\n"
     "    «3g(@3{1, 2});»3\n    «4auto p = person@4{1, \"x\"};»4\n"
     "    «5int* a = new int[3]{1, 2, @53};»5\n    «6return {@6a, b};»6\n}\n",
     {1: "statement", 2: "statement", 3: "statement", 4: "statement", 5: "statement",
      6: "return"}),
    ("a block nested in a body",
     "void f() { «1x = @11;»1 «2@2{»2 «3int y = @3x;»3 «4@4}»4 }",
     {1: "statement", 2: "open", 3: "statement", 4: "close"}),
    ("a structured binding, delete[] and an attribute are no lambdas",
     "void f() { «1auto& [a, b]{@1pair};»1 «2delete[] @2p;»2 [[maybe_unused]] "
     "«3int @3x{1};»3 }",
     {1: "statement", 2: "statement", 3: "statement"}),
    ("a string literal holding ; { and an escaped quote",
     'void f() { «1s = "a;{\\"@1}";»1 «2t = @21;»2 }',
     {1: "statement", 2: "statement"}),
    ("prefixed string literals",
     'void f() { «1s = u8"a;{" L"}" @1U"\\"";»1 «2t = @21;»2 }',
     {1: "statement", 2: "statement"}),
    ("a raw string holding )\" and a newline",
     'void f() {\n    «1s = R"x(a)";{\n@1}";)x";»1\n    «2t = u8R"(})" @21;»2\n}\n',
     {1: "statement", 2: "statement"}),
    ("character literals and digit separators",
     "void f() { «1c = '@1;';»1 «2d = '{@2';»2 «3n = 1'000'@3000;»3 «4e = '\\''@4;»4 "
     "«5m = 0x1'f@5f;»5 }",
     {1: "statement", 2: "statement", 3: "statement", 4: "statement", 5: "statement"}),
    ("comments holding ; and }",
     "void f() {\n    «1x = /* ; } */ @1f(a, // ; }\n          b);»1\n    «2y = 2@2;»2 // }\n}\n",
     {1: "statement", 2: "statement"}),
    ("a directive ending in { and a macro continued with backslashes",
     "#define OPEN {\n  #  define CLOSE(x) \\\n    } x; \\\n    {\nvoid f() { «1@1x = 1;»1 }\n",
     {1: "statement"}),
    ("a statement cut by a backslash-newline",
     "void f() {\n    «1int ab\\\ncd = @11;»1\n    «2e@2 = 2;»2\n}\n",
     {1: "statement", 2: "statement"}),
    ("tabs and UTF-8 count one column a byte",
     'void f() {\n\t«1s = "Jür@1gen";»1\t«2t@2 = "ß";»2\n}\n',
     {1: "statement", 2: "statement"}),
    ("a GNU statement expression is a block",
     "void f() { «1x = ({ «2int y = @2g();»2 y; })@1;»1 }",
     {1: "statement", 2: "statement"}),
    ("nowhere: between statements, on a declarator, past a line's end, column 0",
     "int ma@1in()\n{\n    x = 1;@2\n    @3\n    y = 2; @4 z = 3;\n}\n",
     {1: None, 2: None, 3: None, 4: None}),
]


class PositionTest(unittest.TestCase):
    def test_each_position_falls_in_the_unit_marked(self):
        for what, snippet, expected in CASES:
            text, marks = unmark(snippet)
            source = parse(text)
            self.assertEqual(source.trouble, [], what)
            for mark, kind in expected.items():
                for probe in marks["@", mark]:
                    with self.subTest(what, mark=mark, probe=probe):
                        unit = source.unit_at(*probe)
                        if kind is None:
                            self.assertIsNone(unit)
                            continue
                        self.assertIsNotNone(unit)
                        self.assertEqual((unit.kind, unit.start, unit.end),
                                         (kind, marks["«", mark], marks["»", mark]))

    def test_positions_no_line_holds(self):
        # The call's line is 12 columns long; the statement goes on below it.
        source = parse("int main() {\n    x = g(a,\n          b); return 0; }\n")
        for line, column in [(1, 0), (2, 13), (2, 14), (0, 5), (4, 1), (5, 1)]:
            with self.subTest(line=line, column=column):
                self.assertIsNone(source.unit_at(line, column))
        self.assertEqual(source.unit_at(2, 12).kind, "statement")

    def test_the_places_the_text_has(self):
        # (text, {(line, column): whether the text has that place})
        cases = [("a;\nbc;\n", {(1, 0): True, (1, 3): True, (1, 4): False, (2, 4): True,
                                (3, 1): False, (0, 1): False}),
                 ("a;\r\nbc;", {(1, 3): True, (1, 4): False, (2, 4): True, (3, 0): False})]
        for text, places in cases:
            source = parse(text)
            for (line, column), expected in places.items():
                with self.subTest(text, line=line, column=column):
                    self.assertIs(source.holds(line, column), expected)

    def test_a_crlf_line_ends_before_its_carriage_return(self):
        source = parse("void f() {\r\n    x = 1;\r\n}\r\n")
        self.assertEqual(source.unit_at(2, 10).kind, "statement")
        self.assertIsNone(source.unit_at(2, 11))
        self.assertEqual(source.unit_at(3, 1).kind, "close")


class TextTest(unittest.TestCase):
    def test_text_and_returned(self):
        # (snippet, the text of the unit at @1, what it returns)
        cases = [
            ("f() { ret@1urn p; }", "return p;", "p"),
            ("f() { ret@1urn (p); }", "return (p);", "(p)"),
            ("f() { ret@1urn std::move(p); }", "return std::move(p);", "std::move(p)"),
            ("f() { return/* x */tou@1ch(p) ; }", "return touch(p) ;", "touch(p)"),
            ("f() { ret@1urn; }", "return;", ""),
            ("f() { ret@1urn {a, b}; }", "return {a, b};", "{a, b}"),
            ("f() {\n  x =\t\tf( a, // }\n     /* ; */ b@1 );\n}", "x = f( a, b );", None),
            ('f() { s = "a  b\\"  "@1;  }', 's = "a  b\\"  ";', None),
            ("f() { if ( @1a\n    && b ) g(); }", "if ( a && b )", None),
        ]
        for snippet, text, returned in cases:
            with self.subTest(snippet):
                source_text, marks = unmark(snippet)
                unit = parse(source_text).unit_at(*marks["@", 1][0])
                self.assertEqual((unit.text, unit.returned), (text, returned))


class BodyTest(unittest.TestCase):
    SNIPPET = (
        "int g = make@1();\n"
        "struct person {\n    person(const person& o) : no(o.@2no) { }\n    int no = @320;\n};\n"
        "int main() {\n    if (x) { y@4(); }\n"
        "    auto f = [](int q) { return q@5; };\n"
        "    struct local { int f() { return @63; } };\n}\n")

    def test_each_unit_knows_its_innermost_body(self):
        text, marks = unmark(self.SNIPPET)
        source = parse(text)

        def chain(mark):
            body = source.unit_at(*marks["@", mark][0]).body
            kinds = []
            while body is not None:
                kinds.append((body.kind, body.name))
                body = body.parent
            return kinds

        self.assertEqual(chain(1), [])
        self.assertEqual(chain(2), [("function", "person")])
        self.assertEqual(chain(3), [])
        self.assertEqual(chain(4), [("block", None), ("function", "main")])
        self.assertEqual(chain(5), [("lambda", None), ("function", "main")])
        self.assertEqual(chain(6), [("function", "f"), ("function", "main")])

    def test_a_body_spans_its_braces(self):
        text, marks = unmark("void f()\n«1{\n    if (x) «2{ }»2\n}»1\n")
        source = parse(text)
        spans = [(body.kind, body.start, body.end) for body in source.bodies]
        self.assertEqual(spans, [("function", marks["«", 1], marks["»", 1]),
                                 ("block", marks["«", 2], marks["»", 2])])

    def test_units_come_in_source_order(self):
        source = parse("int main() { auto f = [] { return 1; }; for (int i = 0; i < 2; ++i)"
                       " f(); }")
        self.assertEqual([unit.kind for unit in source.units],
                         ["open", "statement", "open", "return", "close", "statement",
                          "condition", "step", "statement", "close"])
        self.assertEqual([unit.start for unit in source.units],
                         sorted(unit.start for unit in source.units))


class TroubleTest(unittest.TestCase):
    # (what, snippet, {mark: kind}): @0 marks where the trouble is reported,
    # and the other marks must still fall in their units.
    CASES = [
        ("a stray }",
         "void f() { x(); }\n@0}\nvoid g() { «1@1y();»1 }\n", {1: "statement"}),
        ("an unclosed (",
         "void f() { x@0(; }\nvoid g() { «1@1y();»1 }\n", {1: "statement"}),
        ("an unclosed {",
         "void f() @0{ «1@1x();»1\nvoid g() { y(); }\n", {1: "statement"}),
        ("a ) that closes nothing",
         "void f() { x()@0); «1@1y();»1 }\n", {1: "statement"}),
        ("a ) that cannot close a ( outside a {",
         "void f() { g({1, 2@0); }\nvoid h() { «1@1x();»1 }\n", {1: "statement"}),
        ("a comment never closed",
         "void f() { «1@1x();»1 } @0/* y(); }\n", {1: "statement"}),
        ("a string never closed",
         "void f() { «1@1x();»1 }\nvoid g() { s = @0\"abc;\n}\n", {1: "statement"}),
        ("a raw string never closed",
         "void f() { «1@1x();»1 }\nvoid g() { s = @0R\"(abc; }\n", {1: "statement"}),
        ("a stray '",
         "void f() { «1@1x();»1 }\nint g @0' = 1;\n", {1: "statement"}),
        ("a macro used as a loop header",
         "void f() { @0FOREACH(x, xs) { «1@1use(x);»1 } }\n", {1: "statement"}),
        ("an else without if",
         "void f() { x(); @0else «1@1y();»1 }\n", {1: "statement"}),
        ("a statement without its ;",
         "void f() { «1@1x();»1 @0y() }\n", {1: "statement"}),
        ("a #if that leaves a brace open",
         "void f() @0{\n#if A\n    if (a) {\n#else\n    if (b) {\n#endif\n"
         "        «1@1x();»1\n    }\n}\n", {1: "statement"}),
    ]

    def test_trouble_is_reported_where_it_is_and_the_rest_still_read(self):
        for what, snippet, expected in self.CASES:
            with self.subTest(what):
                text, marks = unmark(snippet)
                source = parse(text)
                self.assertIn(marks["@", 0][0], [(line, column) for line, column, _ in
                                                 source.trouble])
                for mark, kind in expected.items():
                    unit = source.unit_at(*marks["@", mark][0])
                    self.assertEqual((unit.kind, unit.start, unit.end),
                                     (kind, marks["«", mark], marks["»", mark]))

    def test_a_unit_is_in_doubt_where_trouble_lies_in_its_body(self):
        # (what, snippet with @1 at the unit asked about, the trouble's words or None)
        cases = [
            ("none in the file", "void f() { @1x(); }\n", None),
            ("in another function", "void f() { x()); }\nvoid g() { @1y(); }\n", None),
            ("in a lambda of the same function",
             "void f() { auto l = [] { y() }; @1x(); }\n", "does not end with"),
            ("in the same function", "void f() { @1x(); y() }\n", "does not end with"),
            ("braces of macros",
             "#define BEGIN {\n#define END }\nint main() BEGIN\n    int @1n = x();\n"
             "    return n;\nEND\n", "does not end with"),
        ]
        for what, snippet, expected in cases:
            with self.subTest(what):
                text, marks = unmark(snippet)
                source = parse(text)
                doubt = source.doubt(source.unit_at(*marks["@", 1][0]))
                if expected is None:
                    self.assertIsNone(doubt)
                else:
                    self.assertIn(expected, doubt[2])

    def test_damaged_text_never_raises(self):
        text = "".join(unmark(snippet)[0] for _, snippet, _ in CASES)
        chance = random.Random(1)
        for _ in range(200):
            at = chance.randrange(len(text))
            inserted = chance.choice(["", "{", "}", "(", ")", "[", "'", '"', "/*", 'R"(', ";",
                                      "#", "\\\n"])
            damaged = text[:at] + inserted + text[at + chance.randrange(4):]
            source = parse(damaged)
            for unit in source.units:
                found = source.unit_at(*unit.start)
                self.assertTrue(found.start <= unit.start <= found.end, (damaged, unit))

    def test_deep_nesting_is_trouble_and_what_follows_is_still_read(self):
        # (text, whether it is trouble)
        cases = [("void f() " + "{" * 3000 + "}" * 3000, True),
                 ("void f() { " + "if (x) " * 3000 + "y(); }", True),
                 ("void f() { " + "[] { " * 3000 + "}();" * 3000 + " }", True),
                 ("struct a { " * 3000 + "}; " * 3000, True),
                 ("void f() { x = " + "(" * 3000 + ")" * 3000 + "; }", False),
                 ("void f() { " + "if (x) y(); else " * 3000 + "z(); }", False)]
        for text, trouble in cases:
            with self.subTest(text[:20], trouble=trouble):
                source = parse(text + "\nvoid g() { x(); }\n")
                self.assertEqual(bool(source.trouble), trouble)
                self.assertEqual(source.unit_at(2, 12).text, "x();")


class SpeedTest(unittest.TestCase):
    def test_a_file_of_2000_lines(self):
        copy = (
            "struct person%d {\n    int no = 20;\n    char name[10];\n"
            "    person%d(const person%d& o) : no(o.no) { std::memcpy(name, o.name, 10); }\n"
            "};\n"
            "person%d modify%d(person%d p)\n{\n    p.no = 10;  // ;\n"
            "    std::strcpy(p.name, \"pelirna\");\n    for (int i = 0; i < 3; ++i) {\n"
            "        if (p.no > i) { p.no -= i; } else { continue; }\n    }\n"
            "    auto f = [&](int x) { return x + p.no; };\n"
            "    switch (f(1)) {\n    case 1: break;\n    default: p.no = 1;\n    }\n"
            "    return p;\n}\n\n")
        text = "".join(copy % ((n,) * 6) for n in range(100))
        self.assertEqual(text.count("\n"), 2000)
        began = time.perf_counter()
        source = parse(text)
        spent = time.perf_counter() - began
        sys.stderr.write("\n2000 lines parsed in %.1f ms\n" % (spent * 1000))
        self.assertEqual(source.trouble, [])
        self.assertEqual(len(source.units), 100 * 33)
        self.assertEqual(source.unit_at(1998, 12).text, "return p;")


if __name__ == "__main__":
    unittest.main()
