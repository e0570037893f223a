"""The lesson page in headless Chromium through WebDriver, loaded from file://.

Pages of recorded runs (the program's own, the six targets on one page, the
shallow copy, the copy by reference, a record of every kind of part), written by
show-copies --html, are checked for: no console error and no request but
the page's own; Back, Next and every key (arrows, PageUp/PageDown, Space,
Home/End), also after the run switch, the predict box and the size control;
the step, the text size and the beginner switch kept in the address and over
a reload; at each size and zoom (a zoom stood in for by a viewport that many
times smaller) text at least as large as a classroom needs, as rendered, and
no sideways scrolling, and at 1280x720 every record of every step on screen;
predict first asking each question at its step before the step shows it,
never letting a key past it, and scoring right, wrong and mixed answers as
the terminal's quiz does, open answers included; the run switch showing
each target's bytes; the printed worksheet and answers (Chromium's own PDF)
one page each on A4 and on Letter, the worksheet without an answer or a
marked byte; every moment shown with script off; axe-core finding no
violation; screenshots whose changed cells have the mark colour; the page's
size and its first step's time. Firefox, where it is installed, draws a step
from its address in its own headless screenshot mode, checked as pixels.

Usage: page_in_chromium.py AXE_DIR [PAGE...], AXE_DIR the folder where npm ci
installed package.json beside this file (the build does that), each PAGE one
of the pages below (all when none is named), so that the suite can test them
side by side. Exits 77 (skipped), saying why, when chromium, chromedriver,
selenium or axe-core is missing.
page_in_chromium.py AXE_DIR --page FILE... checks pages made elsewhere (the
release's) instead: no console error or request, the keys and steps, each
step's colours and axe, the run switch, and every moment without script."""

import base64
import io
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata

import debian_python

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
LAUNCHER = os.path.join(ROOT, "show-copies", "show-copies")
FLAGS = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"]
WIDTH, HEIGHT = 1280, 720
MOST_BYTES = 300 * 1024
# The sizes a page is read at: (width, height, a phone's, the least code,
# bytes and other text in CSS px). A browser's zoom of 150% or 200% at
# 1280x720 leaves the page that many times fewer CSS px.
VIEWS = {"projector": (1280, 720, False, 18, 20, 20), "full HD": (1920, 1080, False, 18, 20, 20),
         "lab": (1024, 768, False, 18, 20, 20), "zoom 150%": (853, 480, False, 18, 20, 20),
         "zoom 200%": (640, 360, False, 18, 20, 20), "phone": (390, 844, True, 16, 16, 16)}


def skip(why):
    print("skipped: " + why)
    sys.exit(77)


def axe_or_skip(folder):
    script = os.path.join(folder, "node_modules", "axe-core", "axe.min.js")
    if os.path.isfile(script):
        with open(script, encoding="utf-8") as file:
            return file.read()
    why = os.path.join(folder, "not-installed.txt")
    if os.path.isfile(why):
        with open(why, encoding="utf-8") as file:
            skip("axe-core is not installed: " + file.read().strip())
    skip("axe-core is not installed in %s (npm ci there, from tests/show_copies/page)" % folder)


sys.path.insert(0, HERE)
debian_python.need("selenium", "python3-selenium", __file__)
sys.path.insert(0, os.path.join(HERE, "page"))
sys.path.insert(0, os.path.join(ROOT, "show-copies"))

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

import pdf_text  # noqa: E402
import png  # noqa: E402
from recorded import PROGRAMS, path  # noqa: E402
from show_copies.arches import ARCHES  # noqa: E402
from show_copies import render_html  # noqa: E402
from show_copies.predict import predict  # noqa: E402
from show_copies.seen import replay  # noqa: E402

MARK, PAPER, ARROW = (png.colour(c) for c in ("#ffd33d", "#ffffff", "#0550ae"))
failures = []


def check(holds, what):
    if not holds:
        failures.append(what)
        print("FAIL: " + what)
    return holds


def squeezed(words):
    """Text to compare with a printout's: no whitespace, ligatures undone."""
    return "".join(unicodedata.normalize("NFKC", words).split())


# ---- the pages ------------------------------------------------------------

