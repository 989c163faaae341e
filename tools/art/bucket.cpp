// Draws the bucket of water: a grey metal pail seen from the front and a little above.
#include "pictures.h"

#include <cmath>
#include <initializer_list>

namespace art {

namespace {

constexpr int kWidth = 45;
constexpr int kHeight = 37;

void put(QImage &picture, int x, int y, Scene colour)
{
    if (picture.rect().contains(x, y))
        picture.setPixel(x, y, uint(colour));
}

bool inEllipse(double x, double y, double centreX, double centreY, double radiusX, double radiusY)
{
    const double dx = (x - centreX) / radiusX, dy = (y - centreY) / radiusY;
    return dx * dx + dy * dy <= 1.0;
}

// The body tapers a little towards its rounded bottom.
double bodyLeft(int y)
{
    return 6.5 + (y - 6) * 3.0 / 28.0;
}
double bodyRight(int y)
{
    return 35.5 - (y - 6) * 3.0 / 28.0;
}
constexpr double kBottomMiddle = 36.0;

bool inBody(int x, int y)
{
    if (y < 6 || x + 0.5 < bodyLeft(y) || x + 0.5 > bodyRight(y))
        return false;
    // The bottom edge curves down towards the middle, as a circle seen from above does.
    const double half = (bodyRight(y) - bodyLeft(y)) / 2.0;
    const double centre = (bodyRight(y) + bodyLeft(y)) / 2.0;
    const double across = (x + 0.5 - centre) / half;
    return y + 0.5 <= kBottomMiddle - 3.0 * (1.0 - std::sqrt(std::max(0.0, 1.0 - across * across)));
}

// Light grey metal, darker along the left side and in a few vertical seams.
Scene metalColour(int x, int y)
{
    const double left = bodyLeft(y);
    if (x + 0.5 < left + 3.5)
        return MidGrey;
    // Dents catch the shade in vertical stripes, the outer ones shorter.
    if (x == 23 || ((x == 15 || x == 29) && y > 13 && y < 31))
        return MidGrey;
    return LightGrey;
}

void drawBody(QImage &picture)
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (inBody(x, y)) {
                const bool edge = !inBody(x - 1, y) || !inBody(x + 1, y) || !inBody(x, y + 1);
                put(picture, x, y, edge ? NearBlack : metalColour(x, y));
            }
}

// The rim is a flat ring; seen from a little above, its far side shows over the water and
// its near side under it.
constexpr double kRimX = 21.0, kRimY = 5.5, kRimRadiusX = 16.0, kRimRadiusY = 5.5;
constexpr double kWaterX = 21.0, kWaterY = 6.5, kWaterRadiusX = 10.9, kWaterRadiusY = 2.0;

bool inRim(int x, int y)
{
    return inEllipse(x + 0.5, y + 0.5, kRimX, kRimY, kRimRadiusX, kRimRadiusY);
}

void drawRimAndWater(QImage &picture)
{
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!inRim(x, y))
                continue;
            if (inEllipse(x + 0.5, y + 0.5, kWaterX, kWaterY, kWaterRadiusX, kWaterRadiusY)) {
                put(picture, x, y, Blue);
                continue;
            }
            const bool edge = !inRim(x - 1, y) || !inRim(x + 1, y) || !inRim(x, y - 1) || !inRim(x, y + 1);
            // The inner edge of the ring, a thin dark line round the water.
            const bool lip =
                inEllipse(x + 0.5, y + 0.5, kWaterX, kWaterY, kWaterRadiusX + 1.0, kWaterRadiusY + 0.9);
            put(picture, x, y, edge || lip ? NearBlack : x < 10 ? MidGrey : LightGrey);
        }
}

// The wire handle hangs from the right side of the body and ends in a curl at the edge.
void drawHandle(QImage &picture)
{
    const QPoint wire[] = {{35, 10}, {36, 11}, {37, 11}, {38, 12}, {39, 13}, {40, 14}, {41, 15},
                           {41, 16}, {42, 17}, {42, 18}, {43, 19}, {43, 20}, {43, 21}, {44, 22},
                           {44, 23}, {44, 24}, {43, 25}, {42, 25}, {41, 24}, {41, 23}, {42, 22}};
    for (const QPoint &p : wire)
        put(picture, p.x(), p.y(), NearBlack);
}

// The small ring on the left side, where the other end of the handle hooks in.
void drawRing(QImage &picture)
{
    const QPoint ring[] = {{4, 11}, {5, 11}, {3, 12}, {6, 12}, {3, 13}, {6, 13}, {4, 14}, {5, 14}};
    for (const QPoint &p : ring)
        put(picture, p.x(), p.y(), NearBlack);
    put(picture, 4, 12, MidGrey);
    put(picture, 5, 13, MidGrey);
}

} // namespace

QImage drawBucket()
{
    QImage picture(kWidth, kHeight, QImage::Format_Indexed8);
    picture.setColorTable(QList<QRgb>(kScenePalette.begin(), kScenePalette.end()));
    picture.fill(uint(White));
    drawBody(picture);
    drawRimAndWater(picture);
    drawHandle(picture);
    drawRing(picture);
    return picture;
}

} // namespace art
