"""What start.py and the reader inside gdb agree on: the environment
variable that names the file of the reader's settings, and the version of
the JSON it writes (kept apart, so that the reader loads neither start.py
nor model.py and all that they use)."""

CONFIG_VARIABLE = "SHOW_COPIES_CONFIG"
VERSION = 4
