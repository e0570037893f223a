"""The lesson page without a browser: well-formed, self-contained, its policy's
hashes those of its inline style and script; every moment of every run in
it without script, its changed bytes the report's, its verdicts the
report's words; the worksheet without an answer and the answers sheet with
them; the source with each moment's line; the switch between runs; and
show-copies --html on the command line."""

import base64
import hashlib
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from recorded import PROGRAMS, TOOL, path, seen
from show_copies.render_html import STEPS, Lesson, render
from show_copies.render_text import marks, reference, render as report
from show_copies.seen import replay

LAUNCHER = os.path.join(TOOL, "show-copies")
VOID = {"meta", "input", "br", "hr", "img", "link", "source", "wbr", "area", "base", "col",
        "embed", "param", "track"}
LOADS = {"img", "link", "iframe", "object", "embed", "base", "audio", "video", "source", "frame"}
# Elements that hold only text and inline elements: a browser would move a
# block out of them, so that the page it shows is not the page written.
PHRASING = {"p", "span", "a", "b", "code", "label", "button", "legend", "dt", "h1", "h2", "h3",
            "option"}
BLOCKS = {"div", "section", "figure", "figcaption", "ul", "ol", "li", "dl", "dd", "dt", "pre",
          "p", "nav", "header", "main", "fieldset", "h1", "h2", "h3", "select"}


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent = tag, dict(attrs), parent
        self.children = []

    def classes(self):
        return (self.attrs.get("class") or "").split()

    def text(self):
        return "".join(child if isinstance(child, str) else child.text()
                       for child in self.children)

    def words(self):
        return " ".join(self.text().split())

    def all(self, tag=None, cls=None):
        for child in self.children:
            if isinstance(child, Node):
                if (tag is None or child.tag == tag) and (cls is None or cls in child.classes()):
                    yield child
                yield from child.all(tag, cls)

    def one(self, tag=None, cls=None):
        found = list(self.all(tag, cls))
        assert len(found) == 1, (tag, cls, len(found))
        return found[0]


class Tree(html.parser.HTMLParser):
    """The page as a tree; fails on an end tag that closes another element,
    an element left open, or an id used twice."""

    def __init__(self, page):
        super().__init__(convert_charrefs=True)
        self.root = self.at = Node("#document", [], None)
        self.ids = {}
        self.feed(page)
        self.close()
        assert self.at is self.root, "<%s> is never closed" % self.at.tag

    def handle_starttag(self, tag, attrs):
        at = self.at
        while tag in BLOCKS and at is not None:
            assert at.tag not in PHRASING, "<%s> inside <%s>" % (tag, at.tag)
            at = at.parent
        node = Node(tag, attrs, self.at)
        self.at.children.append(node)
        if "id" in node.attrs:
            assert node.attrs["id"] not in self.ids, "the id %s twice" % node.attrs["id"]
            self.ids[node.attrs["id"]] = node
        if tag not in VOID:
            self.at = node

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.at = self.at.parent

    def handle_endtag(self, tag):
        assert tag not in VOID, "</%s>" % tag
        assert self.at.tag == tag, "</%s> closes <%s>" % (tag, self.at.tag)
        self.at = self.at.parent

    def handle_data(self, data):
        self.at.children.append(data)


def page_of(*names, change=None):
    seens = [seen(name, change) for name in names]
    return Tree(render(seens)), seens


def sha256(block):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(block.encode()).digest()).decode()


def cells(field):
    return [(cell.text(), "changed" in cell.classes())
            for cell in field.one("span", "cells").all("i")]


def read_at(section):
    """The records a step shows as read at its moment, by name, in the stack
    picture's order (not those drawn empty or as read earlier)."""
    return [f for f in section.all("figure", "record") if f.classes() == ["record"]]


def facts_of(one):
    return one.judgement.facts


