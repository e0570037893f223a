"use strict";
(function () {
  var DATA = /*DATA*/null;
  var root = document.documentElement;
  var runs = Array.prototype.slice.call(document.querySelectorAll("section.run"));
  if (!DATA || !runs.length) { return; }
  root.classList.add("js");
  var controls = document.querySelector(".controls");
  var switcher = document.getElementById("run-switch");
  var beside = document.getElementById("beside");
  var back = document.getElementById("back");
  var next = document.getElementById("next");
  var where = document.getElementById("where");
  var predict = document.getElementById("predict");
  var beginner = document.getElementById("beginner");
  var details = document.getElementById("frames");
  var SVG = "http://www.w3.org/2000/svg";
  // The text sizes that A- and A+ step through, in CSS px at the root.
  var SIZES = [14, 16, 18, 20, 22, 24, 28, 32, 36, 40];
  // beside: a second run shown at the same step, to compare; null for none.
  var state = { run: 0, step: 1, size: null, beside: null };
  var answers = runs.map(function () { return {}; });
  var checked = runs.map(function () { return {}; });
  controls.hidden = false;

  function prefix(run) { return run ? "run-" + (run + 1) + "-" : ""; }
  // The steps after each of the routine's statements, drawn from the step of
  // the moment before them: its picture, with the parameter's bytes as the
  // statement left them, those it changed outlined. Their ids are
  // step-N-M, the M-th after step N.
  runs.forEach(function (_section, run) {
    var made = {};
    var last = {};
    var key = "r" + (run + 1);
    DATA.runs[run].statements.forEach(function (one) {
      var base = document.getElementById(prefix(run) + "step-" + one[0]);
      if (!base) { return; }
      var number = made[one[0]] = (made[one[0]] || 0) + 1;
      var step = base.cloneNode(true);
      var was = key + "-s" + one[0] + "-";
      var now = key + "-s" + one[0] + "x" + number + "-";
      step.querySelectorAll(".registers, .travel, .boxes, svg.arrows, .note").forEach(
        function (gone) { gone.remove(); });
      step.querySelectorAll("[id], [aria-describedby], [data-box], [data-to], a[href]")
        .forEach(function (e) {
          ["id", "aria-describedby", "data-box", "data-to", "href"].forEach(function (name) {
            var value = e.getAttribute(name);
            if (value && value.indexOf(was) >= 0) { e.setAttribute(name, value.split(was).join(now)); }
          });
        });
      step.id = prefix(run) + "step-" + one[0] + "-" + number;
      step.setAttribute("data-label", one[0] + "." + number);
      step.querySelector("h3").textContent = "Step " + one[0] + "." + number + ": In " +
        DATA.runs[run].routine + ", after line " + one[1] + ": " + one[2];
      var at = step.querySelector(".at");
      at.textContent = one[3] === null ? "" : "Stopped at line " + one[3] + " of " +
        DATA.runs[run].routine + ".";
      if (one[3] === null) { step.removeAttribute("data-line"); }
      else { step.setAttribute("data-line", key + "-c1-" + one[3]); }
      var record = step.querySelector("figure.record[id]");
      var byte = 0;
      var changed = 0;
      record.querySelectorAll(".field").forEach(function (field, part) {
        field.querySelectorAll(".cells > i").forEach(function (cell) {
          var flag = Number(one[5].charAt(byte));
          cell.textContent = one[4].substr(byte * 2, 2);
          cell.className = [flag & 1 ? "changed" : "", flag & 2 ? "now" : ""].join(" ").trim();
          if (flag & 2) { changed++; }
          byte++;
        });
        var value = field.querySelector(".value");
        if (one[6][part] && !value) {
          value = element("span", "value");
          field.querySelector(".cells").after(value);
        }
        if (value) { value.textContent = one[6][part]; }
        var explain = field.querySelector(".explain");
        if (explain) { explain.remove(); }
        field.removeAttribute("aria-describedby");
      });
      var name = record.querySelector(".variable").textContent;
      var did = element("p", "did", "It changed " + (changed ? changed + " of " + name +
        "'s bytes, outlined" : "none of " + name + "'s bytes") + (one[7] ? "; it changed " +
        "what " + name + "'s pointers point at, which the steps before and after the " +
        "routine show" : "") + ".");
      at.after(did);
      (last[one[0]] || base).after(step);
      last[one[0]] = step;
    });
  });
  function steps(run) { return runs[run].querySelectorAll("section.step"); }
  function count(run) { return steps(run).length; }
  function position(run, id) {
    return Array.prototype.indexOf.call(steps(run), document.getElementById(id)) + 1;
  }
  // A question asked before step N of the six is asked right after step
  // N-1: before any step after a statement that would show its answer.
  function asked(run, step) {
    return DATA.runs[run].facts.map(function (fact, at) { return { fact: fact, at: at }; })
      .filter(function (one) {
        return (one.fact.step === 1 ? 1 : position(run, prefix(run) + "step-" +
          (one.fact.step - 1)) + 1) === step;
      });
  }
  function waiting(run, step) {
    return predict.checked && asked(run, step).length > 0 && !checked[run][step];
  }
  // In predict mode no step is shown past one whose questions are unanswered.
  function gate(run, step) {
    for (var at = 1; at < step; at++) { if (waiting(run, at)) { return at; } }
    return step;
  }
  function hashFor(run, step) {
    return "#" + steps(run)[step - 1].id +
      (state.size ? "&text=" + state.size : "") + (beginner.checked ? "&beginner" : "") +
      (details.checked ? "&frames" : "") +
      (state.beside !== null ? "&with=" + (state.beside + 1) : "");
  }
  // The address: #step-N or #run-R-step-N, then &text=PX, &beginner,
  // &frames (what lies between the records) and &with=R (the run beside it).
  function fromHash() {
    var parts = location.hash.split("&");
    var found = null;
    var step = /^#(?:run-(\d+)-)?step-(\d+)(-\d+)?$/.exec(parts[0]);
    var run = /^#run-(\d+)$/.exec(parts[0]);
    if (step) {
      found = { run: step[1] ? Number(step[1]) - 1 : 0, step: Number(step[2]) };
      if (found.run < runs.length) {
        found.step = position(found.run, parts[0].slice(1)) ||
          position(found.run, prefix(found.run) + "step-" + step[2]) || 1;
      }
    }
    else if (run) { found = { run: Number(run[1]) - 1, step: 1 }; }
    var size = null;
    var easy = false;
    var framed = false;
    var other = null;
    parts.slice(1).forEach(function (part) {
      var px = /^text=(\d+)$/.exec(part);
      if (px && SIZES.indexOf(Number(px[1])) >= 0) { size = Number(px[1]); }
      if (part === "beginner") { easy = true; }
      if (part === "frames") { framed = true; }
      var paired = /^with=(\d+)$/.exec(part);
      if (paired && beside && Number(paired[1]) >= 1 && Number(paired[1]) <= runs.length) {
        other = Number(paired[1]) - 1;
      }
    });
    if (found || parts.length > 1) {
      state.size = size;
      beginner.checked = easy;
      details.checked = framed;
      state.beside = other;
    }
    return found;
  }
  function element(tag, className, text) {
    var made = document.createElement(tag);
    if (className) { made.className = className; }
    if (text !== undefined) { made.textContent = text; }
    return made;
  }

  // A question's answer as said back: yes or no, or the words typed.
  function said(fact, answer) {
    if (fact.kind === "open") { return "\u201c" + answer + "\u201d"; }
    return answer ? "yes" : "no";
  }
  function squeezed(words) { return String(words).trim().split(/\s+/).join(" "); }
  function right(fact, answer) {
    if (answer === undefined) { return false; }
    if (fact.kind !== "open") { return answer === fact.answer; }
    return squeezed(answer) === squeezed(fact.answer);
  }
  // Questions are numbered through the whole run.
  function numbered(at) { return (at + 1) + ". "; }

  function ask(run, one) {
    var set = element("fieldset");
    set.appendChild(element("legend", "", numbered(one.at) + one.fact.ask));
    if (one.fact.kind === "open") {
      var label = element("label", "", "Your answer: ");
      var input = element("input");
      input.type = "text";
      input.name = "q-" + run + "-" + one.at;
      input.autocomplete = "off";
      if (answers[run][one.at] !== undefined) { input.value = answers[run][one.at]; }
      input.addEventListener("input", function () {
        answers[run][one.at] = input.value.trim() ? input.value : undefined;
      });
      label.appendChild(input);
      set.appendChild(label);
      return set;
    }
    [true, false].forEach(function (value) {
      var choice = element("label");
      var radio = element("input");
      radio.type = "radio";
      radio.name = "q-" + run + "-" + one.at;
      radio.value = said(one.fact, value);
      radio.checked = answers[run][one.at] === value;
      radio.addEventListener("change", function () { answers[run][one.at] = value; });
      choice.appendChild(radio);
      choice.appendChild(document.createTextNode(" " + said(one.fact, value) + " "));
      set.appendChild(choice);
    });
    return set;
  }

  function quiz(run, step, section) {
    var old = section.querySelector(".quiz");
    if (old) { old.remove(); }
    var these = asked(run, step);
    if (!predict.checked || !these.length) { return; }
    var box = element("div", "quiz");
    section.querySelector("h3").after(box);
    if (!checked[run][step]) {
      box.appendChild(element("p", "", "Before this step is shown, say what it will show."));
      these.forEach(function (one) { box.appendChild(ask(run, one)); });
      var say = element("p", "missing");
      say.setAttribute("role", "status");
      var show = element("button", "check", "Show the step");
      show.type = "button";
      show.addEventListener("click", function () {
        var left = these.filter(function (one) { return answers[run][one.at] === undefined; });
        if (left.length) { say.textContent = "Answer every question first."; return; }
        checked[run][step] = true;
        go(run, step);
        rest(section);
      });
      box.appendChild(show);
      box.appendChild(say);
      return;
    }
    these.forEach(function (one) {
      var answer = answers[run][one.at];
      var good = right(one.fact, answer);
      var line = element("p", "told " + (one.fact.kind || "yes-no"));
      line.appendChild(element("span", "number", numbered(one.at)));
      line.appendChild(document.createTextNode(one.fact.ask + " You said " +
        said(one.fact, answer) + ": "));
      line.appendChild(element("span", good ? "right" : "wrong", good ? "right" : "wrong"));
      line.appendChild(document.createTextNode(
        (good ? "" : ", the answer is " + said(one.fact, one.fact.answer)) + "."));
      box.appendChild(line);
      box.appendChild(element("p", "why", one.fact.why + "."));
    });
  }

  function score(run, section) {
    var old = section.querySelector(".score");
    if (old) { old.remove(); }
    var facts = DATA.runs[run].facts;
    if (!predict.checked || !facts.length) { return; }
    var good = facts.filter(function (fact, at) { return right(fact, answers[run][at]); });
    var line = element("p", "score", "Score: " + good.length + " of " + facts.length);
    section.querySelector(".step-body").prepend(line);
  }

  // The focus where the keys reach the page: the step's heading.
  function rest(section) {
    var heading = section.querySelector("h3");
    heading.tabIndex = -1;
    heading.focus({ preventScroll: true });
  }

  function marked(run, name) {
    runs[run].querySelectorAll(".line." + name).forEach(function (line) {
      line.classList.remove(name);
      line.removeAttribute("aria-current");
    });
  }
  function inSight(line) {
    var code = line.closest(".code");
    var top = line.offsetTop - code.clientHeight / 2;
    code.scrollTop = Math.max(0, top);
  }
  // The step's line, marked in the run's source and scrolled into sight;
  // inside the routine, main's line of the call too.
  function mark(run, section) {
    marked(run, "here");
    marked(run, "calling");
    var calling = document.getElementById(section.getAttribute("data-calling") || "");
    if (calling) {
      calling.classList.add("calling");
      inSight(calling);
    }
    var here = document.getElementById(section.getAttribute("data-line") || "");
    if (!here) { return; }
    here.classList.add("here");
    here.setAttribute("aria-current", "location");
    inSight(here);
  }

  function sized() {
    root.style.fontSize = state.size ? state.size + "px" : "";
  }
  function resize(by) {
    var now = state.size || parseFloat(getComputedStyle(root).fontSize);
    var at = 0;
    while (at < SIZES.length - 1 && SIZES[at] < now) { at++; }
    if (SIZES[at] > now && by > 0) { at--; }
    state.size = SIZES[Math.min(Math.max(0, at + by), SIZES.length - 1)];
    go(state.run, state.step);
  }

  function arrows(section) {
    section.querySelectorAll(".moment-body").forEach(function (body) {
      var old = body.querySelector("svg.arrows");
      if (old) { old.remove(); }
      var from = body.querySelectorAll("[data-box], [data-to]");
      if (!from.length || !body.offsetWidth) { return; }
      var svg = document.createElementNS(SVG, "svg");
      svg.setAttribute("class", "arrows");
      svg.setAttribute("aria-hidden", "true");
      svg.setAttribute("width", String(body.offsetWidth));
      svg.setAttribute("height", String(body.offsetHeight));
      body.appendChild(svg);
      var frame = body.getBoundingClientRect();
      var scale = frame.width / body.offsetWidth || 1;
      from.forEach(function (field) {
        var box = document.getElementById(field.getAttribute("data-box") ||
          field.getAttribute("data-to"));
        var cells = field.querySelector(".cells");
        if (!box || !cells) { return; }
        var start = cells.getBoundingClientRect();
        var end = box.getBoundingClientRect();
        if (field.hasAttribute("data-to")) {
          // A register and the record's word that holds its bytes: into the
          // record as the copy arrives, out of it as the result goes back.
          // From the register's first byte to the record's byte it lands on.
          var word = box.querySelectorAll(".cells > i")[Number(field.getAttribute("data-at"))];
          var first = cells.querySelector("i");
          if (word) { end = word.getBoundingClientRect(); }
          if (word && first) { start = first.getBoundingClientRect(); }
          if (field.getAttribute("data-flow") === "out") {
            var swap = start;
            start = end;
            end = swap;
          }
        }
        var x1, y1, x2, y2, d, head, drop;
        if (end.left >= start.right) {
          // The box is beside the pointer: from the cells' right edge to its side.
          x1 = (start.right - frame.left) / scale + 2;
          y1 = (start.top + start.height / 2 - frame.top) / scale;
          x2 = (end.left - frame.left) / scale - 3;
          y2 = (end.top - frame.top) / scale + Math.min(16, end.height / 2);
          var bend = Math.max(24, (x2 - x1) / 2);
          d = "M " + x1 + " " + y1 + " C " + (x1 + bend) + " " + y1 + ", " + (x2 - bend) + " " +
            y2 + ", " + x2 + " " + y2;
          head = "M " + (x2 + 2) + " " + y2 + " l -9 -5 l 0 10 z";
        } else if (end.bottom <= start.top) {
          // The box is above: from the cells' top up to its bottom.
          x1 = (start.left + start.width / 2 - frame.left) / scale;
          y1 = (start.top - frame.top) / scale - 2;
          x2 = (end.left + end.width / 2 - frame.left) / scale;
          y2 = (end.bottom - frame.top) / scale + 3;
          drop = Math.max(12, (y1 - y2) / 2);
          d = "M " + x1 + " " + y1 + " C " + x1 + " " + (y1 - drop) + ", " + x2 + " " +
            (y2 + drop) + ", " + x2 + " " + y2;
          head = "M " + x2 + " " + (y2 - 2) + " l -5 9 l 10 0 z";
        } else {
          // The box is below: from the cells' bottom down to its top.
          x1 = (start.left + start.width / 2 - frame.left) / scale;
          y1 = (start.bottom - frame.top) / scale + 2;
          x2 = Math.min(Math.max(x1, (end.left - frame.left) / scale + 24),
            (end.right - frame.left) / scale - 24);
          if (end.width < 48) { x2 = (end.left + end.width / 2 - frame.left) / scale; }
          y2 = (end.top - frame.top) / scale - 3;
          drop = Math.max(12, (y2 - y1) / 2);
          d = "M " + x1 + " " + y1 + " C " + x1 + " " + (y1 + drop) + ", " + x2 + " " +
            (y2 - drop) + ", " + x2 + " " + y2;
          head = "M " + x2 + " " + (y2 + 2) + " l -5 -9 l 10 0 z";
        }
        var path = document.createElementNS(SVG, "path");
        path.setAttribute("d", d);
        path.setAttribute("class", "arrow-line");
        path.setAttribute("fill", "none");
        path.setAttribute("stroke", "#0550ae");
        path.setAttribute("stroke-width", "2");
        svg.appendChild(path);
        var tip = document.createElementNS(SVG, "path");
        tip.setAttribute("d", head);
        tip.setAttribute("class", "arrow-head");
        tip.setAttribute("fill", "#0550ae");
        svg.appendChild(tip);
        var dot = document.createElementNS(SVG, "circle");
        dot.setAttribute("cx", String(x1));
        dot.setAttribute("cy", String(y1));
        dot.setAttribute("r", "3");
        dot.setAttribute("fill", "#0550ae");
        svg.appendChild(dot);
      });
    });
  }

  function go(run, step) {
    run = Math.min(Math.max(0, run), runs.length - 1);
    step = gate(run, Math.min(Math.max(1, step), count(run)));
    state.run = run;
    state.step = step;
    sized();
    root.classList.toggle("beginner", beginner.checked);
    root.classList.toggle("frames", details.checked);
    var other = state.beside === run ? null : state.beside;
    root.classList.toggle("comparing", other !== null);
    runs.forEach(function (one, at) {
      one.classList.toggle("current", at === run);
      one.classList.toggle("beside", at === other);
    });
    var all = steps(run);
    var section = all[step - 1];
    Array.prototype.forEach.call(all, function (one) {
      one.classList.toggle("current", one === section);
    });
    var mate = null;
    if (other !== null) {
      // The other run at the same moment: the same step of its six, or after
      // the same statement where it has one.
      var name = section.id.replace(/^run-\d+-/, "");
      mate = document.getElementById(prefix(other) + name) ||
        document.getElementById(prefix(other) + name.replace(/-\d+$/, ""));
      Array.prototype.forEach.call(steps(other), function (one) {
        one.classList.toggle("current", one === mate);
      });
    }
    if (switcher) { switcher.value = String(run); }
    if (beside) { beside.value = other === null ? "" : String(other); }
    section.classList.toggle("asking", waiting(run, step));
    quiz(run, step, section);
    if (step === count(run)) { score(run, section); }
    where.textContent = "Step " + (section.getAttribute("data-label") ||
      section.getAttribute("data-step")) + " of " + DATA.runs[run].steps;
    back.disabled = step === 1;
    next.disabled = step === count(run) || waiting(run, step);
    var hash = hashFor(run, step);
    if (location.hash !== hash) { history.replaceState(null, "", hash); }
    // The page keeps its scroll, so that a zoomed page stays where it was
    // read; only a step whose heading went out of sight above comes back.
    var top = section.getBoundingClientRect().top;
    if (top < 0) { window.scrollBy(0, top); }
    mark(run, section);
    arrows(section);
    if (mate) { arrows(mate); }
  }
  function current() { return steps(state.run)[state.step - 1]; }

  back.addEventListener("click", function () { go(state.run, state.step - 1); });
  next.addEventListener("click", function () { go(state.run, state.step + 1); });
  if (switcher) {
    switcher.addEventListener("change", function () {
      go(Number(switcher.value), state.step);
      rest(current());
    });
  }
  // After a control has done its work, the focus goes back to the step, so
  // that every key steps again (Space would work the control once more).
  if (beside) {
    beside.addEventListener("change", function () {
      state.beside = beside.value === "" ? null : Number(beside.value);
      go(state.run, state.step);
      rest(current());
    });
  }
  predict.addEventListener("change", function () {
    answers[state.run] = {};
    checked[state.run] = {};
    go(state.run, predict.checked ? 1 : state.step);
    rest(current());
  });
  [beginner, details].forEach(function (box) {
    box.addEventListener("change", function () {
      go(state.run, state.step);
      rest(current());
    });
  });
  document.getElementById("smaller").addEventListener("click", function () {
    resize(-1);
    rest(current());
  });
  document.getElementById("larger").addEventListener("click", function () {
    resize(1);
    rest(current());
  });
  // The keys a presenter's clicker sends, and the keyboard's own; a control
  // keeps the keys it uses itself (a text box all, radio buttons and the
  // run switch their arrows, a button and a checkbox Space).
  // Up and Down are left to scroll a zoomed page.
  var KEYS = { ArrowRight: 1, PageDown: 1, " ": 1, ArrowLeft: -1, PageUp: -1, Home: "first",
    End: "last" };
  document.addEventListener("keydown", function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) { return; }
    var key = event.key === "Spacebar" ? " " : event.key;
    var move = KEYS[key];
    if (move === undefined) { return; }
    if (event.shiftKey) {
      if (key !== " ") { return; }
      move = -1;
    }
    var target = event.target;
    var inside = target.closest ? target : document.body;
    if (inside.closest("textarea, [contenteditable], input[type=text], input:not([type])")) {
      return;
    }
    if (inside.closest("select, input[type=radio]") && /^Arrow/.test(key)) { return; }
    if (inside.closest("button, input[type=checkbox], summary, a") && key === " " &&
        !event.shiftKey) {
      return;
    }
    if (move === "first") { go(state.run, 1); }
    else if (move === "last") { go(state.run, count(state.run)); }
    else { go(state.run, state.step + move); }
    event.preventDefault();
  });
  // A link to a source line or to what a pointer points at moves the focus
  // there; the address keeps the step.
  document.addEventListener("click", function (event) {
    var link = event.target.closest ? event.target.closest("a[href^='#']") : null;
    var target = link ? document.getElementById(link.getAttribute("href").slice(1)) : null;
    if (!target || !target.closest(".run.current")) { return; }
    event.preventDefault();
    var code = target.closest(".code");
    if (code) {
      inSight(target);
      code.focus();
    } else {
      target.tabIndex = -1;
      target.focus();
    }
  });
  window.addEventListener("hashchange", function () {
    var wanted = fromHash();
    if (wanted) {
      go(wanted.run, wanted.step);
      window.setTimeout(function () { window.scrollTo(0, 0); }, 0);
    }
  });
  window.addEventListener("resize", function () { arrows(current()); });
  function print(answered) {
    root.classList.toggle("print-answers", answered);
    window.print();
  }
  document.getElementById("print-worksheet").addEventListener("click", function () {
    print(false);
  });
  document.getElementById("print-answers").addEventListener("click", function () {
    print(true);
  });
  window.addEventListener("afterprint", function () { root.classList.remove("print-answers"); });
  var wanted = fromHash() || { run: 0, step: 1 };
  go(wanted.run, wanted.step);
  // The address names a step, not a place to scroll to.
  window.scrollTo(0, 0);
  window.addEventListener("load", function () {
    window.setTimeout(function () { window.scrollTo(0, 0); }, 0);
  });
  performance.mark("first-step");
})();
