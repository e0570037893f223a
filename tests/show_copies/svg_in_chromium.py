"""Opens the picture of a recorded shallow copy in headless Chromium and looks
at the screenshot: something is drawn; the cells of the bytes compared and
found different have the mark colour, the other bytes' cells are white and
padding's are neither; their bytes, the records' addresses and the verdicts
are drawn in their colours; the arrows' ends are there. Exits 77 (skipped)
only when chromium is not installed."""

import math
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import png
from recorded import seen
from show_copies import render_svg

SVG = "{http://www.w3.org/2000/svg}"
MARK, INK, ARROW, PAPER = (png.colour(c) for c in (render_svg.MARK, render_svg.INK,
                                                   render_svg.ARROW, render_svg.PAPER))


def screenshot(chromium, svg, work):
    root = ElementTree.fromstring(svg)
    width, height = (math.ceil(float(root.get(side))) for side in ("width", "height"))
    picture = os.path.join(work, "copies.svg")
    with open(picture, "w", encoding="utf-8") as file:
        file.write(svg)
    shot = os.path.join(work, "copies.png")
    command = [chromium, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--user-data-dir=" + os.path.join(work, "profile"), "--hide-scrollbars",
               "--force-device-scale-factor=1", "--window-size=%d,%d" % (width, height),
               "--screenshot=" + shot]
    if os.geteuid() == 0:
        command.append("--no-sandbox")      # Chromium's sandbox will not run as root
    done = subprocess.run(command + [pathlib.Path(picture).as_uri()], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    if done.returncode != 0 or not os.path.isfile(shot):
        sys.exit("FAIL: chromium made no screenshot (status %d):\n%s"
                 % (done.returncode, done.stdout.decode("utf-8", "replace")))
    return root, png.read(shot), (width, height)


def places(root, kind, within=None):
    """The rectangles (x, y, right, bottom) of the byte cells of a class, in the
    group with the id within or anywhere but the legend."""
    found = []
    if within is not None:
        root = [group for group in root.iter(SVG + "g") if group.get("id") == within][0]
    for box in root.iter(SVG + "rect"):
        if (box.get("class") or "").split() == kind.split() and not box.get("aria-hidden"):
            x, y = float(box.get("x")), float(box.get("y"))
            found.append((int(x), int(y), int(x + float(box.get("width"))),
                          int(y + float(box.get("height")))))
    return found


def main():
    chromium = shutil.which("chromium")
    if chromium is None:
        print("skipped: chromium is not installed (apt-get install chromium)")
        return 77
    svg = render_svg.render(seen("shallow_copy"))
    work = tempfile.mkdtemp(prefix="show-copies-test-")
    try:
        root, image, size = screenshot(chromium, svg, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failures = []

    def check(holds, what):
        if not holds:
            failures.append(what)

    check((image.width, image.height) == size,
          "the screenshot is %dx%d, the picture %dx%d" % ((image.width, image.height) + size))
    drawn = sum(1 for row in image.rows for at in range(0, len(row), 2 * image.step)
                if row[at:at + 3] != b"\xff\xff\xff")
    check(drawn > image.width * image.height // 2 // 50, "the screenshot is nearly blank")

    # p's no, boy2's, and the five places that "pelirna" and "John" both have
    # in the shared text, as the routine and the caller after it saw it; the
    # three bytes of "pelirna" past "John"'s end were not read before the call.
    changed = places(root, "cell changed")
    box = [group.get("id") for group in root.iter(SVG + "g") if group.get("class") == "pointee"]
    plain = places(root, "cell", "returning-p") + places(root, "cell", box[0])
    unread = places(root, "cell unread", box[0])
    padding = places(root, "cell padding")
    check(len(changed) == 12 and len(plain) == 11 + 5 and len(unread) == 3 + 3 and
          len(padding) == 16,
          "%d changed cells, %d plain ones in p and the text, %d unread, %d of padding"
          % (len(changed), len(plain), len(unread), len(padding)))
    for x, y, right, bottom in changed:
        check(image.count(MARK, x, y, right, bottom) >= (right - x) * (bottom - y) // 2,
              "the changed cell at %d,%d is not filled with the mark colour: %s"
              % (x, y, image.pixel(x + 4, y + 4)))
        check(image.count(INK, x + 2, y + 2, right - 2, bottom - 2, 60) >= 10,
              "the changed cell at %d,%d shows no byte in ink" % (x, y))
    for x, y, right, bottom in plain:
        check(png.near(image.pixel(x + 4, y + 4), PAPER),
              "the plain cell at %d,%d is %s, not white" % (x, y, image.pixel(x + 4, y + 4)))
        check(image.count(INK, x + 2, y + 2, right - 2, bottom - 2, 60) >= 10,
              "the plain cell at %d,%d shows no byte in ink" % (x, y))
    for x, y, right, bottom in padding:
        check(image.count(MARK, x, y, right, bottom) == 0 and
              not png.near(image.pixel(x + 4, y + 4), PAPER, 8),
              "the padding cell at %d,%d is %s: marked, or plain white"
              % (x, y, image.pixel(x + 4, y + 4)))
    for text in root.iter(SVG + "text"):
        if text.get("class") in ("address", "verdict"):
            x, y = float(text.get("x")), float(text.get("y"))
            right = x + len(text.text) * float(text.get("font-size")) * 0.6
            wanted = png.colour(text.get("fill"))
            check(image.count(wanted, int(x), int(y) - 12, int(right), int(y) + 3, 60) >=
                  3 * len(text.text), "%r is not drawn in %s at %d,%d"
                  % (text.text, text.get("fill"), x, y))
    for dot in root.iter(SVG + "circle"):
        x, y = round(float(dot.get("cx"))), round(float(dot.get("cy")))
        check(png.near(image.pixel(x, y), ARROW, 40), "no arrow starts at %d,%d" % (x, y))
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("chromium drew the picture: %dx%d, its marks, bytes, words and arrows"
              % (image.width, image.height))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
