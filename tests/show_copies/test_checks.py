"""The reader's refusals, decided from what it read: every target's recorded
run, as it was (nothing to refuse) and with one fact changed (refused)."""

import copy
import unittest

import recorded
from show_copies import checks
from show_copies.errors import Cannot

# Runs whose copy constructor wrote other bytes than the argument's (a deep
# copy's new pointer, a string's pointer to its own buffer).
COPIED_BY_CODE = {"deep_copy", "string_name"}


class Read:
    """What the reader had of one recording: the routine, its parameters as
    the reader keeps them, and each record at each moment."""

    def __init__(self, name):
        self.data = recorded.moments(name)
        self.routine = self.data["call"]["function"]
        self.types = self.data["types"]
        self.parameters = [dict(one, index=index)
                           for index, one in enumerate(self.data["parameters"])]
        self.argument = recorded.record(self.data, "before", role="argument")
        self.arrived = recorded.record(self.data, "arrived", role="parameter")
        self.after = recorded.record(self.data, "after", role="argument")
        self.result = recorded.record(self.data, "after", role="result")
        self.layout = self.types[self.parameters[0]["type"]]

    def offset(self, kind):
        """The first offset of a part that is (padding) or is not (a field)
        padding, or None."""
        for part in self.layout["parts"]:
            if (part["kind"] == "padding") == (kind == "padding"):
                return part["offset"]
        return None

    def arrival(self, record=None, at=None, calls=False, **parameter):
        record = record or self.arrived
        parameters = [dict(self.parameters[0], **parameter)]
        checks.arrival(parameters, [(self.arrived["address"] if at is None else at, record)],
                       {0: (self.argument["address"], self.argument)}, calls, self.types)


def flipped(record, offset):
    """A copy of record with the byte at offset changed."""
    changed = copy.deepcopy(record)
    raw = bytearray.fromhex(changed["bytes"])
    raw[offset] ^= 0xff
    changed["bytes"] = raw.hex()
    return changed


def each():
    for name in recorded.RECORDINGS:
        yield name, Read(name)


class UntouchedTest(unittest.TestCase):
    def test_what_the_statement_does_before_the_call(self):
        copying = ["person::person(person const&)", "memcpy@plt"]
        for name, read in each():
            before = [read.argument]
            field = flipped(read.argument, read.offset("field"))
            rows = [([before[0]], [], [], None),
                    ([field], [], copying, None),
                    ([field], [], [], "changes boy before the call"),
                    ([field], [], copying + ["touch(person&)"], "changes boy before the call"),
                    ([field], [], [None], "changes boy before the call"),
                    ([before[0]], ["person::person(person&&)"], copying,
                     "moves boy before the call, with person::person(person&&)")]
            if read.argument["regions"]:
                pointee = copy.deepcopy(read.argument)
                pointee["regions"][0]["bytes"] = "ff" + pointee["regions"][0]["bytes"][2:]
                rows.append(([pointee], [], [], "changes boy before the call"))
            for entered, moves, calls, refusal in rows:
                with self.subTest(name, calls=calls, refusal=refusal):
                    if refusal is None:
                        checks.untouched(read.routine, before, entered, ["boy"], moves, calls)
                        continue
                    with self.assertRaises(Cannot) as refused:
                        checks.untouched(read.routine, before, entered, ["boy"], moves, calls)
                    self.assertIn("the statement that calls %s %s" % (read.routine, refusal),
                                  str(refused.exception))