def write_page(work, name, recordings, status):
    page = os.path.join(work, name + ".html")
    done = subprocess.run([sys.executable, "-B", LAUNCHER, "--html", page] +
                          [w for r in recordings for w in ("--from-moments", r)],
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    check(done.returncode == status and os.path.isfile(page),
          "show-copies --html %s: status %d, not %d: %s" % (
              name, done.returncode, status, done.stderr.decode("utf-8", "replace")))
    return page, [replay(r) for r in recordings]


# ---- the browser ----------------------------------------------------------

class Browser:
    def __init__(self, chromium, chromedriver, work, axe):
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in FLAGS + ["--user-data-dir=" + tempfile.mkdtemp(dir=work)]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")    # Chromium's sandbox will not run as root
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.driver = webdriver.Chrome(service=Service(chromedriver), options=options)
        self.driver.set_script_timeout(60)
        self.axe = axe
        self.metrics()
        self.url = None

    def metrics(self, width=WIDTH, height=HEIGHT, mobile=False):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def open(self, page, hash=""):
        """Loads the page after a blank one, so that the logs hold its own."""
        self.driver.get("about:blank")
        self.driver.get_log("performance")
        self.driver.get_log("browser")
        self.url = pathlib.Path(page).as_uri()
        self.driver.get(self.url + hash)

    def audit(self, what):
        """No console error, and no request but for the page itself."""
        for entry in self.driver.get_log("browser"):
            check(entry["level"] not in ("SEVERE", "ERROR"),
                  "%s: the console says %s" % (what, entry["message"]))
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] != "Network.requestWillBeSent":
                continue
            url = message["params"]["request"]["url"]
            document = message["params"].get("documentURL", "")
            ours = document.startswith("file:") or url.split("#")[0] == self.url
            check(not ours or url.split("#")[0] == self.url,
                  "%s: the page asked for %s" % (what, url[:120]))
            check(not url.startswith(("http:", "https:", "ws:", "wss:", "ftp:")),
                  "%s: the browser asked for %s" % (what, url[:120]))

    def order(self):
        """The ids of the current run's steps, in the order they are stepped
        through (the steps after the routine's statements among them)."""
        return self.js("return Array.prototype.map.call(document.querySelectorAll("
                       "'.run.current section.step'), function (s) { return s.id; });")

    def after(self, step, by=1):
        """The id of the step by steps after step (an id) in the page's order."""
        order = self.order()
        return order[min(max(0, order.index(step) + by), len(order) - 1)]

    def step(self):
        """(address, step) shown: the address's step, and the one step
        displayed; (None, how many) where not one is. One script call."""
        found = self.js(
            "var shown = Array.prototype.filter.call(document.querySelectorAll('section.step'),"
            "  function (s) { return s.getClientRects().length > 0; });"
            "return [location.hash, shown.map(function (s) { return s.id; })];")
        if len(found[1]) != 1:
            return None, len(found[1])
        return found[0].split("&")[0], found[1][0]

    def click(self, selector):
        self.driver.find_element(By.CSS_SELECTOR, selector).click()

    def key(self, key):
        """Presses key; a key after Shift, with Shift held."""
        if key.startswith(Keys.SHIFT) and len(key) > 1:
            ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(key[1:]) \
                .key_up(Keys.SHIFT).perform()
        else:
            ActionChains(self.driver).send_keys(key).perform()

    def visible(self):
        return " ".join(self.js("return document.body.innerText").split())

    def run_axe(self, what):
        if not self.js("return typeof axe !== 'undefined'"):
            self.js(self.axe)
        found = self.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "axe.run(document, {resultTypes: ['violations']}).then(function (r) {"
            "  done(r.violations.map(function (v) { return v.id + ': ' + v.help + ' at ' +"
            "    v.nodes.slice(0, 3).map(function (n) { return n.target.join(' '); })"
            "    .join(', '); })); }, function (e) { done(['axe failed: ' + e]); });")
        for violation in found:
            check(False, "%s: axe: %s" % (what, violation))

    def screenshot(self):
        data = base64.b64decode(self.driver.get_screenshot_as_base64())
        return png.Image(data)

    def print_pdf(self, answers, paper):
        self.js("window.print = function () {};")
        self.click("#print-answers" if answers else "#print-worksheet")
        return self.pdf(paper)

    def pdf(self, paper):
        """The page as Chromium prints it on paper: the text of each page."""
        size = {"A4": {"paperWidth": 8.27, "paperHeight": 11.69},
                "Letter": {"paperWidth": 8.5, "paperHeight": 11}}[paper]
        done = self.driver.execute_cdp_cmd("Page.printToPDF", dict(size, printBackground=True))
        return pdf_text.read(base64.b64decode(done["data"]))

    def quit(self):
        self.driver.quit()


# ---- what is checked ------------------------------------------------------

# Every record box of the step shown, and whatever sticks out to the right
# (inside a box that scrolls, its own scrolling holds it).
MEASURE = """
var d = document.documentElement;
var step = document.querySelector('.run.current .step.current');
var records = Array.prototype.map.call(step.querySelectorAll('.record'), function (e) {
  var r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; });
var wide = Array.prototype.filter.call(document.querySelectorAll('.bar *, .run.current *'),
  function (e) { return e.getClientRects().length && !e.closest('.code, .explain') &&
    e.getBoundingClientRect().right > innerWidth + 0.5; })
  .slice(0, 3).map(function (e) { return e.tagName + '.' + e.className; });
return [records, wide, d.scrollWidth, innerWidth, innerHeight];
"""
# The least font size, as rendered, of the code, the bytes and the other text
# shown: the computed size times every zoom and every scaling transform above it.
FONTS = """
function size(e) {
  var px = parseFloat(getComputedStyle(e).fontSize);
  for (var up = e; up; up = up.parentElement) {
    var style = getComputedStyle(up);
    var zoom = parseFloat(style.zoom || '1');
    if (zoom) { px *= zoom; }
    if (style.transform !== 'none' && up.offsetWidth) {
      px *= up.getBoundingClientRect().width / up.offsetWidth;
    }
  }
  return px;
}
var least = { code: [1e9, ''], bytes: [1e9, ''], text: [1e9, ''], cells: {} };
var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (var node = walk.nextNode(); node; node = walk.nextNode()) {
  var e = node.parentElement;
  if (!node.data.trim() || !e.getClientRects().length || e.closest('.explain, .arrows')) {
    continue;
  }
  var kind = e.closest('.code, pre') ? 'code' : e.closest('.cells') ? 'bytes' : 'text';
  var px = size(e);
  if (px < least[kind][0]) { least[kind] = [px, node.data.trim().slice(0, 30)]; }
  if (kind === 'bytes') { least.cells[px] = true; }
}
least.cells = Object.keys(least.cells).map(Number);
return least;
"""


