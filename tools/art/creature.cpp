// Draws Quib, the creature the player is looking for: a small pale-pink round being
// standing upright and facing the viewer, on opaque white.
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
const QColor kSkinShade(0xf3, 0xd9, 0xe4);
const QColor kBelly(0xfc, 0xee, 0xf4);
const QColor kOutline(0x4a, 0x2c, 0x3c);
const QColor kEye(0x2a, 0x1a, 0x24);
const QColor kBlush(0xf4, 0xc4, 0xd6);

QPen outlinePen()
{
    return QPen(kOutline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void fillOutlined(QPainter &painter, const QPainterPath &shape, const QBrush &fill)
{
    painter.setPen(outlinePen());
    painter.setBrush(fill);
    painter.drawPath(shape);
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

// Two stubby feet peeking out under the body.
void drawFeet(QPainter &painter)
{
    for (const double x : {12.5, 23.5})
        fillOutlined(painter, ellipse({x, 36.0}, 4.4, 2.0), kSkin);
}

// Rounded ears leaning outwards, pink inside.
void drawEars(QPainter &painter)
{
    for (const double side : {-1.0, 1.0}) {
        const QPointF centre(18 + side * 7.5, 6.5);
        fillOutlined(painter, ellipse(centre, 3.4, 5.4, side * 28), kSkin);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBlush);
        painter.drawPath(ellipse(centre + QPointF(side * 0.3, 0.6), 1.6, 3.2, side * 28));
    }
}

// The round body, head and belly in one, lit from the upper left.
void drawBody(QPainter &painter)
{
    QRadialGradient light(QPointF(15, 16), 17);
    light.setColorAt(0.0, kSkin);
    light.setColorAt(0.75, kSkin);
    light.setColorAt(1.0, kSkinShade);
    fillOutlined(painter, ellipse({18, 21.5}, 12.3, 14.3), light);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBelly);
    painter.drawPath(ellipse({18, 28}, 6.5, 5.5));
}

// A single curl of hair on top of the head.
void drawTuft(QPainter &painter)
{
    QPainterPath curl;
    curl.moveTo(18, 7.6);
    curl.cubicTo(17.2, 4.8, 19.6, 3.2, 20.6, 4.6);
    curl.cubicTo(21.3, 5.6, 20.0, 6.6, 19.3, 5.7);
    painter.setPen(outlinePen());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curl);
}

// Little arms held at the sides.
void drawArms(QPainter &painter)
{
    for (const double side : {-1.0, 1.0})
        fillOutlined(painter, ellipse({18 + side * 12.0, 24.5}, 2.2, 4.2, -side * 25), kSkin);
}

// Big dark eyes with a highlight, rosy cheeks and a small smile.
void drawFace(QPainter &painter)
{
    for (const double side : {-1.0, 1.0}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kEye);
        painter.drawPath(ellipse({18 + side * 4.6, 17.5}, 2.2, 3.0));
        painter.setBrush(Qt::white);
        painter.drawPath(ellipse({18 + side * 4.6 - 0.7, 16.4}, 0.8, 0.9));
        painter.setBrush(kBlush);
        painter.drawPath(ellipse({18 + side * 8.2, 21.6}, 1.9, 1.1));
    }
    QPainterPath smile;
    smile.moveTo(15.6, 22.2);
    smile.quadTo(18, 24.6, 20.4, 22.2);
    painter.setPen(outlinePen());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(smile);
}

} // namespace

QImage drawCreature()
{
    QImage large(kWidth * kScale, kHeight * kScale, QImage::Format_RGB32);
    large.fill(Qt::white);
    QPainter painter(&large);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kScale, kScale);
    drawFeet(painter);
    drawEars(painter);
    drawArms(painter);
    drawBody(painter);
    drawTuft(painter);
    drawFace(painter);
    painter.end();
    return large.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace art
