#include <forms/image.h>

#include <QPainter>

#include <algorithm>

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

// How many rows of the window one band of a doubled picture holds: 20 kB for the farmyard, taken from
// memory the program already has; a larger band cost fresh pages, about as many page faults as the
// hand-over's other work, and no fewer instructions.
constexpr int kBandRows = 8;

// Draws a 32-bit picture kept one pixel a block of 2 x 2 (its device pixel ratio 1/2) at `at`, where
// the painter puts each of its pixels on one pixel of the window: the blocks inside the clip are
// drawn out band by band into a small buffer, each pixel twice along its row and each row twice, and
// copied unscaled. Every pixel is the one the painter's nearest-pixel scaling gives, at a fraction
// of the work a pixel of its scaling pass.
void paintDoubled(QPainter &painter, QPoint at, const QImage &picture)
{
    QRect target(at, picture.size() * 2);
    if (painter.hasClipping())
        target &= painter.clipBoundingRect().toAlignedRect();
    if (target.isEmpty())
        return;
    // The picture's columns the target touches, and how much of the first lies left of it.
    const int left = (target.left() - at.x()) / 2, right = (target.right() - at.x()) / 2;
    const int skip = target.left() - at.x() - 2 * left;
    QImage band(2 * (right - left + 1), std::min(kBandRows, target.height()), picture.format());
    for (int top = target.top(); top <= target.bottom(); top += band.height()) {
        const int rows = std::min(band.height(), target.bottom() + 1 - top);
        for (int row = 0; row < rows; ++row) {
            const int y = top + row - at.y();
            auto *to = reinterpret_cast<QRgb *>(band.scanLine(row));
            if (row > 0 && y % 2 == 1) { // the picture row of the band row above
                std::copy_n(reinterpret_cast<const QRgb *>(band.constScanLine(row - 1)), band.width(), to);
                continue;
            }
            const auto *from = reinterpret_cast<const QRgb *>(picture.constScanLine(y / 2)) + left;
            for (int x = 0; x <= right - left; ++x)
                to[2 * x] = to[2 * x + 1] = from[x];
        }
        painter.drawImage(QPoint(target.left(), top), band, QRect(skip, 0, target.width(), rows));
    }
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
    // At its own size, nearest pixel: a picture kept one pixel a block is drawn block by block; one
    // of 2 x 2 blocks is drawn out by hand where the window's pixels are the painter's.
    const QTransform &toWindow = painter.deviceTransform();
    if (drawn_.devicePixelRatio() == 0.5 && drawn_.depth() == 32 &&
        toWindow.type() <= QTransform::TxTranslate && toWindow.dx() == qRound(toWindow.dx()) &&
        toWindow.dy() == qRound(toWindow.dy()))
        paintDoubled(painter, at, drawn_);
    else
        painter.drawImage(QRectF(at, drawn_.deviceIndependentSize()), drawn_);
}

} // namespace forms
