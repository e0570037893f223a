"""show-copies: one run of a program that hands a record by value, shown as
memory and judged.

The parts, in the order a run goes through them:
  examine         looks at the program file before anything runs it, with
                  objfile (ELF and PE) and dwarf (the debug information);
  start           starts it under gdb (natively, under qemu, or under Wine);
  reader          runs inside gdb: it stops at the moments and writes what it
                  read as JSON; it judges nothing. What it decides without
                  gdb is in plan (where to stop, from the line table, source
                  and operands), calltext (the call's text in its statement),
                  callee (which function --call names), checks (the refusals,
                  from what it read), callsites (which instructions call the
                  routine), document (the JSON put together), program (the file,
                  its debug information and sources), layouts (types
                  as byte layouts) and values (what a record's bytes and
                  pointers hold);
  model           that JSON as objects, checked as it is read;
  judge           the verdicts and notes;
  travel          how each copy went in and the result came back, as findings;
  travel_words    those findings in words;
  seen            one run, read and judged, as every front end takes it;
  render_text     the report, and the one writer of the terminal;
  render_svg      the picture (--svg);
  render_html     the lesson page (--html);
  predict         --predict: questions before the moments, and a score;
  cli             the command line that ties them together.
arches holds the few facts per target, words the words the front ends share,
errors the one way to give up.
"""
