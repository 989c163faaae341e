// A solid black line one pixel wide between its two end points. It takes no mouse input.
#pragma once

#include <forms/graphic.h>

#include <QPoint>

namespace forms {

class Line : public Graphic
{
public:
    explicit Line(const ElementDef &def);

    QRect bounds() const override;
    void paint(QPainter &painter) const override;
    QPoint from() const { return from_; }
    QPoint to() const { return to_; }

private:
    QPoint from_, to_;
};

} // namespace forms
