"""The lesson page in headless Chromium through WebDriver, loaded from file://.

Pages of recorded runs (the program's own, the six targets on one page, the
shallow copy, the copy by reference, a record of every kind of part), written by
show-copies --html, are checked for: no console error and no request but
the page's own; Back, Next and the arrow keys, the step kept in the address
and over a reload; predict first hiding each answer until it is given and
scoring right, wrong and mixed answers as the terminal's quiz does; the run
switch showing each target's bytes; the printed worksheet (Chromium's own
PDF) at most two pages and without an answer, the printed answers with
them; every moment shown with script off; axe-core finding no violation;
screenshots at 1280x720 whose changed cells have the mark colour and whose
step is not cut off; the six-run page's size and its first step's time.

Usage: page_in_chromium.py AXE_DIR, the folder where npm ci installed
package.json beside this file (the build does that). Exits 77 (skipped),
saying why, when chromium, chromedriver, selenium or axe-core is missing.
page_in_chromium.py AXE_DIR --page FILE... checks pages made elsewhere (the
release's) instead: no console error or request, the keys and steps, each
step's fit, colours and axe, the run switch, and every moment without script."""

import base64
import io
import json
import os
import pathlib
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

    def metrics(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False})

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

    def step(self):
        """(run, step) shown: the one step displayed, and the address."""
        shown = [s for s in self.driver.find_elements(By.CSS_SELECTOR, "section.step")
                 if s.is_displayed()]
        if len(shown) != 1:
            return None, len(shown)
        return self.js("return location.hash"), shown[0].get_attribute("id")

    def click(self, selector):
        self.driver.find_element(By.CSS_SELECTOR, selector).click()

    def key(self, key):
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
        size = {"A4": {"paperWidth": 8.27, "paperHeight": 11.69},
                "Letter": {"paperWidth": 8.5, "paperHeight": 11}}[paper]
        done = self.driver.execute_cdp_cmd("Page.printToPDF", dict(size, printBackground=True))
        return pdf_text.read(base64.b64decode(done["data"]))

    def quit(self):
        self.driver.quit()


# ---- what is checked ------------------------------------------------------

def fits(browser, what):
    """The step shown is within the 1280x720 viewport, and the page does not scroll."""
    found = browser.js(
        "var s = document.querySelector('.run.current .step.current');"
        "var r = s.getBoundingClientRect(); var d = document.documentElement;"
        "return [r.bottom, r.right, d.scrollHeight, d.scrollWidth, innerWidth, innerHeight];")
    bottom, right, tall, wide, width, height = found
    check((width, height) == (WIDTH, HEIGHT), "%s: the viewport is %dx%d" % (what, width, height))
    check(bottom <= height and right <= width and tall <= height and wide <= width,
          "%s: the step ends at %d,%d; the page is %dx%d in a %dx%d viewport"
          % (what, right, bottom, wide, tall, width, height))


