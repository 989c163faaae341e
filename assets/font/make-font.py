"""Makes one face of the game's font from a face of DejaVu Sans, when the game is built:

    python3 make-font.py DEJAVU.ttf FAMILY STYLE OUTPUT.ttf

It keeps the printable ASCII characters and the ligatures of the Latin letters f, i and l
(U+FB00 to U+FB04: DejaVu joins "fi", "fl", "ff", "ffi" and "ffl" by default, and FreeType's
auto-hinter fits only glyphs that a character maps to, so the ligatures need their characters to
be drawn as sharply as the letters), and every name record, the licence's among them. It leaves
out FontForge's time stamp (FFTM) and the mathematical layout (MATH), and names the face FAMILY
and STYLE ("Regular" or "Bold"): a changed Bitstream Vera font may not be called Vera or
Bitstream, and a name of the game's own is what keeps the installed DejaVu from standing in for it.
Needs fontTools (Debian package python3-fonttools).
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont

UNICODES = list(range(0x20, 0x7F)) + list(range(0xFB00, 0xFB05))


def main(source, family, style, output):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.drop_tables += ["FFTM", "MATH"]
    font = TTFont(source, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=UNICODES)
    subsetter.subset(font)

    names = font["name"]
    original = names.getDebugName(4)
    version = names.getDebugName(5)
    full = family if style == "Regular" else f"{family} {style}"
    postscript = family.replace(" ", "") + ("" if style == "Regular" else f"-{style}")
    for record in names.names:
        replacement = {
            1: family,
            2: style,
            3: f"{full}: {original} {version}, printable ASCII",
            4: full,
            6: postscript,
            16: family,
            17: style,
        }.get(record.nameID)
        if replacement is not None:
            record.string = replacement
    for record in names.names:
        if record.nameID in (1, 4, 6, 16) and ("Vera" in record.toUnicode() or "DejaVu" in record.toUnicode()):
            sys.exit(f"make-font.py: the face is still called {record.toUnicode()!r}")
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