def sizes(browser, page, what, steps, on_screen=True):
    """At each size and zoom: text as large as a classroom needs, as rendered;
    no sideways scrolling and nothing cut off at the right; at 1280x720 every
    record on screen (on_screen: a record of a size a lesson shows); the bytes
    one size on every step (steps: what follows step- in each one's id)."""
    for view, (width, height, mobile, code, cells, words) in VIEWS.items():
        browser.metrics(width, height, mobile)
        seen_sizes = set()
        try:
            for number in steps:
                where = "%s at %s (%dx%d) step %s" % (what, view, width, height, number)
                browser.open(page, "#step-%s" % number)
                records, wide, scroll_width, inner_width, inner_height = browser.js(MEASURE)
                check((inner_width, inner_height) == (width, height),
                      "%s: the viewport is %dx%d" % (where, inner_width, inner_height))
                check(scroll_width <= width and not wide, "%s: the page is %d px wide: %s"
                      % (where, scroll_width, wide))
                if on_screen and view == "projector" and number != len(render_html.STEPS):
                    off = [r for r in records if r[0] < 0 or r[1] < 0 or r[2] > width or
                           r[3] > height]
                    check(len(records) >= 3 and not off, "%s: of %d records, %s are off the "
                          "screen" % (where, len(records), off))
                least = browser.js(FONTS)
                for kind, most in (("code", code), ("bytes", cells), ("text", words)):
                    px, example = least[kind]
                    check(px >= most - 0.01, "%s: %s at %.1f px (%r), below %d px"
                          % (where, kind, px, example, most))
                seen_sizes.update(least["cells"])
            check(len(seen_sizes) == 1, "%s at %s: the bytes change size between steps: %s"
                  % (what, view, sorted(seen_sizes)))
        finally:
            browser.metrics()


def colours(browser, what):
    """Changed cells in the mark colour with a byte in ink, plain ones white;
    every arrow's start drawn."""
    image = browser.screenshot()
    boxes = browser.js(
        "function rects(q) { return Array.prototype.map.call("
        "  document.querySelectorAll('.run.current .step.current ' + q), function (e) {"
        "  var r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })"
        "  .filter(function (r) { return r[3] <= innerHeight && r[2] <= innerWidth; }); }"
        "return [rects('.cells > .changed'),"
        "  rects('.field:not(.kind-padding) .cells > i:not(.changed)'),"
        "  rects('svg.arrows circle')];")
    changed, plain, dots = boxes
    for left, top, right, bottom in changed:
        x, y, r, b = int(left) + 2, int(top) + 2, int(right) - 2, int(bottom) - 2
        check(image.count(MARK, x, y, r, b) >= (r - x) * (b - y) // 2,
              "%s: the changed cell at %d,%d is not in the mark colour: %s"
              % (what, x, y, image.pixel(x + 2, y + 2)))
        check(image.count((31, 35, 40), x, y, r, b, 80) >= 8,
              "%s: the changed cell at %d,%d shows no byte" % (what, x, y))
    for left, top, right, bottom in plain:
        check(png.near(image.pixel(int(left) + 3, int(top) + 3), PAPER),
              "%s: the plain cell at %d,%d is %s" % (what, left, top,
                                                     image.pixel(int(left) + 3, int(top) + 3)))
    for left, top, right, bottom in dots:
        x, y = int((left + right) / 2), int((top + bottom) / 2)
        check(png.near(image.pixel(x, y), ARROW, 40), "%s: no arrow starts at %d,%d" % (what, x, y))
    return len(changed), len(dots)


def navigation(browser, page, what):
    browser.open(page)
    check(browser.step() == ("#step-1", "step-1"), "%s: opens at %s" % (what, browser.step()))
    browser.click("#next")
    check(browser.step() == ("#step-2", "step-2"), "%s: Next shows %s" % (what, browser.step()))
    browser.key(Keys.ARROW_RIGHT)
    browser.key(Keys.ARROW_RIGHT)
    two = browser.after("step-2", 2)
    check(browser.step() == ("#" + two, two), "%s: two right arrows show %s, not %s"
          % (what, browser.step(), two))
    browser.key(Keys.ARROW_LEFT)
    browser.click("#back")
    check(browser.step() == ("#step-2", "step-2"), "%s: left and Back show %s"
          % (what, browser.step()))
    browser.driver.refresh()
    check(browser.step() == ("#step-2", "step-2"), "%s: a reload shows %s" % (what, browser.step()))
    # Following the link to the step's line keeps the step in the address.
    browser.click(".step.current .at a")
    check(browser.step() == ("#step-2", "step-2") and
          browser.js("return document.activeElement.matches('.code')"),
          "%s: the link to the line shows %s" % (what, browser.step()))
    browser.open(page, "#step-6")
    check(browser.step() == ("#step-6", "step-6"), "%s: #step-6 shows %s" % (what, browser.step()))
    browser.click("#next")
    check(browser.step() == ("#step-6", "step-6"), "%s: Next goes past the end" % what)


# Each key a presenter's clicker or a keyboard sends, and where it leads: the
# next step or the one before in the page's order, the first or the last.
KEYS = [("ArrowRight", Keys.ARROW_RIGHT, 1), ("ArrowLeft", Keys.ARROW_LEFT, -1),
        ("PageDown", Keys.PAGE_DOWN, 1), ("PageUp", Keys.PAGE_UP, -1), ("Space", Keys.SPACE, 1),
        ("Shift+Space", Keys.SHIFT + Keys.SPACE, -1), ("Home", Keys.HOME, "first"),
        ("End", Keys.END, "last")]


def led_to(browser, start, move):
    """The id of the step a key's move leads to from the step start (an id)."""
    order = browser.order()
    if move in ("first", "last"):
        return order[0 if move == "first" else -1]
    return browser.after(start, move)


