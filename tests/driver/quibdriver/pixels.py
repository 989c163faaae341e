"""What a test reads off the screen's pixels: the lines of text in a popup, the text in a title bar,
whether a window has been drawn, whether a picture stayed in place.

Ink is a pixel whose colour is far from its row's background (the colour most pixels of the row
have): an eighth of the way from white to black. Inside a selected item's band it is as far, in the
same share, from the band's colour towards its text's, so that a caption reads the same selected or
not. A mask keeps the ink of each row as the bits of one integer (bit x: column x), so that text is
compared and searched for by whole rows.
"""

from __future__ import annotations

from collections import Counter
from dataclasses import dataclass

from .walkthrough import Rect
from .x11 import Picture

INK = 96  # the sum of three channels' differences beyond which a pixel is ink (an eighth of black from white)
FULL = 3 * 255  # the sum of three channels' differences between white and black


def distance(a: int, b: int) -> int:
    return sum(abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) for shift in (0, 8, 16))


@dataclass(frozen=True)
class Mask:
    width: int
    rows: tuple[int, ...]  # bit x of row y: the pixel at x, y is ink

    @property
    def height(self) -> int:
        return len(self.rows)

    def crop(self, area: Rect) -> "Mask":
        keep = (1 << area.width) - 1
        return Mask(area.width, tuple((row >> area.left) & keep for row in self.rows[area.top:area.top + area.height]))

    def bounds(self) -> Rect | None:
        """The smallest rectangle holding all the ink."""
        used = [y for y, row in enumerate(self.rows) if row]
        if not used:
            return None
        union = 0
        for row in self.rows:
            union |= row
        left = (union & -union).bit_length() - 1
        return Rect(left, used[0], union.bit_length() - left, used[-1] - used[0] + 1)

    def pixels(self) -> int:
        return sum(row.bit_count() for row in self.rows)


def differences(a: Mask, b: Mask) -> int | None:
    """How many pixels of ink two masks of one size do not share; None for masks of other sizes."""
    if (a.width, a.height) != (b.width, b.height):
        return None
    return sum((x ^ y).bit_count() for x, y in zip(a.rows, b.rows))


def alike(a: Mask, b: Mask) -> bool:
    """The same text: masks of one size whose ink differs in at most a tenth of its pixels (the
    edges of anti-aliased letters cross the ink's threshold a little differently on another
    background, as a highlighted item's)."""
    different = differences(a, b)
    return different is not None and different <= max(a.pixels(), b.pixels()) // 10


@dataclass(frozen=True)
class Band:
    """A selected item's band across a framed box: whole rows, outlined in a colour of their own
    (which covers the box's frame there) and filled with another, the text drawn on that."""
    area: Rect  # the rows of the band, its outline included, from edge to edge
    fill: int
    contrast: int  # how far the text's colour is from the fill
    frame: int | None  # the colour of the rest of the box's frame; None where the band is the whole box


def ink(picture: Picture, band: Band | None = None) -> Mask:
    """The ink of each row against its background; within the band (see `selection`), against the
    band's fill, the band's outline never ink."""
    rows = []
    for y in range(picture.height):
        row = picture.row(y)
        background, threshold, start, stop = Counter(row).most_common(1)[0][0], INK, 0, len(row)
        if band and band.area.top <= y < band.area.top + band.area.height:
            if y in (band.area.top, band.area.top + band.area.height - 1):
                rows.append(0)
                continue
            background, threshold, start, stop = band.fill, INK * band.contrast / FULL, 1, len(row) - 1
        bits = 0
        for x in range(start, stop):
            colour = row[x]
            if colour != background and distance(colour, background) > threshold:
                bits |= 1 << x
        rows.append(bits)
    return Mask(picture.width, tuple(rows))


def lines_of_text(mask: Mask, border: int = 2) -> list[Rect]:
    """The lines of text inside a box (a popup), top to bottom, each the bounds of its ink: runs of
    rows with ink, `border` pixels at each edge (the frame) left out."""
    inner = mask.crop(Rect(border, border, mask.width - 2 * border, mask.height - 2 * border))
    lines, start = [], None
    for y, row in enumerate(inner.rows + (0,)):
        if row and start is None:
            start = y
        elif not row and start is not None:
            band = inner.crop(Rect(0, start, inner.width, y - start)).bounds()
            lines.append(band.moved(border, start + border))
            start = None
    return lines


