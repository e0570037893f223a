"use strict";
(function () {
  var DATA = /*DATA*/null;
  var root = document.documentElement;
  var runs = Array.prototype.slice.call(document.querySelectorAll("section.run"));
  if (!DATA || !runs.length) { return; }
  root.classList.add("js");
  var controls = document.querySelector(".controls");
  var switcher = document.getElementById("run-switch");
  var back = document.getElementById("back");
  var next = document.getElementById("next");
  var where = document.getElementById("where");
  var predict = document.getElementById("predict");
  var SVG = "http://www.w3.org/2000/svg";
  var state = { run: 0, step: 1 };
  var answers = runs.map(function () { return {}; });
  var checked = runs.map(function () { return {}; });
  controls.hidden = false;

  function steps(run) { return runs[run].querySelectorAll("section.step"); }
  function count(run) { return DATA.runs[run].steps; }
  function asked(run, step) {
    return DATA.runs[run].facts.map(function (fact, at) { return { fact: fact, at: at }; })
      .filter(function (one) { return one.fact.step === step; });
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
    return "#" + (run ? "run-" + (run + 1) + "-" : "") + "step-" + step;
  }
  function fromHash() {
    var found = /^#(?:run-(\d+)-)?step-(\d+)$/.exec(location.hash);
    if (found) { return { run: found[1] ? Number(found[1]) - 1 : 0, step: Number(found[2]) }; }
    var run = /^#run-(\d+)$/.exec(location.hash);
    if (run) { return { run: Number(run[1]) - 1, step: 1 }; }
    return null;
  }
  function words(answer) { return answer ? "yes" : "no"; }
  function element(tag, className, text) {
    var made = document.createElement(tag);
    if (className) { made.className = className; }
    if (text !== undefined) { made.textContent = text; }
    return made;
  }

  function quiz(run, step, section) {
    var old = section.querySelector(".quiz");
    if (old) { old.remove(); }
    var these = asked(run, step);
    if (!predict.checked || !these.length) { return; }
    var box = element("div", "quiz");
    section.querySelector("h3").after(box);
    if (!checked[run][step]) {
      box.appendChild(element("p", "", "Before this moment is shown, say what it will show: " +
        "answer yes or no."));
      these.forEach(function (one) {
        var set = element("fieldset");
        set.appendChild(element("legend", "", one.fact.ask));
        [true, false].forEach(function (value) {
          var label = element("label");
          var input = element("input");
          input.type = "radio";
          input.name = "q-" + run + "-" + one.at;
          input.value = words(value);
          input.checked = answers[run][one.at] === value;
          input.addEventListener("change", function () { answers[run][one.at] = value; });
          label.appendChild(input);
          label.appendChild(document.createTextNode(" " + words(value) + " "));
          set.appendChild(label);
        });
        box.appendChild(set);
      });
      var say = element("p", "missing");
      say.setAttribute("role", "status");
      var show = element("button", "check", "Show the moment");
      show.type = "button";
      show.addEventListener("click", function () {
        var left = these.filter(function (one) { return answers[run][one.at] === undefined; });
        if (left.length) { say.textContent = "Answer every question first."; return; }
        checked[run][step] = true;
        go(run, step);
        var heading = section.querySelector("h3");
        heading.tabIndex = -1;
        heading.focus();
      });
      box.appendChild(show);
      box.appendChild(say);
      return;
    }
    these.forEach(function (one) {
      var said = answers[run][one.at];
      var right = said === one.fact.answer;
      var line = element("p", "told");
      line.appendChild(document.createTextNode(one.fact.ask + " You said " + words(said) + ": "));
      line.appendChild(element("span", right ? "right" : "wrong", right ? "right" : "wrong"));
      line.appendChild(document.createTextNode(
        (right ? "" : ", the answer is " + words(one.fact.answer)) + "."));
      box.appendChild(line);
      box.appendChild(element("p", "why", one.fact.why + "."));
    });
  }

  function score(run, section) {
    var old = section.querySelector(".score");
    if (old) { old.remove(); }
    var facts = DATA.runs[run].facts;
    if (!predict.checked || !facts.length) { return; }
    var right = facts.filter(function (fact, at) { return answers[run][at] === fact.answer; });
    var line = element("p", "score", "Score: " + right.length + " of " + facts.length);
    section.querySelector(".step-body").prepend(line);
  }

  function fit(section) {
    section.style.zoom = "";
    var top = section.getBoundingClientRect().top;
    var room = window.innerHeight - top - 8;
    var tall = section.getBoundingClientRect().height;
    var wide = Math.max(section.scrollWidth, section.getBoundingClientRect().width);
    var scale = Math.min(1, room / tall, document.documentElement.clientWidth / wide);
    if (scale < 1) { section.style.zoom = String(Math.max(0.5, scale)); }
  }

  // The step's line, marked in the run's source and scrolled into sight.
  function mark(run, section) {
    runs[run].querySelectorAll(".line.here").forEach(function (line) {
      line.classList.remove("here");
      line.removeAttribute("aria-current");
    });
    var here = document.getElementById(section.getAttribute("data-line") || "");
    if (!here) { return; }
    here.classList.add("here");
    here.setAttribute("aria-current", "location");
    var code = here.closest(".code");
    code.scrollTop = Math.max(0, here.offsetTop - code.clientHeight / 2);
  }

  function arrows(section) {
    section.querySelectorAll(".moment-body").forEach(function (body) {
      var old = body.querySelector("svg.arrows");
      if (old) { old.remove(); }
      var from = body.querySelectorAll("[data-box]");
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
        var box = document.getElementById(field.getAttribute("data-box"));
        var cells = field.querySelector(".cells");
        if (!box || !cells) { return; }
        var start = cells.getBoundingClientRect();
        var end = box.getBoundingClientRect();
        var x1, y1, x2, y2, d, head;
        if (end.left >= start.right) {
          // The box is beside the pointer: from the cells' right edge to its side.
          x1 = (start.right - frame.left) / scale + 2;
          y1 = (start.top + start.height / 2 - frame.top) / scale;
          x2 = (end.left - frame.left) / scale - 3;
          y2 = (end.top - frame.top) / scale + 16;
          var bend = Math.max(24, (x2 - x1) / 2);
          d = "M " + x1 + " " + y1 + " C " + (x1 + bend) + " " + y1 + ", " + (x2 - bend) + " " +
            y2 + ", " + x2 + " " + y2;
          head = "M " + (x2 + 2) + " " + y2 + " l -9 -5 l 0 10 z";
        } else {
          // The box is below: from the cells' bottom down to its top.
          x1 = (start.left + start.width / 2 - frame.left) / scale;
          y1 = (start.bottom - frame.top) / scale + 2;
          x2 = Math.min(Math.max(x1, (end.left - frame.left) / scale + 24),
            (end.right - frame.left) / scale - 24);
          y2 = (end.top - frame.top) / scale - 3;
          var drop = Math.max(12, (y2 - y1) / 2);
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
    runs.forEach(function (one, at) { one.classList.toggle("current", at === run); });
    var all = steps(run);
    var section = all[step - 1];
    Array.prototype.forEach.call(all, function (one) {
      one.classList.toggle("current", one === section);
    });
    if (switcher) { switcher.value = String(run); }
    section.classList.toggle("asking", waiting(run, step));
    quiz(run, step, section);
    if (step === count(run)) { score(run, section); }
    where.textContent = "Step " + step + " of " + count(run);
    back.disabled = step === 1;
    next.disabled = step === count(run) || waiting(run, step);
    var hash = hashFor(run, step);
    if (location.hash !== hash) { history.replaceState(null, "", hash); }
    window.scrollTo(0, 0);
    mark(run, section);
    fit(section);
    arrows(section);
  }

  back.addEventListener("click", function () { go(state.run, state.step - 1); });
  next.addEventListener("click", function () { go(state.run, state.step + 1); });
  if (switcher) {
    switcher.addEventListener("change", function () { go(Number(switcher.value), state.step); });
  }
  predict.addEventListener("change", function () {
    answers[state.run] = {};
    checked[state.run] = {};
    go(state.run, predict.checked ? 1 : state.step);
  });
  document.addEventListener("keydown", function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) { return; }
    var target = event.target;
    if (target.closest && target.closest("input, select, textarea, [contenteditable]")) {
      return;
    }
    if (event.key === "ArrowRight") { go(state.run, state.step + 1); }
    else if (event.key === "ArrowLeft") { go(state.run, state.step - 1); }
    else { return; }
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
      code.scrollTop = Math.max(0, target.offsetTop - code.clientHeight / 2);
      code.focus();
    } else {
      target.tabIndex = -1;
      target.focus();
    }
  });
  window.addEventListener("hashchange", function () {
    var wanted = fromHash();
    if (wanted) { go(wanted.run, wanted.step); }
  });
  window.addEventListener("resize", function () {
    go(state.run, state.step);
  });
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
  performance.mark("first-step");
})();