def keys(browser, page, what, states):
    """Every key, in every state of the page: as it loads, and after each
    control (states: (name, what to do at step 3, the step it leaves))."""
    for state, act, start in states:
        for name, key, move in KEYS:
            browser.open(page, "#step-3")
            act()
            wanted = led_to(browser, "step-%d" % start, move)
            browser.key(key)
            check(browser.step()[1] == wanted, "%s, %s: %s shows %s, not %s"
                  % (what, state, name, browser.step(), wanted))


def size_control(browser, page, what):
    """A+ and A- step the text size, the beginner and frame details switches
    what is shown; the address keeps them over a reload."""
    browser.open(page, "#step-2")
    root = "return parseFloat(getComputedStyle(document.documentElement).fontSize)"
    first = browser.js(root)
    browser.click("#larger")
    larger = browser.js(root)
    check(larger > first and browser.js("return location.hash") == "#step-2&text=%d" % larger,
          "%s: A+ makes %s px of %s, at %s" % (what, larger, first,
                                               browser.js("return location.hash")))
    browser.driver.refresh()
    check(browser.js(root) == larger, "%s: a reload keeps %s px, not %s"
          % (what, browser.js(root), larger))
    browser.click("#smaller")
    browser.click("#smaller")
    check(browser.js(root) < first, "%s: A- twice makes %s px" % (what, browser.js(root)))
    browser.click("#beginner")
    hidden = browser.js("return [location.hash, Array.prototype.some.call("
                        "document.querySelectorAll('.step.current .registers, .step.current "
                        ".travel'), function (e) { return e.getClientRects().length > 0; })]")
    check(hidden[0].endswith("&beginner") and not hidden[1],
          "%s: the beginner switch shows registers or misses the address: %s" % (what, hidden))
    browser.driver.refresh()
    check(browser.js("return document.getElementById('beginner').checked"),
          "%s: a reload forgets the beginner switch" % what)
    # What the frame information names is shown when asked for, and kept.
    shown = "return Array.prototype.filter.call(document.querySelectorAll(" \
        "'.step.current .slot'), function (e) { return e.getClientRects().length > 0; }).length"
    check(browser.js(shown) == 0, "%s: frame details shown unasked" % what)
    browser.click("#frames")
    check(browser.js(shown) > 0 and "&frames" in browser.js("return location.hash"),
          "%s: the frame details switch shows %d slots, at %s"
          % (what, browser.js(shown), browser.js("return location.hash")))
    browser.driver.refresh()
    check(browser.js(shown) > 0, "%s: a reload forgets the frame details switch" % what)


def steps_look_right(browser, page, what):
    """The cells are coloured as marked; axe finds nothing."""
    marked = arrows = 0
    for number in range(1, len(render_html.STEPS) + 1):
        browser.open(page, "#step-%d" % number)
        found = colours(browser, "%s step %d" % (what, number))
        marked, arrows = marked + found[0], arrows + found[1]
        browser.run_axe("%s step %d" % (what, number))
    browser.audit(what)
    return marked, arrows


def source_marks(browser, page, seen):
    run = seen.run
    lines = [(1, run.moments["before"].line), (2, run.moments["arrived"].line),
             (3, run.moments["returning"].line), (4, run.line), (5, run.moments["after"].line)]
    check(None not in dict(lines).values(), "the recording lacks a moment's line: %s" % lines)
    for number, line in lines:
        browser.open(page, "#step-%d" % number)
        found = browser.js(
            "var l = document.querySelector('.run.current .line.here');"
            "if (!l) return null; var c = l.closest('.code').getBoundingClientRect();"
            "var r = l.getBoundingClientRect();"
            "return [l.querySelector('.n').textContent, r.top >= c.top && r.bottom <= c.bottom,"
            "  l.getAttribute('aria-current')];")
        check(found == [str(line), True, "location"],
              "step %d marks %s, not line %d in sight" % (number, found, line))


def focus(browser, page):
    """The keyboard reaches a field: its focus shows, and it says what its
    bytes mean where it covers no record."""
    browser.open(page, "#step-2")
    for _ in range(60):
        browser.key(Keys.TAB)
        if browser.js("return document.activeElement.matches('.field')"):
            break
    found = browser.js(
        "var e = document.activeElement; var s = getComputedStyle(e);"
        "var x = e.querySelector('.explain'); var r = x.getBoundingClientRect();"
        "var covered = Array.prototype.filter.call(document.querySelectorAll("
        "  '.step.current .record'), function (c) { var b = c.getBoundingClientRect();"
        "  return b.left < r.right && r.left < b.right && b.top < r.bottom && r.top < b.bottom;"
        "}).length;"
        "return [e.matches('.field'), s.outlineStyle, parseFloat(s.outlineWidth), r.height,"
        "  x.innerText, covered];")
    check(found[0] and found[1] != "none" and found[2] >= 2,
          "the focused field shows no focus: %s" % found[:3])
    check(found[3] > 20 and "the lowest byte comes first on this machine, so 14 00 00 00 is 20"
          in found[4], "the focused field does not say what its bytes mean: %s" % found[3:5])
    check(found[5] == 0, "what the focused field says covers %d records" % found[5])
    browser.run_axe("a field's words, shown on focus")
    following = browser.after("step-2")
    browser.key(Keys.ARROW_RIGHT)
    check(browser.step() == ("#" + following, following), "the right arrow on a field shows %s"
          % (browser.step(),))


