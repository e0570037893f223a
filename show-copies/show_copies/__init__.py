"""show-copies: one run of byvalue, shown as memory and judged.

The parts, in the order a run goes through them:
  examine.py      looks at the program file: its format, machine, symbols;
  start.py        starts it under gdb (natively, under qemu, or under Wine);
  reader.py       runs inside gdb and writes the moments as JSON (model.py
                  describes that JSON); it judges nothing;
  model.py        the moments as objects: layout, records, pointees;
  judge.py        the verdicts and notes;
  travel.py       how the copy went in and the result came back;
  render_text.py  the report as text;
  render_svg.py   the records as a picture, from the same Run;
  predict.py      --predict: questions before the moments, and a score;
  cli.py          the command line that ties them together.
arches.py holds the few facts per target, errors.py the one way to give up.
"""