class PageTest(unittest.TestCase):
    def test_every_recording_makes_a_well_formed_page_that_loads_nothing(self):
        for name in ["x86-64", "s390x", "shallow_copy", "by_reference", "odd_record",
                     "string_name", "deep_copy", "latin1_by_reference"]:
            with self.subTest(name):
                tree, _ = page_of(name)
                html_node = tree.root.one("html")
                self.assertEqual(html_node.attrs.get("lang"), "en")
                for node in tree.root.all():
                    self.assertNotIn(node.tag, LOADS)
                    self.assertNotIn("src", node.attrs, node.tag)
                    self.assertNotIn("style", node.attrs, node.tag)
                    self.assertEqual([a for a in node.attrs if a.startswith("on")], [])
                    if "href" in node.attrs:
                        target = node.attrs["href"]
                        self.assertTrue(target.startswith("#"), target)
                        self.assertIn(target[1:], tree.ids)
                    for attr in ("aria-describedby", "aria-labelledby", "for", "data-line",
                                 "data-box"):
                        if attr in node.attrs:
                            self.assertIn(node.attrs[attr], tree.ids, attr)
                style = tree.root.one("style").text()
                self.assertNotIn("url(", style)
                self.assertNotIn("@import", style)

    def test_the_policy_forbids_every_load_and_allows_the_inline_blocks_by_hash(self):
        tree, _ = page_of("x86-64", "shallow_copy")
        head = tree.root.one("head")
        metas = [n for n in head.all("meta") if n.attrs.get("http-equiv") ==
                 "Content-Security-Policy"]
        self.assertEqual(len(metas), 1)
        order = [n for n in head.children if isinstance(n, Node)]
        self.assertLess(order.index(metas[0]), order.index(head.one("style")))
        policy = dict((d.split()[0], d.split()[1:]) for d in
                      metas[0].attrs["content"].split(";") if d.strip())
        styles, scripts = list(tree.root.all("style")), list(tree.root.all("script"))
        self.assertEqual((len(styles), len(scripts)), (1, 1))
        self.assertEqual(policy["default-src"], ["'none'"])
        self.assertEqual(policy["style-src"], [sha256(styles[0].text())])
        self.assertEqual(policy["script-src"], [sha256(scripts[0].text())])
        self.assertNotIn("unsafe-inline", metas[0].attrs["content"])

    def test_every_moment_is_in_the_page_without_script(self):
        for name in ["x86-64", "shallow_copy", "by_reference"]:
            with self.subTest(name):
                tree, (one,) = page_of(name)
                run = one.run
                steps = list(tree.root.all("section", "step"))
                self.assertEqual([s.attrs["id"] for s in steps],
                                 ["step-%d" % n for n in range(1, len(STEPS) + 1)])
                for section, (_, moment) in zip(steps, STEPS):
                    self.assertNotIn("hidden", section.attrs)
                    shown = [(f.one("b", "variable").text(), f.one("span", "address").text())
                             for f in read_at(section)]
                    records = run.moments[moment].records if moment else []
                    self.assertEqual(sorted(shown),
                                     sorted((r.variable, "0x%x" % r.address) for r in records))
                told = dict(one.story.tell())
                self.assertIn(" ".join(told["in"].split()), steps[1].words())
                self.assertIn(" ".join(told["out"].split()), steps[3].words())
                # The verdicts and notes, as the report words them.
                said = report(one, 10 ** 6).splitlines()
                verdicts = [line for line in said if line.startswith(("yes ", "NO  "))]
                shown = [item.words() for item in steps[5].one("ul", "verdicts").all("li")]
                self.assertEqual(shown, [" ".join(line.split()) for line in verdicts])
                for note in one.judgement.notes:
                    self.assertIn("    " + note, said)
                    self.assertIn(note, steps[5].words())

    def test_the_changed_bytes_are_those_the_report_marks(self):
        for name in ["x86-64", "shallow_copy", "odd_record", "by_reference"]:
            with self.subTest(name):
                tree, (one,) = page_of(name)
                run, found = one.run, 0
                for section, (_, moment) in zip(tree.root.all("section", "step"), STEPS):
                    records = {r.variable: r for r in run.moments[moment].records} \
                        if moment else {}
                    figures = read_at(section)
                    self.assertEqual(len(figures), len(records))
                    for figure in figures:
                        record = records[figure.one("b", "variable").text()]
                        against = reference(run, record)
                        fields = list(figure.all("div", "field"))
                        self.assertEqual(len(fields), len(record.layout.parts))
                        for field, part in zip(fields, record.layout.parts):
                            wanted = list(zip(("%02x" % b for b in part.take(record.data)),
                                              marks(part, record, against, run.endian)))
                            self.assertEqual(cells(field), wanted, (record.variable, part.path))
                            found += sum(mark for _, mark in wanted)
                self.assertGreater(found, 0)

    def test_a_field_says_what_its_bytes_mean_in_the_machines_byte_order(self):
        cases = [("x86-64", "no, 4 bytes at +0: the lowest byte comes first on this machine, "
                            "so 14 00 00 00 is 20"),
                 ("s390x", "no, 4 bytes at +0: the highest byte comes first on this machine, "
                           "so 00 00 00 14 is 20"),
                 ("shallow_copy", "name, 8 bytes at +8: the lowest byte comes first on this "
                                  "machine, so 16 e3 ff ff ff 7f 00 00 is 0x7fffffffe316"),
                 ("x86-64", "padding, 2 bytes at +14: bytes that belong to no field")]
        for name, says in cases:
            with self.subTest(name=name, says=says):
                tree, _ = page_of(name)
                first = tree.ids["step-1"]
                said = [node.words() for node in first.all("span", "explain")]
                self.assertTrue(any(words.startswith(says) for words in said), said)
                for field in (f for r in read_at(first) for f in r.all("div", "field")):
                    self.assertIn(field.attrs["aria-describedby"],
                                  [n.attrs["id"] for n in field.all("span", "explain")])

    def test_a_register_shows_its_bytes_as_memory_holds_them_and_says_why(self):
        tree, (one,) = page_of("x86-64")
        arriving = tree.ids["step-2"]
        registers = {f.one("span", "name").text(): f for f in arriving.all("div", "register")}
        self.assertEqual(sorted(registers), ["rdi", "rsi"])
        rdi = registers["rdi"]
        self.assertEqual(" ".join(b for b, _ in cells(rdi)), "14 00 00 00 4a 6f 68 6e")
        self.assertIn(one.story.byte_order(), rdi.one("span", "explain").words())
        # s390x's copy travels through memory: no register, no note.
        tree, _ = page_of("s390x")
        self.assertEqual(list(tree.ids["step-2"].all("div", "register")), [])
        self.assertNotIn("little-endian", tree.ids["step-2"].words())

    def test_the_worksheet_holds_no_answer_and_the_answers_sheet_holds_them(self):
        for name in ["x86-64", "by_reference", "shallow_copy"]:
            with self.subTest(name):
                tree, (one,) = page_of(name)
                sheets = {kind: " ".join(n.words() for n in tree.root.all(cls=kind)
                                         if "sheet" in n.classes())
                          for kind in ("worksheet", "answers")}
                answers = [fact.why for fact in facts_of(one)] + \
                    [v.claim for v in one.judgement.verdicts] + one.judgement.notes + \
                    ["0x%x" % r.address for m in one.run.moments.values() for r in m.records]
                self.assertTrue(answers)
                for answer in answers:
                    self.assertNotIn(answer, sheets["worksheet"])
                    self.assertIn(answer.split(":")[0], sheets["answers"])
                for fact in facts_of(one):
                    self.assertIn(fact.ask, sheets["worksheet"])
                    self.assertIn("%s Answer: %s." % (fact.ask, "yes" if fact.answer else "no"),
                                  sheets["answers"])
                self.assertNotIn("Answer:", sheets["worksheet"])
                for sheet in tree.root.all("section", "worksheet"):
                    self.assertEqual({c.words() for f in sheet.all("span", "cells")
                                      for c in f.all("i")}, {""})
                    self.assertEqual({c.words() for c in sheet.all("span", "value")}, {""})

    def test_a_step_tells_nothing_of_a_later_moment(self):
        # What a pointer's box says of the other pointers that hold its address.
        tree, _ = page_of("shallow_copy")
        held = {}
        for n in range(1, 6):
            boxes = tree.ids["step-%d" % n].all("div", "pointee")
            held[n] = [box.one("p", "held").words() for box in boxes]
        self.assertEqual(held[1], ["Pointed at by boy's name before the call."])
        for n in (2, 3, 4):
            self.assertTrue(held[n] and not any("after the call" in h for h in held[n]), held[n])
        self.assertIn("boy's name and boy2's name after the call", held[5][0])

    def test_the_script_asks_the_judges_questions_before_the_step_that_answers_them(self):
        # A copy shows boy after the call at step 5; a reference shows boy's
        # bytes as p's before the routine returns, at step 3.
        for name, after in (("x86-64", 5), ("by_reference", 3)):
            with self.subTest(name):
                tree, (one,) = page_of(name)
                asked = [(f["step"], f["ask"], f["answer"], f["why"])
                         for f in script_data(tree)["runs"][0]["facts"] if "kind" not in f]
                at = {"returning": 2, "after": after}
                self.assertEqual(asked, [(at[f.moment], f.ask, f.answer, f.why)
                                         for f in facts_of(one)])
        self.assertIn(True, [f.answer for f in facts_of(one)])

    def test_the_open_questions_are_answered_by_the_run(self):
        for name, step, number in (("x86-64", 5, "20"), ("by_reference", 3, "10")):
            with self.subTest(name):
                tree, (one,) = page_of(name)
                facts = script_data(tree)["runs"][0]["facts"]
                lines = one.output.decode().splitlines()
                self.assertEqual(
                    [(f["step"], f["ask"], f["answer"]) for f in facts if "kind" in f],
                    [(step, "What will boy.no be after the call?", number),
                     (6, "What will line 6 of the program's output be?", lines[5]),
                     (6, "What will line 7 of the program's output be?", lines[6])])
                # Asked in the order of the steps, so that their numbers run on.
                self.assertEqual([f["step"] for f in facts], sorted(f["step"] for f in facts))