def terminal_quiz(seen, answers):
    """What --predict says of the answers: [(told, why)] and how many are right."""
    said = io.StringIO()
    typed = io.StringIO("".join("%s\n" % ("y" if a else "n") for a in answers))
    predict(seen, 10 ** 5, False, typed, said)
    lines = said.getvalue().splitlines()
    told = [(line, lines[at + 1].strip()) for at, line in enumerate(lines)
            if " You said " in line]
    score = [line for line in lines if line.startswith("Score: ")]
    return told, int(score[-1].split()[1])


def questions(page):
    """The page's questions as its script holds them, in the order asked."""
    with open(page, encoding="utf-8") as file:
        found = re.search(r"var DATA = (\{.*?\});\n", file.read())
    return json.loads(found.group(1))["runs"][0]["facts"]


def predict_first(browser, page, seen, what):
    """Each question at its step, before the step shows what answers it; no
    key, no Next and no address goes past it; the answers scored as the
    terminal scores them, the open ones against the run."""
    facts = seen.judgement.facts
    asked = questions(page)
    steps = sorted({q["step"] for q in asked})
    # The step that asks of after the call: 5, or 3 for a reference (p is boy).
    at = {q["ask"]: q["step"] for q in asked}
    after_step = at[[f.ask for f in facts if f.moment == "after"][0]]
    check(steps == [2, after_step, 6] and after_step in (3, 5),
          "%s: questions asked at steps %s" % (what, steps))
    later = [v.claim for v in seen.judgement.verdicts] + seen.judgement.notes
    after = seen.run.moments["after"]
    secrets = {2: [f.why for f in facts] + later +
               ["0x%x" % seen.run.parameter("returning", 0).address],
               after_step: [f.why for f in facts if f.moment == "after"] + later +
               ["0x%x" % r.address for r in after.records if r.role == "result"],
               6: later}
    opens = [q for q in asked if q.get("kind") == "open"]
    cases = {"right": ([f.answer for f in facts], [q["answer"] for q in opens]),
             "wrong": ([not f.answer for f in facts], ["no such thing"] * len(opens)),
             "mixed": ([f.answer == (at % 2 == 0) for at, f in enumerate(facts)],
                       [q["answer"] if at % 2 else " %s " % q["answer"] for at, q in
                        enumerate(opens)])}
    for case, (answers, typed) in cases.items():
        browser.open(page)
        browser.click("#predict")
        check(browser.step() == ("#step-1", "step-1"), "%s %s: predict first opens at %s"
              % (what, case, browser.step()))
        told, legends = [], []
        given, words = iter(answers), iter(typed)
        for number in steps:
            # The questions of step N come right after step N-1, before any
            # step after a statement that would answer them.
            target = browser.after("step-%d" % (number - 1))
            for _ in range(len(browser.order())):
                if browser.step()[1] == target:
                    break
                browser.key(Keys.ARROW_RIGHT)
            check(browser.step() == ("#" + target, target),
                  "%s %s: the right arrow shows %s, not the questions of step %d"
                  % (what, case, browser.step(), number))
            shown = browser.visible()
            for secret in secrets[number]:
                check(secret not in shown, "%s %s: step %d shows %r before it is answered"
                      % (what, case, number, secret))
            if case == "right":
                browser.run_axe("%s: the questions of step %d" % (what, number))
            for name, key in (("the right arrow", Keys.ARROW_RIGHT), ("End", Keys.END),
                              ("Space", Keys.SPACE)):
                browser.key(key)
                check(browser.step()[1] == target and
                      browser.js("return document.querySelector('.step.current .quiz "
                                 "fieldset') !== null"),
                      "%s %s: %s goes past the questions of step %d to %s"
                      % (what, case, name, number, browser.step()))
            browser.js("location.hash = '#step-6'")
            if number < 6:
                check(browser.step()[1] == target,
                      "%s %s: the address skips the questions of step %d" % (what, case, number))
            for fieldset in browser.driver.find_elements(By.CSS_SELECTOR,
                                                         ".step.current .quiz fieldset"):
                legends.append(fieldset.find_element(By.CSS_SELECTOR, "legend").text)
                box = fieldset.find_elements(By.CSS_SELECTOR, "input[type=text]")
                if box:
                    box[0].send_keys(next(words))
                else:
                    value = "yes" if next(given) else "no"
                    fieldset.find_element(By.CSS_SELECTOR, "input[value='%s']" % value).click()
            browser.click(".step.current .quiz button.check")
            lines = browser.driver.find_elements(By.CSS_SELECTOR, ".step.current .quiz p")
            texts = [" ".join(p.text.split()) for p in lines]
            kinds = [p.get_attribute("class") for p in lines]
            told.extend((kind, re.sub(r"^\d+\. ", "", text), why) for kind, text, why in
                        zip(kinds[0::2], texts[0::2], texts[1::2]))
        check(browser.step()[1] == "step-6", "%s %s: the last answers leave %s"
              % (what, case, browser.step()))
        score = browser.driver.find_element(By.CSS_SELECTOR, ".step.current .score").text
        wanted, right = terminal_quiz(seen, answers)
        closed = [(text, why) for kind, text, why in told if "yes-no" in kind]
        check(closed == wanted, "%s %s: the page says %s; the terminal %s"
              % (what, case, closed, wanted))
        check(legends == ["%d. %s" % (at, q["ask"]) for at, q in enumerate(asked, 1)],
              "%s %s: the questions are numbered %s" % (what, case, legends))
        open_told = [text for kind, text, _ in told if "open" in kind]
        right += sum(case != "wrong" for _ in opens)
        check(len(open_told) == len(opens) and
              all((": right." in t) == (case != "wrong") for t in open_told),
              "%s %s: the open answers are told %s" % (what, case, open_told))
        check(score == "Score: %d of %d" % (right, len(asked)),
              "%s %s: the page scores %r, not %d of %d" % (what, case, score, right, len(asked)))
    browser.audit(what + ", predicting")