class ArrivalTest(unittest.TestCase):
    def test_the_parameter_got_what_the_source_names(self):
        for name, read in each():
            by_value = read.parameters[0]["passed"] == "value"
            with self.subTest(name):
                if name in COPIED_BY_CODE:
                    with self.assertRaisesRegex(Cannot, "p did not get boy's bytes"):
                        read.arrival()
                else:
                    read.arrival()
                # A copy constructor the statement called made it.
                read.arrival(record=flipped(read.arrived, read.offset("field")), calls=True)
                other = flipped(read.arrived, read.offset("field"))
                if by_value:
                    with self.assertRaisesRegex(Cannot, "^p did not get boy's bytes, which "):
                        read.arrival(record=other)
                    with self.assertRaisesRegex(Cannot, "cannot tell that p is a copy of boy"):
                        read.arrival(record=other, made=True)
                    # Where the copy lies is the routine's own affair.
                    read.arrival(at=read.arrived["address"] + 8, calls=name in COPIED_BY_CODE)
                else:
                    read.arrival(record=other)
                    with self.assertRaisesRegex(Cannot, "^p is not boy, which the call's "):
                        read.arrival(at=read.arrived["address"] + 8, calls=name in COPIED_BY_CODE)
                if read.offset("padding") is not None and name not in COPIED_BY_CODE:
                    read.arrival(record=flipped(read.arrived, read.offset("padding")))

    def test_a_base_is_compared_from_its_place_in_the_argument(self):
        read = Read("x86-64")
        whole = dict(read.argument, bytes="00" * 4 + read.argument["bytes"], base=4)
        self.assertTrue(checks.same_but_padding(read.layout, read.arrived, whole))
        self.assertFalse(checks.same_but_padding(read.layout, read.arrived,
                                                 dict(whole, base=0)))

    def test_a_member_s_this_is_the_object_the_source_calls(self):
        checks.this_is("shift", "a.shift", 0x10, 0x10)
        with self.assertRaisesRegex(Cannot, "^shift's this is not a.shift, which"):
            checks.this_is("shift", "a.shift", 0x10, 0x20)


class MadeTest(unittest.TestCase):
    def test_a_parameter_made_from_the_one_record_the_statement_touches(self):
        p, q = {"name": "p"}, {"name": "q"}
        for unnamed, touched, calls, refusal in [
                ([p], ["boy"], [], None),
                ([p], ["boy", "girl"], [], "whether p is made from boy and girl: the "
                 "statement that calls f reads boy and girl before"),
                ([p, q], ["boy"], [], "whether p and q are made from boy"),
                ([p], ["boy"], ["touch(person&)", None], "whether p is made from boy: the "
                 "statement that calls f passes boy to touch(person&) and a function "
                 "through a pointer before the call")]:
            with self.subTest(touched=touched, calls=calls):
                if refusal is None:
                    checks.one_maker("f", unnamed, touched, calls)
                    continue
                with self.assertRaises(Cannot) as refused:
                    checks.one_maker("f", unnamed, touched, calls)
                self.assertIn("cannot tell " + refusal, str(refused.exception))

    def test_a_copy_without_a_constructor_reads_every_field(self):
        for name, read in each():
            address = read.argument["address"]
            fields = [part for part in read.layout["parts"] if part["kind"] != "padding"]
            whole = [("read", address + part["offset"], part["size"]) for part in fields]
            last = fields[-1]
            short = whole[:-1] + [("read", address + last["offset"], last["size"] - 1)] \
                if last["size"] > 1 else whole[:-1]
            for accesses, refused in [
                    (whole, False), ([("read", address, read.layout["size"])], False),
                    ([("read-write", address, read.layout["size"])], False),
                    ([("read", address, read.layout["size"]), ("read", None, 8)], False),
                    (short, True), ([("write", address, read.layout["size"])], True),
                    ([("address", address, read.layout["size"])], True),
                    ([("read", address - 8, 8)], True), ([], True)]:
                with self.subTest(name, accesses=accesses):
                    if not refused:
                        checks.read_whole("f", "p", read.argument, address, accesses,
                                          read.layout)
                        continue
                    with self.assertRaisesRegex(Cannot, "whether p is made from boy: the "
                                                "statement that calls f reads only part"):
                        checks.read_whole("f", "p", read.argument, address, accesses,
                                          read.layout)