def script_data(tree):
    script = tree.root.one("script").text()
    return json.loads(re.search(r"var DATA = (\{.*?\});\n", script).group(1))


def frames(section):
    """Each box of a step's stack picture: [(its classes, [(name, state)])],
    where state is the record's own words (not made yet, ...) or "read"."""
    found = []
    for frame in section.all("div", "frame"):
        records = []
        for figure in frame.all("figure", "record"):
            state = [n.words() for n in figure.all("span", "state")]
            records.append((figure.one("b", "variable").text(), state[0] if state else "read"))
        found.append((frame.classes()[1:], records))
    return found


class PictureTest(unittest.TestCase):
    def test_every_step_draws_every_record_where_its_address_lies(self):
        early = "(as read before the call)"
        cases = {
            "x86-64": {
                1: [(["caller"], [("boy", "read")]), (["routine", "unmade"], []),
                    (["unmade"], [("p", "not made yet."), ("boy2", "not made yet.")])],
                2: [(["caller"], [("boy", early)]), (["routine"], [("p", "read")]),
                    (["unmade"], [("boy2", "not made yet.")])],
                5: [(["caller"], [("boy", "read"), ("boy2", "read")]),
                    (["routine", "gone"], [("p", "ended with the call.")])]},
            # The Win32 build's argument lies in main's frame, where main put it.
            "windows-x86": {
                3: [(["caller"], [("boy", early), ("p", "read")]), (["routine"], []),
                    (["unmade"], [("boy2", "not made yet.")])]},
            # A reference: p is boy, so boy's bytes are p's.
            "by_reference": {
                3: [(["caller"], [("boy", "where p is: its bytes are p's."), ("p", "read")]),
                    (["routine"], []),
                    (["unmade"], [("boy2", "not made yet.")])]},
        }
        for name, steps in cases.items():
            for number, wanted in steps.items():
                with self.subTest(name=name, step=number):
                    tree, _ = page_of(name)
                    self.assertEqual(frames(tree.ids["step-%d" % number]), wanted)

    def test_without_the_frames_bounds_a_parameter_is_placed_in_no_frame(self):
        def unbounded(data):
            for name in ("caller_sp", "caller_top"):
                data["travel"]["entry"].pop(name)
            for moment in data["moments"]:
                moment.pop("frames")
        tree, _ = page_of("x86-64", change=unbounded)
        step = tree.ids["step-2"]
        self.assertEqual(frames(step), [
            (["caller"], [("boy", "(as read before the call)")]), (["routine"], []),
            (["elsewhere"], [("p", "read")]), (["unmade"], [("boy2", "not made yet.")])])
        self.assertEqual([p.words() for p in step.all("p", "frame-head")][2],
                         "In a frame the run does not say")
        self.assertEqual(list(step.all("span", "gap")), [])

    def test_the_bytes_of_a_frame_that_no_record_covers_are_unnamed(self):
        tree, _ = page_of("x86-64")
        gaps = {n: [[g.words() for g in f.all("span", "gap")]
                    for f in tree.ids["step-%d" % n].all("div", "frame")] for n in (1, 2)}
        # Before the call boy2 is not made yet: its bytes are no one's.
        self.assertEqual(gaps[1], [
            ["unnamed: 15 bytes",
             "unnamed: 16 bytes"], [], []])
        self.assertEqual(gaps[2][1], [
            "unnamed: 16 bytes",
            "unnamed: 8 bytes",
            "unnamed: 16 bytes"])

    def test_each_frame_names_what_its_frame_information_names(self):
        def slots(name, number):
            tree, _ = page_of(name)
            return [[(g.classes()[-1], g.words()) for g in f.all("span", "slot")]
                    for f in tree.ids["step-%d" % number].all("div", "frame")]
        to_main = "return address \u2192 main, line 14"
        cases = [
            ("x86-64", 3, 1, [("ret", to_main),
                              ("saved", "saved rbp, the caller's frame pointer"),
                              ("var", "variable new_name")]),
            ("i386", 3, 1, [("ret", to_main),
                            ("saved", "saved ebp, the caller's frame pointer"),
                            ("saved", "saved ebx"),
                            ("var", "variable new_name")]),
            # s390x saves the routine's registers in its caller's frame.
            ("s390x", 3, 0, [("saved", "saved r15, the caller's stack pointer")]),
            # After the call, the routine's frame is gone, and nothing is named in it.
            ("x86-64", 5, 1, []),
        ]
        for name, number, frame, wanted in cases:
            with self.subTest(name=name, step=number):
                found = slots(name, number)[frame]
                self.assertEqual(found[:len(wanted)] if name == "s390x" else found, wanted)
        said = [words for _, words in slots("s390x", 3)[0]]
        self.assertIn("modify_by_value's " + to_main, said)

    def test_no_step_shows_an_address_before_its_record_is_read(self):
        # The answer to "will p live at boy's address?" is not drawn before it is asked.
        for name in ("x86-64", "by_reference"):
            with self.subTest(name):
                tree, _ = page_of(name)
                for number, names in ((1, {"p", "boy2"}), (2, {"boy2"}), (3, {"boy2"}),
                                      (4, {"boy2"})):
                    drawn = {f.one("b", "variable").text(): list(f.all("span", "address"))
                             for f in tree.ids["step-%d" % number].all("figure", "record")}
                    self.assertEqual({n for n in drawn if not drawn[n]}, names)

    def test_the_registers_point_at_the_words_of_the_record_they_hold(self):
        tree, _ = page_of("x86-64")
        for number, names in ((2, ["rdi", "rsi"]), (4, ["rax", "rdx"])):
            step = tree.ids["step-%d" % number]
            p = [f for f in read_at(step) if f.one("b", "variable").text() == "p"][0]
            pointing = [(r.one("span", "name").text(), r.attrs.get("data-to"),
                         r.attrs.get("data-at")) for r in step.all("div", "register")]
            self.assertEqual(pointing, [(n, p.attrs["id"], str(8 * at))
                                        for at, n in enumerate(names)])

    def test_main_s_call_stays_marked_while_the_routine_runs(self):
        tree, (one,) = page_of("x86-64")
        call = "r1-c0-%d" % one.run.line
        self.assertIn(call, tree.ids)
        self.assertEqual([tree.ids["step-%d" % n].attrs.get("data-calling") for n in range(1, 7)],
                         [None, call, call, None, None, None])


