#include <forms/image.h>

#include <QPainter>

namespace forms {

namespace {

// The width of a fixed single border on each side.
constexpr int kBorder = 2;

// A fixed single border: two pixels, sunken.
void paintBorder(QPainter &painter, QRect r)
{
    const QColor outerDark(0x80, 0x80, 0x80), innerDark(0x40, 0x40, 0x40);
    const QColor outerLight(0xff, 0xff, 0xff), innerLight(0xd4, 0xd0, 0xc8);
    auto frame = [&painter](QRect f, const QColor &topLeft, const QColor &bottomRight) {
        painter.fillRect(f.left(), f.top(), f.width(), 1, topLeft);
        painter.fillRect(f.left(), f.top(), 1, f.height(), topLeft);
        painter.fillRect(f.left(), f.bottom(), f.width(), 1, bottomRight);
        painter.fillRect(f.right(), f.top(), 1, f.height(), bottomRight);
    };
    frame(r, outerDark, outerLight);
    frame(r.adjusted(1, 1, -1, -1), innerDark, innerLight);
}

} // namespace

Image::Image(const ElementDef &def)
    : Graphic(def), rect_(pixelRect(boxOf(def))), borderStyle_(def.borderStyle),
      mousePointer_(def.mousePointer), dragMode_(def.dragMode)
{
    if (def.picture.isNull())
        return;
    // A picture may keep fewer pixels than it shows (one a block, its device pixel ratio below 1):
    // its size is the one it is drawn at.
    pictureSize_ = def.picture.deviceIndependentSize().toSize();
    const QRect inner =
        borderStyle_ == FixedSingle ? rect_.adjusted(kBorder, kBorder, -kBorder, -kBorder) : rect_;
    if (def.stretch) {
        drawn_ = def.picture.scaled(inner.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        drawn_.setDevicePixelRatio(1);
    } else {
        drawn_ = def.picture; // no copy: the picture shares the definition's pixels
    }
}

void Image::paint(QPainter &painter) const
{
    QPoint at = rect_.topLeft();
    if (borderStyle_ == FixedSingle) {
        paintBorder(painter, rect_);
        at += QPoint(kBorder, kBorder);
    }
    // At its own size, nearest pixel: a picture kept one pixel a block is drawn block by block.
    painter.drawImage(QRectF(at, drawn_.deviceIndependentSize()), drawn_);
}

} // namespace forms