def colours(browser, what):
    """Changed cells in the mark colour with a byte in ink, plain ones white;
    every arrow's start drawn."""
    image = browser.screenshot()
    boxes = browser.js(
        "function rects(q) { return Array.prototype.map.call("
        "  document.querySelectorAll('.run.current .step.current ' + q), function (e) {"
        "  var r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; }); }"
        "return [rects('.cell.changed'), rects('.field:not(.kind-padding) .cell:not(.changed)'),"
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
    check(browser.step() == ("#step-4", "step-4"), "%s: two right arrows show %s"
          % (what, browser.step()))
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


def steps_look_right(browser, page, what):
    """Every step fits the viewport; the cells are coloured as marked; axe finds nothing."""
    marked = arrows = 0
    for number in range(1, len(render_html.STEPS) + 1):
        browser.open(page, "#step-%d" % number)
        fits(browser, "%s step %d" % (what, number))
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
    """The keyboard reaches a field: its focus shows, and it says what its bytes mean."""
    browser.open(page, "#step-1")
    for _ in range(60):
        browser.key(Keys.TAB)
        if browser.js("return document.activeElement.matches('.field')"):
            break
    found = browser.js(
        "var e = document.activeElement; var s = getComputedStyle(e);"
        "var x = e.querySelector('.explain'); var r = x.getBoundingClientRect();"
        "return [e.matches('.field'), s.outlineStyle, parseFloat(s.outlineWidth), r.height,"
        "  x.innerText];")
    check(found[0] and found[1] != "none" and found[2] >= 2,
          "the focused field shows no focus: %s" % found[:3])
    check(found[3] > 20 and "the lowest byte comes first on this machine, so 14 00 00 00 is 20"
          in found[4], "the focused field does not say what its bytes mean: %s" % found[3:])
    browser.run_axe("a field's words, shown on focus")
    browser.key(Keys.ARROW_RIGHT)
    check(browser.step() == ("#step-2", "step-2"), "the right arrow on a field shows %s"
          % (browser.step(),))


def terminal_quiz(seen, answers):
    """What --predict says of the answers: [(told, why)] and its score."""
    said = io.StringIO()
    typed = io.StringIO("".join("%s\n" % ("y" if a else "n") for a in answers))
    predict(seen, 10 ** 5, False, typed, said)
    lines = said.getvalue().splitlines()
    told = [(line, lines[at + 1].strip()) for at, line in enumerate(lines)
            if " You said " in line]
    score = [line for line in lines if line.startswith("Score: ")]
    return told, score[-1]


def predict_first(browser, page, seen, what):
    facts = seen.judgement.facts
    # What each step's questions must not show before they are answered.
    later = [v.claim for v in seen.judgement.verdicts] + seen.judgement.notes
    secrets = {2: [f.why for f in facts] + later +
               ["0x%x" % seen.run.parameter("returning", 0).address],
               4: [f.why for f in facts if f.moment == "after"] + later}
    cases = {"right": [f.answer for f in facts], "wrong": [not f.answer for f in facts],
             "mixed": [f.answer == (at % 2 == 0) for at, f in enumerate(facts)]}
    for case, answers in cases.items():
        browser.open(page)
        browser.click("#predict")
        check(browser.step() == ("#step-1", "step-1"), "%s %s: predict first opens at %s"
              % (what, case, browser.step()))
        told = []
        given = iter(answers)
        for number in (2, 4):
            while browser.step()[1] != "step-%d" % (number - 1):
                browser.click("#next")
            browser.click("#next")
            check(browser.step() == ("#step-%d" % number, "step-%d" % number),
                  "%s %s: Next shows %s, not the questions of step %d"
                  % (what, case, browser.step(), number))
            shown = browser.visible()
            for secret in secrets[number]:
                check(secret not in shown, "%s %s: step %d shows %r before it is answered"
                      % (what, case, number, secret))
            if case == "right":
                browser.run_axe("%s: the questions of step %d" % (what, number))
            browser.key(Keys.ARROW_RIGHT)
            browser.js("location.hash = '#step-6'")
            check(browser.step()[1] == "step-%d" % number,
                  "%s %s: the answers of step %d can be skipped" % (what, case, number))
            asked = browser.driver.find_elements(By.CSS_SELECTOR, ".step.current .quiz fieldset")
            for fieldset in asked:
                value = "yes" if next(given) else "no"
                fieldset.find_element(By.CSS_SELECTOR, "input[value='%s']" % value).click()
            browser.click(".step.current .quiz button.check")
            lines = browser.driver.find_elements(By.CSS_SELECTOR, ".step.current .quiz p")
            texts = [" ".join(p.text.split()) for p in lines]
            told.extend(zip(texts[0::2], texts[1::2]))
        while browser.step()[1] != "step-6":
            browser.click("#next")
        score = browser.driver.find_element(By.CSS_SELECTOR, ".step.current .score").text
        wanted, wanted_score = terminal_quiz(seen, answers)
        check(told == wanted, "%s %s: the page says %s; the terminal %s"
              % (what, case, told, wanted))
        check(score == wanted_score, "%s %s: the page scores %r, the terminal %r"
              % (what, case, score, wanted_score))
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
        browser.click("#back")
        browser.click("#back")
        head = browser.js("return document.querySelector('.run.current h2').innerText")
        first = browser.js("return document.querySelector('.run.current .step.current "
                           ".field .cells').innerText")
        no = "00 00 00 14" if endian == "big" else "14 00 00 00"
        check(title in head and first == no, "the run %s shows %r under %r" % (title, first,
                                                                               head))
    browser.run_axe("six runs")
    browser.audit("six runs")


def printouts(browser, page, seen):
    facts = seen.judgement.facts
    secrets = [f.why for f in facts] + [v.claim for v in seen.judgement.verdicts] + \
        ["0x%x" % r.address for m in seen.run.moments.values() for r in m.records]
    browser.open(page, "#step-3")
    for paper in ("A4", "Letter"):
        for answers in (False, True):
            pages = browser.print_pdf(answers, paper)
            said = squeezed("".join(pages))
            kind = "answers" if answers else "worksheet"
            check(1 <= len(pages) <= 2, "the %s on %s is %d pages" % (kind, paper, len(pages)))
            check(squeezed("int main()") in said and all(squeezed(f.ask) in said for f in facts),
                  "the %s on %s lacks the source or a question" % (kind, paper))
            for secret in secrets:
                check((squeezed(secret) in said) == answers,
                      "the %s on %s %s %r" % (kind, paper, "lacks" if answers else "holds",
                                              secret))
    browser.audit("printing")


def without_script(browser, page, what):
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
    without_script(browser, page, what)


def main(argv):
    chromium = shutil.which("chromium")
    chromedriver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if chromium is None:
        skip("chromium is not installed (apt-get install chromium)")
    if not os.access(chromedriver, os.X_OK):
        skip("chromedriver is not installed (apt-get install chromium-driver)")
    made = argv[2:] if argv[1:2] == ["--page"] else None
    if len(argv) != 1 and not made:
        print("usage: page_in_chromium.py AXE_DIR [--page FILE...] (AXE_DIR: where npm ci "
              "installed the packages of tests/show_copies/page/package.json)", file=sys.stderr)
        return 2
    axe = axe_or_skip(argv[0])
    work = tempfile.mkdtemp(prefix="show-copies-page-")
    started = []

    def browser():
        started.append(Browser(chromium, chromedriver, work, axe))
        return started[-1]

    try:
        if made:
            told = made_pages(browser(), made)
        else:
            told = recorded_pages(browser, work)
    finally:
        for one in started:
            one.quit()
        shutil.rmtree(work, ignore_errors=True)
    if not failures:
        print(told)
    return 1 if failures else 0


def made_pages(browser, pages):
    for page in pages:
        made_page(browser, os.path.abspath(page))
    return "chromium showed %s: steps, keys and address, the run switch, no script, axe, " \
        "colours and fit" % ", ".join(pages)


def recorded_pages(start, work):
    """The pages of the recordings, written and shown; start() opens the browser."""
    program, (seen,) = write_page(work, "program", [path("x86-64")], 0)
    six, seens = write_page(work, "six", [path(name) for name in PROGRAMS], 0)
    shallow, (shallow_seen,) = write_page(work, "shallow", [path("shallow_copy")], 1)
    reference, (reference_seen,) = write_page(work, "reference", [path("by_reference")], 1)
    every, _ = write_page(work, "every_kind", [path("odd_record")], 0)
    if failures:
        return None
    size = os.path.getsize(six)
    check(size < MOST_BYTES, "the six-run page is %d bytes" % size)
    browser = start()
    navigation(browser, program, "the program")
    source_marks(browser, program, seen)
    focus(browser, program)
    marked = {}
    for what, page in (("the program", program), ("the shallow copy", shallow),
                       ("by reference", reference), ("every kind of part", every)):
        marked[what] = steps_look_right(browser, page, what)
    check(marked["the program"][0] > 0 and marked["the shallow copy"][1] >= 2,
          "changed cells and arrows: %s" % marked)
    for what, page, one in (("the program", program, seen),
                            ("by reference", reference, reference_seen)):
        predict_first(browser, page, one, what)
    runs_switch(browser, six, [(seen.arch.title, seen.run.endian) for seen in seens])
    printouts(browser, program, seen)
    for what, page in (("the program", program), ("six runs", six)):
        without_script(browser, page, what)
    shown, waited = first_step(browser, six)
    browser.audit("six runs, timed")
    print("the six-run page: %.1f KB; its first step shown %.0f ms after the navigation "
          "began (the load took %.0f ms, about:blank first, as WebDriver waited)"
          % (size / 1024, shown or -1, waited))
    return "chromium showed the pages: steps, keys and address, predict first, the run " \
        "switch, printouts, no script, axe, colours and fit"


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