def with_sources(lines, before=14, returning=18):
    """A change that gives the recording sources and lines: main's and the
    routine's, or lines None where they could not be read."""
    def change(data):
        caller = {"function": "main", "file": "/src/main.cpp", "first": 7, "lines": lines}
        routine = {"function": "modify_by_value", "file": "/src/modify.cpp", "first": 6,
                   "lines": None if lines is None else ["person modify_by_value(person p)",
                                                        "{"] + [""] * 10 + ["    return p;"]}
        data["sources"] = [caller, routine]
        for moment in data["moments"]:
            moment["line"] = {"before": before, "returning": returning}.get(moment["name"])
    return change


class StatementTest(unittest.TestCase):
    def test_a_step_after_a_statement_outlines_the_bytes_it_changed(self):
        """The picture of the stack after each of the routine's statements:
        its parameter as the step read it, and outlined, the bytes that
        statement changed since the step or moment before it."""
        one = seen("x86-64")
        lesson = Lesson(one, 1, 1)
        outlined = {}
        for step in one.run.steps:
            stack, _ = lesson.picture("k", step.since, {}, step)
            p = [f for f in Tree(stack).root.all("figure", "record")
                 if f.one("b", "variable").text() == "p"][0]
            outlined[step.after] = [(field.one("span", "name").text(), at)
                                    for field in p.all("div", "field")
                                    for at, cell in enumerate(field.one("span", "cells").all("i"))
                                    if "now" in cell.classes()]
        self.assertEqual(outlined, {
            'constexpr char new_name[] = "pelirna";': [],
            "p.no = 10;": [("no", 0)],
            "std::strcpy(p.name, new_name);": [("name", at) for at in range(7)],
            'std::printf("in function:\\n");': [],
            'std::printf("no=%d, name=%s\\n", p.no, p.name);': [],
            "return p;": []})