class UsedTest(unittest.TestCase):
    def test_the_statement_uses_each_record_its_source_names(self):
        for name, read in each():
            address, size = read.argument["address"], read.layout["size"]
            before = [(address, size, read.argument)]
            by_value = read.parameters[0]["passed"] == "value"
            for touched, refused in [([(address + read.offset("field"), 1)], False),
                                     ([(address + size - 1, 4)], False),
                                     ([(address - 4, 4)], by_value),
                                     ([(address + size, 4)], by_value), ([], by_value)]:
                with self.subTest(name, touched=touched):
                    if not refused:
                        checks.used(read.routine, read.parameters, before, touched, read.types)
                        continue
                    with self.assertRaisesRegex(Cannot, "calls %s never uses boy, which"
                                                % read.routine):
                        checks.used(read.routine, read.parameters, before, touched, read.types)

    def test_a_record_without_a_field_has_nothing_to_use(self):
        read = Read("x86-64")
        empty = {"person": dict(read.layout, parts=[
            {"path": "padding", "offset": 0, "size": read.layout["size"], "kind": "padding"}])}
        checks.used(read.routine, read.parameters,
                    [(read.argument["address"], read.layout["size"], read.argument)], [], empty)


class AfterTest(unittest.TestCase):
    def test_the_statement_leaves_the_argument_alone_after_the_call(self):
        for name, read in each():
            address = read.after["address"]
            own = bytes.fromhex(read.after["bytes"])
            changed = bytes.fromhex(flipped(read.after, read.offset("field"))["bytes"])
            with self.subTest(name):
                checks.left_alone(read.routine, "boy", address, read.result["address"], own, own)
                checks.left_alone(read.routine, "boy", address, None, own, own)
                with self.assertRaisesRegex(Cannot, "stores the call's result in boy, the "):
                    checks.left_alone(read.routine, "boy", address, address, own, own)
                with self.assertRaisesRegex(Cannot, "calls %s goes on to change boy after"
                                            % read.routine):
                    checks.left_alone(read.routine, "boy", address, read.result["address"],
                                      changed, own)
                checks.same_record("boy", address, address)
                with self.assertRaisesRegex(Cannot, "cannot tell that boy names the same "):
                    checks.same_record("boy", address, read.result["address"])


class ReturnTest(unittest.TestCase):
    def test_what_a_return_statement_may_call_first(self):
        for calls, refused in [([], None), (["person::person(person&&)", "memcpy"], None),
                               (["person::person(person const&)", "touch(person&)"],
                                "touch(person&)"),
                               ([None], "a function through a pointer")]:
            with self.subTest(calls):
                if refused is None:
                    checks.plain_return(calls)
                    continue
                with self.assertRaisesRegex(Cannot, "returns a parameter, first calls %s:"
                                            % refused.replace("(", r"\(").replace(")", r"\)")):
                    checks.plain_return(calls)


class OptimisedTest(unittest.TestCase):
    def test_a_function_the_optimiser_moved(self):
        class Function:
            name = "f"

            def __init__(self, marks, moved=None):
                self.marks, self.moved_variables = marks, moved

        for function, makes_calls, refused in [
                (Function([]), True, False),
                # GCC marks a function that makes no call at -O0 too.
                (Function(["DW_AT_call_all_calls"]), False, False),
                (Function(["DW_AT_call_all_calls"]), True, True),
                (Function(["DW_AT_GNU_all_call_sites"]), True, True),
                (Function(["DW_AT_call_all_source_calls"]), True, True),
                (Function(["DW_AT_external"]), True, False),
                (Function([], moved=["p"]), False, True)]:
            with self.subTest(marks=function.marks, calls=makes_calls):
                if not refused:
                    checks.refuse_optimised(function, makes_calls)
                    continue
                with self.assertRaisesRegex(Cannot, "^f was compiled with the optimiser on"):
                    checks.refuse_optimised(function, makes_calls)


if __name__ == "__main__":
    unittest.main()