def title_text(bar: Mask) -> Mask:
    """The ink of a title bar's text alone: the bounds of the ink in the middle half of the bar (away
    from its icon and buttons)."""
    middle = bar.crop(Rect(bar.width // 4, 0, bar.width * 3 // 4 - bar.width // 4, bar.height)).bounds()
    if middle is None:
        raise ValueError("no title text in the middle of the title bar")
    return bar.crop(middle.moved(bar.width // 4, 0))


def find_text(bar: Mask, text: Mask) -> tuple[int, int, int]:
    """The best placement of `text` in `bar`: (pixels that agree, of how many, at which x)."""
    best, best_x = -1, 0
    keep = (1 << text.width) - 1
    total = text.width * text.height
    for top in range(bar.height - text.height + 1):
        for left in range(bar.width - text.width + 1):
            wrong = 0
            for y, row in enumerate(text.rows):
                wrong += (((bar.rows[top + y] >> left) & keep) ^ row).bit_count()
            if total - wrong > best:
                best, best_x = total - wrong, left
    return max(best, 0), total, best_x


def framed(picture: Picture, open_right: bool = False) -> bool:
    """Whether the picture is a box drawn with a frame: its outermost pixels all of one colour, and
    that colour not the one most of the inside has. A window shown but not drawn yet shows what was
    beneath it, which has no such frame. With `open_right` the right edge is not looked at (text
    too wide for the box is drawn across it)."""
    w, h = picture.width, picture.height
    if w < 3 or h < 3:
        return False
    right = w - 1 if open_right else w
    edge = {*picture.row(0)[:right], *picture.row(h - 1)[:right], *(picture.at(0, y) for y in range(h)),
            *(() if open_right else (picture.at(w - 1, y) for y in range(h)))}
    inside = Counter(picture.at(x, y) for y in range(1, h - 1) for x in range(1, w - 1)).most_common(1)[0][0]
    return len(edge) == 1 and inside not in edge


def selection(picture: Picture, frame: int | None = None) -> Band | None:
    """The band of a selected item in a box drawn with a frame, if it shows one: a run of whole rows
    whose first and last rows are of one colour and whose left column is of it too, the rest of the
    box framed in another colour as `framed` asks (its outermost pixels there all of that colour, not
    the one most of its inside has), and the band filled with a colour that is not the inside's. A
    box with no selected item, or what was beneath a box not drawn yet, shows none. Given the colour
    of such boxes' frames (`frame`, as an earlier box showed it), a box framed all round in a colour
    far from that (as far as ink is from its background) is one band: a box of one item, selected. The right edge and the corners are not looked
    at: a band that reaches beyond a box too narrow for its text is still read (and the text found
    cut)."""
    w, h = picture.width, picture.height
    if w < 3 or h < 3:
        return None

    def band(top: int, bottom: int, edge: int | None) -> Band:
        filled = Counter(picture.at(x, y) for y in range(top + 1, bottom) for x in range(1, w - 1))
        fill = filled.most_common(1)[0][0]
        return Band(Rect(0, top, w, bottom - top + 1), fill, max(distance(colour, fill) for colour in filled), edge)

    if frame is not None and framed(picture, open_right=True) and distance(picture.at(0, 1), frame) > INK:
        return band(0, h - 1, None)
    even = []  # each row's colour where the row (its corners left out) is of one colour, else None
    for y in range(h):
        colours = set(picture.row(y)[1:w - 1])
        even.append(colours.pop() if len(colours) == 1 else None)
    for top in range(h):
        outline = even[top]
        if outline is None:
            continue
        for bottom in (y for y in range(top + 2, h) if even[y] == outline):
            if bottom - top + 1 == h or any(picture.at(0, y) != outline for y in range(top + 1, bottom)):
                continue
            rest = [y for y in range(h) if not top <= y <= bottom]
            edge = {*(picture.at(0, y) for y in rest), *(picture.row(0)[:w - 1] if 0 in rest else ()),
                    *(picture.row(h - 1)[:w - 1] if h - 1 in rest else ())}
            inner = [y for y in rest if 0 < y < h - 1]
            if len(edge) != 1 or outline in edge or not inner:
                continue
            inside = Counter(picture.at(x, y) for y in inner for x in range(1, w - 1)).most_common(1)[0][0]
            found = band(top, bottom, edge.pop())
            if inside != found.frame and found.fill != inside:
                return found
    return None


def crossed(picture: Picture) -> bool:
    """Whether anything crosses a framed box's right edge: the rows where it is not the colour of the
    left edge (the frame, or a selected band's outline)."""
    return any(picture.at(0, y) != picture.at(picture.width - 1, y) for y in range(1, picture.height - 1))


def drawn(picture: Picture) -> bool:
    """Whether a window shows a picture (many colours), not the blank of one not drawn yet."""
    return picture.colours() >= 16


def unmoved(before: Picture, now: Picture, may_change: Rect) -> tuple[int, int]:
    """How many pixels of the saved picture changed where it stood (the rectangle that may change on
    its own left out), and how many pixels beyond it are not white."""
    moved = not_white = 0
    for y in range(now.height):
        row = now.row(y)
        if y >= before.height:
            not_white += len(row) - row.count(0xFFFFFF)
            continue
        beyond = row[before.width:]
        not_white += len(beyond) - beyond.count(0xFFFFFF)
        old = before.row(y)
        if row[:before.width] != old:
            moved += sum(1 for x in range(before.width)
                         if row[x] != old[x] and not may_change.contains(x, y))
    return moved, not_white