class SourceTest(unittest.TestCase):
    def test_each_step_marks_its_line_of_the_source(self):
        main = ["int main()", "{", "    person boy = {20, \"John\"};", "", "", "",
                "    // </pre><script>alert(1)</script> \t\x1b", "    const person boy2 = "
                "modify_by_value(boy);", "", "    return 0;", "}"]
        tree, (one,) = page_of("x86-64", change=with_sources(main))
        self.assertEqual(len(list(tree.root.all("script"))), 1)
        sources = list(tree.root.one("div", "sources").all("pre"))
        self.assertEqual(len(sources), 2)
        lines = [line.words() for line in sources[0].all("span", "line")]
        self.assertEqual(lines[0], "7 int main()")
        self.assertEqual(lines[6], "13 // </pre><script>alert(1)</script> \\x1b")
        wanted = {"step-1": "r1-c0-14", "step-3": "r1-c1-18", "step-4": "r1-c0-14"}
        for step in ("step-%d" % n for n in range(1, len(STEPS) + 1)):
            section = tree.ids[step]
            self.assertEqual(section.attrs.get("data-line"), wanted.get(step), step)
            if step in wanted:
                line = tree.ids[wanted[step]]
                self.assertEqual(line.one("span", "n").text(), wanted[step].split("-")[-1])
                self.assertEqual(section.one("p", "at").one("a").attrs["href"],
                                 "#" + wanted[step])
        self.assertIn("The recording does not say at which line of main",
                      tree.ids["step-5"].words())

    def test_a_source_that_was_not_read_or_kept_is_said_to_be_missing(self):
        cases = [(with_sources(None), "The source of main (/src/main.cpp) could not be read."),
                 (lambda data: data.pop("sources"),
                  "The recording does not hold the source of main.")]
        for change, says in cases:
            with self.subTest(says):
                tree, _ = page_of("x86-64", change=change)
                self.assertIn(says, tree.root.one("div", "sources").words())
                self.assertNotIn("data-line", tree.ids["step-1"].attrs)
                self.assertIn("Stopped at line 14 of main.", tree.ids["step-1"].words())


