"""The stack at each moment as text (--frames): each frame from its highest
address down, as the stack grows down on every target here, and in it each
slot that the frame information, the debug information or the prologue
names; the bytes between them, unnamed."""

import textwrap

from .model import MOMENTS, WHEN
from .words import visible


def slot_words(frame, one):
    words = visible(one["words"])
    if one.get("of") and one["of"] != frame["function"]:
        # Named by another frame: on s390x the routine saves its registers in
        # its caller's frame, and a record may lie in the caller's frame that
        # the routine takes by its address.
        words = "%s's %s" % (visible(one["of"]), words)
    return words


def frame_lines(frame, slots):
    """A frame's lines: each slot of any frame that lies in it, highest first,
    and the bytes between them, unnamed."""
    lines = ["  %s's frame, 0x%x to 0x%x (%d bytes):" % (
        visible(frame["function"]), frame["low"], frame["high"], frame["high"] - frame["low"])]
    inside = [one for one in slots if frame["low"] <= one["address"] < frame["high"]]
    at = frame["high"]
    width = len("%x" % frame["high"])
    for one in sorted(inside, key=lambda one: -one["address"]):
        end = one["address"] + one["size"]
        if end < at:
            lines.append("    0x%0*x %3d  (unnamed)" % (width, end, at - end))
        lines.append("    0x%0*x %3d  %s"
                     % (width, one["address"], one["size"], slot_words(frame, one)))
        at = min(at, one["address"])
    if frame["low"] < at:
        lines.append("    0x%0*x %3d  (unnamed)" % (width, frame["low"], at - frame["low"]))
    return lines


def render(seen, width=80):
    """The frames of each moment that has them, or "" where none has."""
    out = []
    for name in MOMENTS:
        moment = seen.run.moments.get(name)
        if moment is None or not moment.frames:
            continue
        out.append("")
        out.append("The stack in %s, %s (higher addresses first):" % (
            visible(moment.function), WHEN[name]))
        slots = [one for frame in moment.frames for one in frame["slots"]]
        for frame in sorted(moment.frames, key=lambda frame: -frame["high"]):
            out += frame_lines(frame, slots)
    if not out:
        return ""
    wrapped = []
    for line in out:
        lead = " " * (len(line) - len(line.lstrip()) + 2)
        wrapped += textwrap.wrap(line, width, subsequent_indent=lead) or [""]
    return "\n".join(wrapped) + "\n"