def runs_switch(browser, page, runs):
    """runs: each run's (title, byte order), in the page's order."""
    for index, (title, endian) in enumerate(runs):
        browser.open(page, "#step-3")
        Select(browser.driver.find_element(By.ID, "run-switch")).select_by_index(index)
        hash_wanted = "#step-3" if index == 0 else "#run-%d-step-3" % (index + 1)
        check(browser.step()[0] == hash_wanted, "the switch to %s shows %s"
              % (title, browser.step()))
        browser.driver.refresh()
        check(browser.step()[0] == hash_wanted, "a reload after the switch to %s shows %s"
              % (title, browser.step()))
        # The run's first step, by its address: the steps after each of the
        # routine's statements lie between the moments, so Back counts differently.
        browser.open(page, "#step-1" if index == 0 else "#run-%d-step-1" % (index + 1))
        head = browser.js("return document.querySelector('.run.current h2').innerText")
        first = browser.js("return document.querySelector('.run.current .step.current "
                           ".field .cells').innerText")
        no = "00 00 00 14" if endian == "big" else "14 00 00 00"
        check(title in head and first == no, "the run %s shows %r under %r" % (title, first,
                                                                               head))
    browser.run_axe("six runs")
    browser.audit("six runs")


def printouts(browser, page, seen, what):
    """The worksheet and its answers, each one page on A4 and on Letter: the
    worksheet with the questions, a name and date line and the record's
    definition, and no answer and no marked byte; the answers with them."""
    facts = seen.judgement.facts
    secrets = [f.why for f in facts] + [v.claim for v in seen.judgement.verdicts] + \
        ["0x%x" % r.address for m in seen.run.moments.values() for r in m.records]
    asked = questions(page)
    browser.open(page, "#step-3")
    for paper in ("A4", "Letter"):
        for answers in (False, True):
            pages = browser.print_pdf(answers, paper)
            said = squeezed("".join(pages))
            kind = "%s: the %s on %s" % (what, "answers" if answers else "worksheet", paper)
            check(len(pages) == 1, "%s is %d pages" % (kind, len(pages)))
            check(all(squeezed(q["ask"]) in said for q in asked),
                  "%s lacks a question" % kind)
            check(all(squeezed(words) in said for words in (
                "Name:", "Date:", seen.run.statement, "A person is %d bytes" %
                seen.run.moments["before"].records[0].layout.size)),
                "%s lacks the name and date line, the call or the record's definition" % kind)
            for secret in secrets:
                check((squeezed(secret) in said) == answers,
                      "%s %s %r" % (kind, "lacks" if answers else "holds", secret))
    # The worksheet as printed marks no byte as changed: that is an answer.
    browser.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    try:
        marked = browser.js("return Array.prototype.filter.call(document.querySelectorAll("
                            "'.cells > .changed'), function (e) {"
                            "  return e.getClientRects().length > 0; }).length")
        check(marked == 0, "%s: the printed worksheet marks %d bytes as changed" % (what, marked))
    finally:
        browser.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
    browser.audit("printing")


def without_script(browser, page, what, title):
    browser.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        browser.open(page)
        steps = browser.driver.find_elements(By.CSS_SELECTOR, "section.step")
        check(len(steps) >= len(render_html.STEPS) and all(s.is_displayed() for s in steps),
              "%s without script: %d steps, %d shown"
              % (what, len(steps), sum(s.is_displayed() for s in steps)))
        check(not browser.js("return document.documentElement.classList.contains('js')") and
              not browser.driver.find_element(By.CSS_SELECTOR, ".controls").is_displayed(),
              "%s without script: the script's controls show" % what)
        # Printed, one run's worksheet: the first's, on one page.
        for paper in ("A4", "Letter"):
            pages = browser.pdf(paper)
            said = squeezed("".join(pages))
            check(len(pages) == 1 and said.count(squeezed("Worksheet:")) == 1 and
                  squeezed("Worksheet: " + title) in said and squeezed("Answers:") not in said,
                  "%s without script: printed on %s, %d pages: %s"
                  % (what, paper, len(pages), said[:120]))
    finally:
        browser.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
    # The page as it loaded without script; axe needs script of its own.
    browser.run_axe(what + " without script")
    browser.audit(what + " without script")


def first_step(browser, page):
    """When the script had shown the first step, in ms after the navigation
    began; and how long the load took as WebDriver waited for it."""
    start = time.monotonic()
    browser.open(page)
    waited = (time.monotonic() - start) * 1000
    shown = browser.js("var m = performance.getEntriesByName('first-step')[0];"
                       "return m ? m.startTime : null;")
    check(shown is not None, "the six-run page marks no first step")
    return shown, waited


