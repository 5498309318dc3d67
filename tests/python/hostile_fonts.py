"""Font files built to attack the font parser, made with fontTools at test time.

Each builder returns the bytes of a complete font whose glyph for "A" is the hostile one, so
that any text containing "A" reaches it.
"""

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.cffLib import SubrsIndex
import io


def _finish(fb, glyph_order):
    fb.setupHorizontalMetrics({name: (600, 0) for name in glyph_order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    # Computing boxes would run the hostile outlines inside fontTools itself.
    fb.font.recalcBBoxes = False
    out = io.BytesIO()
    fb.font.save(out)
    return out.getvalue()


def cff_font(glyph_program, subrs=(), glyph_order=(".notdef", "A")):
    """A CFF font whose "A" runs `glyph_program` (a Type 2 charstring as a list of operands
    and operator names) with the local subroutines `subrs` (lists of the same kind)."""
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(list(glyph_order))
    fb.setupCharacterMap({0x41: "A"})
    charstrings = {name: T2CharString(program=[0, 0, "rmoveto", "endchar"]) for name in glyph_order}
    charstrings["A"] = T2CharString(program=list(glyph_program))
    fb.setupCFF("Hostile-Regular", {}, charstrings, {})
    if subrs:
        private = fb.font["CFF "].cff.topDictIndex[0].Private
        private.Subrs = SubrsIndex()
        for program in subrs:
            private.Subrs.append(T2CharString(program=list(program)))
    return _finish(fb, glyph_order)


def _subr_number(index, count):
    bias = 107 if count < 1240 else (1131 if count < 33900 else 32768)
    return index - bias


def cff_subroutine_bomb(depth=9, fan_out=40, segment=(10, 10)):
    """"A" calls subroutine 0, which calls subroutine 1 `fan_out` times, and so on: fan_out^depth
    line segments of `segment` font units from a file of about a kilobyte."""
    count = depth + 1
    subrs = []
    for level in range(depth):
        call = [_subr_number(level + 1, count), "callsubr"]
        subrs.append(call * fan_out + ["return"])
    subrs.append([*segment, "rlineto", "return"])
    program = [100, 100, "rmoveto", _subr_number(0, count), "callsubr", "endchar"]
    return cff_font(program, subrs)


def cff_plain_glyph():
    """A CFF font whose "A" is a small box drawn through one subroutine: real fonts do this."""
    subrs = [[0, 500, "rlineto", 500, 0, "rlineto", 0, -500, "rlineto", "return"]]
    program = [100, 0, "rmoveto", _subr_number(0, 1), "callsubr", "endchar"]
    return cff_font(program, subrs)


def truetype_composite(references, base_points):
    """A TrueType font whose "A" is a composite of `references` references to one simple glyph
    of `base_points` points (one contour)."""
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "base", "A"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    for i in range(1, base_points):
        pen.lineTo((i % 500, (i * 7) % 700))
    pen.closePath()
    base = pen.glyph()
    pen = TTGlyphPen(None)
    empty = pen.glyph()
    pen = TTGlyphPen({"base": base})
    for i in range(references):
        pen.addComponent("base", (1, 0, 0, 1, i % 100, 0))
    composite = pen.glyph()
    fb.setupGlyf({".notdef": empty, "base": base, "A": composite})
    fb.font.recalcBBoxes = True
    return _finish(fb, order)


def truetype_nested_components(extent, transforms):
    """A TrueType font whose "A" reaches a square glyph of side `extent` through one composite
    per entry of `transforms` (2x2 matrix and offset each, outermost first)."""
    fb = FontBuilder(1000, isTTF=True)
    names = ["A"] + [f"level{i}" for i in range(1, len(transforms))] + ["base"]
    order = [".notdef", *names]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})
    pen = TTGlyphPen(None)
    for point in [(0, 0), (0, extent), (extent, extent), (extent, 0)]:
        pen.lineTo(point) if point != (0, 0) else pen.moveTo(point)
    pen.closePath()
    glyphs = {".notdef": TTGlyphPen(None).glyph(), "base": pen.glyph()}
    for name, child, transform in reversed(list(zip(names, names[1:], transforms))):
        pen = TTGlyphPen(glyphs)
        pen.addComponent(child, transform)
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    # The boxes fontTools computed may not fit the file's 16-bit fields: the point of the font.
    for glyph in fb.font["glyf"].glyphs.values():
        for field in ("xMin", "yMin", "xMax", "yMax"):
            if hasattr(glyph, field):
                setattr(glyph, field, max(-32768, min(32767, getattr(glyph, field))))
    return _finish(fb, order)


def padded_font(path, extra_bytes):
    """The font at `path` with one more table of `extra_bytes` zero bytes: a large, valid font."""
    from fontTools.ttLib import TTFont
    from fontTools.ttLib.tables.DefaultTable import DefaultTable
    font = TTFont(path)
    table = DefaultTable("zzzz")
    table.data = bytes(extra_bytes)
    font["zzzz"] = table
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()
