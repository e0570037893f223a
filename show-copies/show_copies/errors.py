"""The one way show-copies gives up, and the way a recording is found wanting."""


class Cannot(Exception):
    """show-copies cannot show this run; the message says why, in one line."""


class Broken(ValueError):
    """A recording that is not whole: the message says what is wrong."""
