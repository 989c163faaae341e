// Draws the sun: a yellow disc with eight yellow-and-orange rays on an opaque sky-blue ground
// that matches the sky of the background behind it.
#include "pictures.h"

#include <QPointF>
#include <cmath>

namespace art {

namespace {

constexpr int kWidth = 41;
constexpr int kHeight = 39;
const QPointF kCentre(20, 19);

// The rays' one-pixel checkerboard.
int rayColour(int x, int y)
{
    return (x + y) % 2 == 0 ? Yellow : Orange;
}

double cross(QPointF o, QPointF a, QPointF b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Fills the triangle a-b-c, edges included, with the ray checkerboard.
void fillRay(QImage &image, QPointF a, QPointF b, QPointF c)
{
    constexpr double kEdge = 1e-9;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPointF p(x, y);
            const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
            const bool hasNegative = d1 < -kEdge || d2 < -kEdge || d3 < -kEdge;
            const bool hasPositive = d1 > kEdge || d2 > kEdge || d3 > kEdge;
            if (!(hasNegative && hasPositive))
                image.setPixel(x, y, rayColour(x, y));
        }
    }
}

// A ray from the centre to tip, halfWidth wide on each side where it leaves the centre.
void drawRay(QImage &image, QPointF tip, double halfWidth)
{
    const QPointF along = tip - kCentre;
    const double length = std::hypot(along.x(), along.y());
    const QPointF across(-along.y() / length * halfWidth, along.x() / length * halfWidth);
    fillRay(image, tip, kCentre + across, kCentre - across);
}

bool insideDisc(int x, int y)
{
    // Semi-axes of 9.5 and 8.5 take in exactly x 11 to 29 and y 11 to 27.
    const double dx = (x - kCentre.x()) / 9.5;
    const double dy = (y - kCentre.y()) / 8.5;
    return dx * dx + dy * dy <= 1.0;
}

// The yellow disc, its edge pixels (those beside a pixel outside it) near-black.
void drawDisc(QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!insideDisc(x, y))
                continue;
            const bool edge = !insideDisc(x - 1, y) || !insideDisc(x + 1, y) || !insideDisc(x, y - 1) ||
                              !insideDisc(x, y + 1);
            image.setPixel(x, y, edge ? NearBlack : Yellow);
        }
    }
}

} // namespace

QImage drawSun()
{
    QImage image(kWidth, kHeight, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(kScenePalette.begin(), kScenePalette.end()));
    image.fill(SkyBlue);

    // Long spikes stop 2 pixels short of each edge.
    constexpr double kSpike = 4.0;
    drawRay(image, {20, 2}, kSpike);
    drawRay(image, {20, kHeight - 3}, kSpike);
    drawRay(image, {2, 19}, kSpike);
    drawRay(image, {kWidth - 3, 19}, kSpike);

    constexpr double kWedge = 6.0;
    drawRay(image, {10, 10}, kWedge);
    drawRay(image, {30, 10}, kWedge);
    drawRay(image, {10, 28}, kWedge);
    drawRay(image, {30, 28}, kWedge);

    drawDisc(image);
    return image;
}

} // namespace art