def in_firefox(page, work):
    """Firefox's own headless screenshots of #step-N at 1280x720: the marked
    bytes in the mark colour where the run changed bytes (p before it
    returns, boy2 after the call) and nowhere before; nothing but the rules
    drawn in the last column, where a page cut off at the right would show."""
    firefox = shutil.which("firefox-esr") or shutil.which("firefox")
    if firefox is None:
        print("firefox-esr is not installed (apt-get install firefox-esr): no Firefox screenshots")
        return
    profile = tempfile.mkdtemp(dir=work)
    for number, marked in ((1, False), (2, False), (3, True), (5, True)):
        shot = os.path.join(work, "firefox-%d.png" % number)
        done = subprocess.run([firefox, "--headless", "--no-remote", "--profile", profile,
                               "--screenshot", shot, "--window-size=%d,%d" % (WIDTH, HEIGHT),
                               pathlib.Path(page).as_uri() + "#step-%d" % number],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120)
        said = done.stdout.decode("utf-8", "replace")[-300:]
        if not check(done.returncode == 0 and os.path.isfile(shot),
                     "firefox: step %d: status %d: %s" % (number, done.returncode, said)):
            continue
        image = png.read(shot)
        found = image.count(MARK, 0, 0, image.width, image.height, 12)
        check((image.width, image.height) == (WIDTH, HEIGHT) and (found > 400) == marked,
              "firefox: step %d is %dx%d with %d pixels in the mark colour" % (
                  number, image.width, image.height, found))
        # The rules under the bar and above the run cross it; nothing else may.
        edge = [y for y in range(image.height) if min(image.pixel(image.width - 1, y)) < 200]
        check(len(edge) <= 4, "firefox: step %d has something drawn in its last column, at %s"
              % (number, edge[:8]))


def runs_of(browser, page):
    """The runs that a page's switch offers ("2. 32-bit x86 Linux: i386/byvalue"),
    each as (title, byte order) from the target of that title."""
    browser.open(page)
    offered = browser.js("return Array.prototype.map.call(document.querySelectorAll("
                         "'#run-switch option'), function (o) { return o.textContent; })")
    endians = {arch.title: arch.endian for arch in ARCHES.values()}
    runs = [(title, endians.get(title)) for title in
            (text.partition(". ")[2].rpartition(": ")[0] for text in offered)]
    check(runs and all(endian for _, endian in runs),
          "%s: its run switch offers %s, not runs of known targets" % (page, offered))
    return runs


def made_page(browser, page):
    """A page made elsewhere (the release's): the keys and steps, each step
    drawn and audited, the run switch, and no script."""
    what = os.path.basename(page)
    navigation(browser, page, what)
    steps_look_right(browser, page, what)
    runs = runs_of(browser, page)
    if len(runs) > 1:
        runs_switch(browser, page, runs)
    without_script(browser, page, what, runs[0][0] if runs else "")


def the_program(browser, page, seen):
    navigation(browser, page, "the program")
    source_marks(browser, page, seen)
    focus(browser, page)
    marked, _ = steps_look_right(browser, page, "the program")
    check(marked > 0, "the program's page marks no changed cell")
    predict_first(browser, page, seen, "the program")
    printouts(browser, page, seen, "the program")
    without_script(browser, page, "the program", seen.arch.title)
    in_firefox(page, os.path.dirname(page))


def statement_steps(browser, page):
    """Between the copy arriving and the return, a step after each statement:
    the routine's line about to run marked, main's call beside it, and the
    bytes the statement changed outlined, those of p.no after p.no = 10."""
    browser.open(page, "#step-2")
    order = browser.order()
    check(order[:3] == ["step-1", "step-2", "step-2-1"] and "step-3-1" in order,
          "the steps after the statements are not where they ran: %s" % order)
    browser.open(page, "#step-2-2")
    found = browser.js(
        "var s = document.querySelector('.step.current');"
        "var p = s.querySelector('figure.record[id]');"
        "return [s.querySelector('h3').textContent, location.hash,"
        "  Array.prototype.map.call(p.querySelectorAll('.cells > i'), function (c) {"
        "    return c.classList.contains('now'); }),"
        "  Array.prototype.map.call(document.querySelectorAll('.run.current .line.here,"
        "    .run.current .line.calling'), function (l) { return l.id + ' ' + l.className; }),"
        "  document.getElementById('where').textContent];")
    check(found[0].endswith("after line 14: p.no = 10;") and found[1] == "#step-2-2" and
          found[2] == [True] + [False] * 15 and found[4] == "Step 2.2 of 6",
          "the step after p.no = 10 shows %s" % found)
    check(sorted(found[3]) == ["r1-c0-14 line calling", "r1-c1-15 line here"],
          "after p.no = 10 the lines marked are %s" % found[3])


def the_program_seen(browser, page, _):
    """The program's page at every size and zoom, and every key in every state."""
    # Predict first starts again at step 1; off again, it stays there.
    keys(browser, page, "the program", [
        ("as it loads", lambda: None, 3),
        ("after the predict box", lambda: (browser.click("#predict"), browser.click("#predict")),
         1),
        ("after A+", lambda: browser.click("#larger"), 3),
        ("after the beginner switch", lambda: browser.click("#beginner"), 3),
        ("after Next", lambda: (browser.click("#back"), browser.click("#next")), 3)])
    size_control(browser, page, "the program")
    statement_steps(browser, page)
    # The step after the strcpy too (2-3: the third after step 2).
    sizes(browser, page, "the program", list(range(1, len(render_html.STEPS) + 1)) + ["2-3"])
    browser.audit("the program, at every size")


