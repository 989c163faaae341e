/*
 * Converts a line's two defined end points to pixels once, at construction, and derives both its
 * bounding rectangle and its one-pixel black stroke from them.
 */
#include <forms/line.h>

#include <QPainter>

namespace forms {

Line::Line(const ElementDef &def) : Graphic(def)
{
    const Segment &ends = segmentOf(def);
    from_ = QPoint(pixels(ends.x1), pixels(ends.y1));
    to_ = QPoint(pixels(ends.x2), pixels(ends.y2));
}

QRect Line::bounds() const
{
    return QRect(from_, to_).normalized().adjusted(0, 0, 1, 1);
}

void Line::paint(QPainter &painter) const
{
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(from_, to_);
}

} // namespace forms
