// Draws Quib, the creature the player is looking for: a small pale-pink bean-shaped being
// standing upright on two stubby legs and facing the viewer, with a pair of bobbled
// antennae, a lighter belly and a short tail peeking out at its right, on opaque white.
#include "pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace art {

namespace {

constexpr int kWidth = 36;
constexpr int kHeight = 40;
// Drawn large and reduced, so the thin outlines come out evenly anti-aliased.
constexpr int kScale = 8;

const QColor kSkin(0xf9, 0xe5, 0xee);
const QColor kSkinShade(0xf1, 0xd5, 0xe1);
const QColor kBelly(0xfc, 0xee, 0xf4);
const QColor kOutline(0x4a, 0x2c, 0x3c);
const QColor kEye(0x2a, 0x1a, 0x24);
const QColor kBlush(0xf2, 0xbd, 0xd0);
const QColor kBobble(0xee, 0xa8, 0xc4);

// The body's middle line; everything but the tail is mirrored about it.
constexpr double kMiddle = 18.0;

QPen outlinePen(double width = 1.0)
{
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void fillOutlined(QPainter &painter, const QPainterPath &shape, const QBrush &fill)
{
    painter.setPen(outlinePen());
    painter.setBrush(fill);
    painter.drawPath(shape);
}

void stroke(QPainter &painter, const QPainterPath &line, double width = 1.0)
{
    painter.setPen(outlinePen(width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
}

QPainterPath ellipse(QPointF centre, double radiusX, double radiusY, double degrees = 0.0)
{
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), radiusX, radiusY);
    QTransform placed;
    placed.translate(centre.x(), centre.y());
    placed.rotate(degrees);
    return placed.map(path);
}

// The bean-shaped body, head and trunk in one: a narrower rounded top that swells into
// a broad, slightly flattened bottom.
QPainterPath bodyShape()
{
    QPainterPath body;
    body.moveTo(kMiddle, 9.0);                           // crown
    body.cubicTo(24.5, 9.0, 26.5, 13.5, 26.2, 18.0);     // right of the head
    body.cubicTo(26.0, 21.0, 29.6, 24.0, 29.6, 28.5);    // swelling into the hip
    body.cubicTo(29.6, 33.2, 24.8, 35.0, kMiddle, 35.0); // round right bottom
    body.cubicTo(11.2, 35.0, 6.4, 33.2, 6.4, 28.5);      // round left bottom
    body.cubicTo(6.4, 24.0, 10.0, 21.0, 9.8, 18.0);      // left hip up to the head
    body.cubicTo(9.5, 13.5, 11.5, 9.0, kMiddle, 9.0);    // left of the head
    body.closeSubpath();
    return body;
}

// A short tapering tail peeking out behind the right hip, tipped upwards.
void drawTail(QPainter &painter)
{
    QPainterPath tail;
    tail.moveTo(27.6, 32.6);
    tail.cubicTo(30.0, 32.8, 31.6, 31.6, 32.0, 29.4); // upper edge
    tail.cubicTo(32.2, 28.2, 34.0, 28.2, 33.8, 29.8); // rounded tip
    tail.cubicTo(33.4, 33.4, 30.4, 35.4, 26.8, 35.0); // lower edge
    tail.closeSubpath();
    fillOutlined(painter, tail, kSkin);
}

// Two short, stubby legs with rounded feet under the body.
void drawLegs(QPainter &painter)
{
    for (const double side : {-1.0, 1.0}) {
        QPainterPath leg;
        leg.addRoundedRect(QRectF(kMiddle + side * 5.0 - 2.6, 31.0, 5.2, 6.6), 2.2, 2.2);
        fillOutlined(painter, leg, kSkin);
    }
}

// The body, lit from the upper left and shaded towards the lower right.
void drawBody(QPainter &painter)
{
    QRadialGradient light(QPointF(15, 18), 19);
    light.setColorAt(0.0, kSkin);
    light.setColorAt(0.72, kSkin);
    light.setColorAt(1.0, kSkinShade);
    fillOutlined(painter, bodyShape(), light);
}

// A lighter oval patch on the belly with a faint rim.
void drawBelly(QPainter &painter)
{
    painter.setPen(QPen(kSkinShade, 0.6));
    painter.setBrush(kBelly);
    painter.drawPath(ellipse({kMiddle, 28.3}, 6.6, 4.9));
}

// Little arms: short rounded nubs held out and down at the waist.
void drawArms(QPainter &painter)
{
    for (const double side : {-1.0, 1.0})
        fillOutlined(painter, ellipse({kMiddle + side * 11.0, 24.4}, 1.8, 3.2, -side * 40), kSkin);
}

// Two thin antennae rising from the crown, leaning apart, each ending in a round bobble.
void drawAntennae(QPainter &painter)
{
    for (const double side : {-1.0, 1.0}) {
        QPainterPath stalk;
        stalk.moveTo(kMiddle + side * 2.4, 9.6);
        stalk.cubicTo(kMiddle + side * 2.8, 7.0, kMiddle + side * 4.6, 5.6, kMiddle + side * 6.2, 4.6);
        stroke(painter, stalk, 0.9);
        fillOutlined(painter, ellipse({kMiddle + side * 7.0, 3.9}, 1.9, 1.9), kBobble);
    }
}

// Small dot eyes, rosy cheeks and a tiny smile.
void drawFace(QPainter &painter)
{
    for (const double side : {-1.0, 1.0}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kEye);
        painter.drawPath(ellipse({kMiddle + side * 3.4, 16.2}, 1.3, 1.5));
        painter.setBrush(kBlush);
        painter.drawPath(ellipse({kMiddle + side * 5.9, 19.4}, 1.6, 1.0));
    }
    QPainterPath smile;
    smile.moveTo(kMiddle - 1.6, 19.2);
    smile.quadTo(kMiddle, 20.8, kMiddle + 1.6, 19.2);
    stroke(painter, smile, 0.9);
}

} // namespace

QImage drawCreature()
{
    QImage large(kWidth * kScale, kHeight * kScale, QImage::Format_RGB32);
    large.fill(Qt::white);
    QPainter painter(&large);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kScale, kScale);
    drawTail(painter);
    drawLegs(painter);
    drawAntennae(painter);
    drawArms(painter);
    drawBody(painter);
    drawBelly(painter);
    drawFace(painter);
    painter.end();
    return large.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace art