def six_runs(browser, page, seens):
    size = os.path.getsize(page)
    check(size < MOST_BYTES, "the six-run page is %d bytes" % size)
    runs_switch(browser, page, [(seen.arch.title, seen.run.endian) for seen in seens])
    # The switch keeps the keys: after it, the right arrow goes on.
    for name, key, move in KEYS:
        browser.open(page, "#run-3-step-3")
        Select(browser.driver.find_element(By.ID, "run-switch")).select_by_index(1)
        wanted = led_to(browser, "run-2-step-3", move)
        browser.key(key)
        check(browser.step() == ("#" + wanted, wanted),
              "after the run switch, %s shows %s, not %s" % (name, browser.step(), wanted))
    side_by_side(browser, page)
    sizes(browser, page, "six runs", (2, 5))
    without_script(browser, page, "six runs", seens[0].arch.title)
    shown, waited = first_step(browser, page)
    browser.audit("six runs, timed")
    print("the six-run page: %.1f KB; its first step shown %.0f ms after the navigation "
          "began (the load took %.0f ms, about:blank first, as WebDriver waited)"
          % (size / 1024, shown or -1, waited))


def side_by_side(browser, page):
    """A second run beside the first at the same step, moved by the same keys,
    kept in the address."""
    shown = ("return Array.prototype.filter.call(document.querySelectorAll('section.step'),"
             "  function (s) { return s.getClientRects().length > 0; })"
             "  .map(function (s) { return s.id; }).concat([location.hash]);")
    browser.open(page, "#step-3")
    Select(browser.driver.find_element(By.ID, "beside")).select_by_index(2)
    check(browser.js(shown) == ["step-3", "run-2-step-3", "#step-3&with=2"],
          "beside run 2, the page shows %s" % browser.js(shown))
    # The next step, after the return statement: run 2's after the same one.
    following = browser.after("step-3")
    both = [following, "run-2-" + following, "#%s&with=2" % following]
    browser.key(Keys.ARROW_RIGHT)
    check(browser.js(shown) == both, "beside run 2, the right arrow shows %s" % browser.js(shown))
    browser.driver.refresh()
    check(browser.js(shown) == both, "beside run 2, a reload shows %s" % browser.js(shown))
    browser.run_axe("two runs side by side")
    Select(browser.driver.find_element(By.ID, "beside")).select_by_index(0)
    check(browser.js(shown) == [following, "#" + following],
          "with no run beside, the page shows %s" % browser.js(shown))


def shallow_copy(browser, page, seen):
    # The strcpy changes main's text, not p's own bytes, and says so.
    browser.open(page, "#step-2-2")
    said = browser.js("return document.querySelector('.step.current .did').textContent")
    check(said == "It changed none of p's bytes; it changed what p's pointers point at, which "
          "the steps before and after the routine show.", "after the strcpy: %r" % said)
    marked, arrows = steps_look_right(browser, page, "the shallow copy")
    check(marked > 0 and arrows >= 2, "the shallow copy: %d changed cells, %d arrows"
          % (marked, arrows))
    # Its sheets hold what the pointers point at too.
    printouts(browser, page, seen, "the shallow copy")
    sizes(browser, page, "the shallow copy", range(1, len(render_html.STEPS)))


def by_reference(browser, page, seen):
    steps_look_right(browser, page, "by reference")
    predict_first(browser, page, seen, "by reference")
    printouts(browser, page, seen, "by reference")
    sizes(browser, page, "by reference", range(1, len(render_html.STEPS)))


def every_kind(browser, page, _):
    steps_look_right(browser, page, "every kind of part")
    # A record of every kind of part is larger than a lesson's: three of it
    # need not fit one screen.
    sizes(browser, page, "every kind of part", range(1, len(render_html.STEPS)), False)


# Each page: its recordings, the status show-copies gives it, and its checks.
PAGES = {"program": (["x86-64"], 0, the_program),
         "program_sizes": (["x86-64"], 0, the_program_seen), "six": (PROGRAMS, 0, six_runs),
         "shallow": (["shallow_copy"], 1, shallow_copy),
         "reference": (["by_reference"], 1, by_reference),
         "every_kind": (["odd_record"], 0, every_kind)}


def main(argv):
    chromium = shutil.which("chromium")
    chromedriver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if chromium is None:
        skip("chromium is not installed (apt-get install chromium)")
    if not os.access(chromedriver, os.X_OK):
        skip("chromedriver is not installed (apt-get install chromium-driver)")
    made = argv[2:] if argv[1:2] == ["--page"] else None
    wanted = argv[1:] or list(PAGES)
    if not argv or (not made and any(name not in PAGES for name in wanted)):
        print("usage: page_in_chromium.py AXE_DIR [%s...] | AXE_DIR --page FILE... (AXE_DIR: "
              "where npm ci installed the packages of tests/show_copies/page/package.json)"
              % "|".join(PAGES), file=sys.stderr)
        return 2
    axe = axe_or_skip(argv[0])
    work = tempfile.mkdtemp(prefix="show-copies-page-")
    browser = None
    try:
        if made:
            browser = Browser(chromium, chromedriver, work, axe)
            for page in made:
                made_page(browser, os.path.abspath(page))
            told = "chromium showed %s: steps, keys and address, the run switch, no script, " \
                "axe, colours" % ", ".join(made)
        else:
            pages = {}
            for name in wanted:
                recordings, status, _ = PAGES[name]
                pages[name] = write_page(work, name, [path(r) for r in recordings], status)
            if failures:
                return 1
            browser = Browser(chromium, chromedriver, work, axe)
            for name in wanted:
                page, seens = pages[name]
                PAGES[name][2](browser, page, seens if name == "six" else seens[0])
            told = "chromium showed the pages (%s): steps, keys and address, sizes and zoom, " \
                "predict first, the run switch, printouts, no script, axe, colours" % (
                    ", ".join(wanted))
    finally:
        if browser is not None:
            browser.quit()
        shutil.rmtree(work, ignore_errors=True)
    if not failures:
        print(told)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
