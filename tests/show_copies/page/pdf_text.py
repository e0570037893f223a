"""The pages and text of a PDF file as Chromium's printToPDF writes it (Skia):
its objects' streams inflated, each font's ToUnicode map applied to the
glyph codes of the text operators. Enough for a test to read a printout
without a library for it; text that cannot be mapped comes out as U+FFFD."""

import re
import zlib

OBJECT = re.compile(rb"(\d+) 0 obj\s*(.*?)\s*endobj", re.S)
STREAM = re.compile(rb"^(.*?)stream\r?\n(.*)\r?\nendstream$", re.S)
REFERENCE = rb"(\d+) 0 R"


def objects(data):
    """{number: (dictionary bytes, inflated stream or None)}."""
    found = {}
    for number, body in OBJECT.findall(data):
        stream = STREAM.match(body)
        if stream is None:
            found[int(number)] = (body, None)
            continue
        head, raw = stream.groups()
        if b"/FlateDecode" in head:
            try:
                raw = zlib.decompress(raw)
            except zlib.error:
                raw = zlib.decompressobj().decompress(raw)
        found[int(number)] = (head, raw)
    return found


def unicode_map(cmap):
    """{code bytes: text} from a ToUnicode CMap."""
    found = {}

    def text(hex_text):
        raw = bytes.fromhex(hex_text.decode())
        return raw.decode("utf-16-be", "replace")

    for block in re.findall(rb"beginbfchar(.*?)endbfchar", cmap, re.S):
        for code, value in re.findall(rb"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>", block):
            found[bytes.fromhex(code.decode())] = text(value)
    for block in re.findall(rb"beginbfrange(.*?)endbfrange", cmap, re.S):
        for low, high, rest in re.findall(
                rb"<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(\[[^\]]*\]|<[0-9A-Fa-f]+>)", block):
            first, last = int(low, 16), int(high, 16)
            width = len(low) // 2
            if rest.startswith(b"["):
                values = [text(v) for v in re.findall(rb"<([0-9A-Fa-f]+)>", rest)]
            else:
                start = bytes.fromhex(rest[1:-1].decode())
                values = [(start[:-2] + (int.from_bytes(start[-2:], "big") + at)
                           .to_bytes(2, "big")).decode("utf-16-be", "replace")
                          for at in range(last - first + 1)]
            for at, value in zip(range(first, last + 1), values):
                found[at.to_bytes(width, "big")] = value
    return found


def fonts(table, resources):
    """{font name: (code width, map)} of a page's resources."""
    found = {}
    fonts_at = re.search(rb"/Font\s*(<<.*?>>|" + REFERENCE + rb")", resources, re.S)
    if fonts_at is None:
        return found
    listing = fonts_at.group(1)
    if not listing.startswith(b"<<"):
        listing = table[int(fonts_at.group(2))][0]
    for name, number in re.findall(rb"/([\w.+-]+)\s+" + REFERENCE, listing):
        head = table.get(int(number), (b"", None))[0]
        to_unicode = re.search(rb"/ToUnicode\s+" + REFERENCE, head)
        cmap = unicode_map(table[int(to_unicode.group(1))][1] or b"") if to_unicode else {}
        width = 2 if b"/Type0" in head else 1
        found[name] = (width, cmap)
    return found


def strings(operand):
    """The byte strings of a Tj operand or TJ array: <hex> or (literal)."""
    found = []
    for hexed, literal in re.findall(rb"<([0-9A-Fa-f\s]*)>|\(((?:\\.|[^\\)])*)\)", operand, re.S):
        if hexed or not literal:
            found.append(bytes.fromhex(re.sub(rb"\s", b"", hexed).decode()))
        else:
            found.append(re.sub(rb"\\(.)", rb"\1", literal))
    return found


def page_text(content, page_fonts):
    said, font = [], (1, {})
    for match in re.finditer(rb"/([\w.+-]+)\s+[\d.]+\s+Tf|(\[(?:[^\]\\]|\\.)*\]|<[^>]*>|"
                             rb"\((?:\\.|[^\\)])*\))\s*(?:TJ|Tj|'|\")|(T\*|ET)", content, re.S):
        if match.group(1):
            font = page_fonts.get(match.group(1), (1, {}))
        elif match.group(2):
            width, cmap = font
            for raw in strings(match.group(2)):
                said.append("".join(cmap.get(raw[at:at + width], "\ufffd")
                                    for at in range(0, len(raw), width)))
        else:
            said.append("\n")
    return "".join(said)


def read(data):
    """[text of each page] of a PDF file's bytes."""
    table = objects(data)
    pages = []
    for number, (head, _) in sorted(table.items()):
        if not re.search(rb"/Type\s*/Page\b", head):
            continue
        resources = re.search(rb"/Resources\s*(<<.*>>|" + REFERENCE + rb")", head, re.S)
        listing = b""
        if resources:
            listing = resources.group(1)
            if not listing.startswith(b"<<"):
                listing = table[int(resources.group(2))][0]
        page_fonts = fonts(table, listing)
        contents = re.search(rb"/Contents\s*(\[[^\]]*\]|" + REFERENCE + rb")", head)
        numbers = [int(n) for n in re.findall(REFERENCE, contents.group(1))] if contents else []
        pages.append("".join(page_text(table[n][1] or b"", page_fonts) for n in numbers))
    return pages
