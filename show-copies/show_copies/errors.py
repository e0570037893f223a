"""The one way show-copies gives up."""


class Cannot(Exception):
    """show-copies cannot show this run; the message says why, in one line."""