class RunsTest(unittest.TestCase):
    def test_several_runs_share_a_page_and_a_switch_that_names_each_target(self):
        tree, seens = page_of(*PROGRAMS)
        runs = list(tree.root.all("section", "run"))
        self.assertEqual([r.attrs["id"] for r in runs], ["run-%d" % n for n in range(1, 7)])
        options = list(tree.ids["run-switch"].all("option"))
        self.assertEqual([o.attrs["value"] for o in options], [str(n) for n in range(6)])
        # Any run can be shown beside the current one, or none.
        self.assertEqual([(o.attrs["value"], o.text()) for o in tree.ids["beside"].all("option")],
                         [("", "Beside it: no other run")] +
                         [(o.attrs["value"], o.text()) for o in options])
        for run, option, one in zip(runs, options, seens):
            self.assertIn(one.arch.title, option.text())
            self.assertIn(one.arch.title, run.one("h2").text())
            self.assertIn(one.what, run.one("div", "run-head").words())
        # The first run's steps are #step-N, the others' #run-K-step-N.
        self.assertIn("step-3", tree.ids)
        self.assertIn("run-5-step-3", tree.ids)
        s390x = next(tree.ids["run-5-step-1"].all("div", "field"))
        self.assertEqual(" ".join(b for b, _ in cells(s390x)), "00 00 00 14")

    def test_names_cannot_break_out_of_their_text(self):
        def hostile(data):
            for moment in data["moments"]:
                for record in moment["records"]:
                    record["variable"] += "</script><b>\x1b"
            data["call"]["caller"] += "%s"
        tree, (one,) = page_of("x86-64", change=hostile)
        self.assertIn("Stopped at line 14 of main%s.", tree.ids["step-1"].words())
        self.assertEqual(len(list(tree.root.all("script"))), 1)
        self.assertEqual(next(tree.root.all("b", "variable")).text(), "boy</script><b>\\x1b")
        data = script_data(tree)
        self.assertEqual([f["ask"] for f in data["runs"][0]["facts"] if "kind" not in f],
                         [f.ask for f in facts_of(one)])


class CommandTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="show-copies-test-")
        self.addCleanup(shutil.rmtree, self.work)
        self.page = os.path.join(self.work, "lesson.html")

    def tool(self, *arguments):
        return subprocess.run([sys.executable, LAUNCHER] + list(arguments),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)

    def recordings(self, *names):
        return [word for name in names for word in ("--from-moments", path(name))]

    def test_the_page_and_the_reports_of_every_run_and_the_worst_status(self):
        cases = [(["x86-64"], 0), (["x86-64", "s390x"], 0), (["x86-64", "by_reference"], 1),
                 (["shallow_copy", "deep_copy"], 1)]
        for names, status in cases:
            with self.subTest(names):
                done = self.tool("--html", self.page, *self.recordings(*names))
                self.assertEqual((done.returncode, done.stderr), (status, b""))
                self.assertEqual(done.stdout.decode(),
                                 "\n".join(report(replay(path(n))) for n in names))
                with open(self.page, encoding="utf-8") as file:
                    tree = Tree(file.read())
                self.assertEqual(len(list(tree.root.all("section", "run"))), len(names))
                os.remove(self.page)

    def test_a_refusal_of_any_run_is_a_refusal_and_writes_no_page(self):
        refused = os.path.join(self.work, "refused.json")
        with open(refused, "w") as file:
            json.dump({"refusal": "the routine was inlined"}, file)
        done = self.tool("--html", self.page, *self.recordings("x86-64"),
                         "--from-moments", refused)
        self.assertEqual((done.returncode, done.stdout), (2, b""))
        self.assertEqual(done.stderr.decode(), "show-copies: the routine was inlined\n")
        self.assertFalse(os.path.exists(self.page))

    def test_what_the_page_cannot_take_is_a_usage_error(self):
        cases = [(["--html", self.page, "--predict"] + self.recordings("x86-64"),
                  "--html writes a page of its own"),
                 (["--html", self.page, "--svg", "x.svg"] + self.recordings("x86-64", "s390x"),
                  "with several runs no --svg"),
                 (self.recordings("x86-64", "s390x"), "only --html shows several runs"),
                 (["one", "two"], "unrecognized arguments: two"),
                 (["--html", self.page, "a-program"] + self.recordings("x86-64"),
                  "--from-moments shows a recorded run")]
        for arguments, says in cases:
            with self.subTest(says):
                done = self.tool(*arguments)
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                self.assertRegex(done.stderr.decode(), r"\Ashow-copies: [^\n]*%s[^\n]*\n\Z"
                                 % re.escape(says))
                self.assertFalse(os.path.exists(self.page))


if __name__ == "__main__":
    unittest.main()
