// Draws the two frames of the burning campfire over a pile of logs that both frames share.
#include "campfire.h"
#include "pictures.h"

#include <QList>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace art {

namespace campfire {

QList<QRgb> fireTable()
{
    QList<QRgb> table(256, qRgb(255, 255, 255));
    const QRgb colours[] = {0xff000808, 0xff6b6b6b, 0xffad4a00, 0xffbd7b4a, 0xffce0000,
                            0xffef8c00, 0xffefad9c, 0xffefde00, 0xffefefef, 0xffffffff};
    std::copy(std::begin(colours), std::end(colours), table.begin());
    return table;
}

QImage coarseCanvas(int storedWidth, int storedHeight)
{
    QImage canvas(storedWidth / 2, storedHeight / 2, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    return canvas;
}

QImage doubled(const QImage &coarse)
{
    QImage stored(coarse.width() * 2, coarse.height() * 2, QImage::Format_ARGB32);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            stored.setPixel(x, y, coarse.pixel(x / 2, y / 2));
    return stored;
}

QImage toIndexed(const QImage &drawing, const QList<QRgb> &table, int transparentIndex)
{
    QImage indexed(drawing.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < drawing.height(); ++y) {
        for (int x = 0; x < drawing.width(); ++x) {
            const QRgb c = drawing.pixel(x, y);
            const qsizetype index = qAlpha(c) == 0 ? transparentIndex : table.indexOf(c | 0xff000000);
            if (index < 0)
                qFatal("colour %08x is not in the picture's table", c);
            indexed.setPixel(x, y, uint(index));
        }
    }
    return indexed;
}

namespace {

void put(QImage &canvas, int x, int y, FireIndex colour)
{
    if (canvas.rect().contains(x, y))
        canvas.setPixel(x, y, fireColour(colour));
}

// One log seen from the front: a round bar from its left cut end to its right one.
struct Log
{
    QPointF left;
    QPointF right;
    double radius;
};

// The pile, in coarse pixels of the first frame: two logs crossing behind one in front,
// drawn back to front.
const Log kPile[] = {
    {{7.0, 34.5}, {33.0, 47.0}, 3.0},
    {{10.0, 47.0}, {36.5, 34.0}, 3.0},
    {{3.5, 47.0}, {39.5, 47.0}, 3.6},
};

// The shadow on the ground under the pile.
void drawShadow(QImage &canvas, double centreX)
{
    for (int y = 48; y < 52; ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const double dx = (x + 0.5 - centreX) / 19.5, dy = (y + 0.5 - 50.0) / 2.0;
            if (dx * dx + dy * dy <= 1.0)
                put(canvas, x, y, NearBlack);
        }
}

// A fixed scatter of values 0..7, so the bark grain looks irregular but never changes.
int grain(int along, int band)
{
    unsigned h = unsigned(along) * 374761393u + unsigned(band) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h >> 16) & 7u);
}

// Bark: charred on top where the flames lick it, light brown streaked with brown in the
// middle, brown underneath, all inside a near-black outline.
FireIndex barkColour(double along, double across, double radius)
{
    if (std::abs(across) > radius - 0.9)
        return NearBlack;
    const int band = int(std::floor(across * 1.5));
    // Streaks run along the log: neighbouring pixels of a band often share their grain.
    const int g = grain(int(along) / 2, band);
    if (across < -radius * 0.4)
        return g == 0 ? NearBlack : g == 1 ? LightBrown : DarkGrey;
    if (across < radius * 0.3)
        return g < 3 ? Brown : LightBrown;
    return g == 7 ? LightBrown : Brown;
}

// A cut end facing the viewer: rings inside a near-black rim, with the glowing orange
// heart at the left end and pale pink fresh wood at the right end.
FireIndex cutEndColour(double ring, bool leftEnd)
{
    if (ring > 0.78)
        return NearBlack;
    if (leftEnd)
        return ring < 0.42 ? Orange : LightBrown;
    return ring > 0.55 && ring < 0.62 ? LightBrown : PalePink;
}

void drawLog(QImage &canvas, const Log &log, double shiftX)
{
    const QPointF from = log.left + QPointF(shiftX, 0), to = log.right + QPointF(shiftX, 0);
    const QPointF axis = to - from;
    const double length = std::hypot(axis.x(), axis.y());
    const QPointF unit = axis / length;
    const QPointF down(-unit.y(), unit.x());
    const double endWidth = log.radius * 0.8;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QPointF p = QPointF(x + 0.5, y + 0.5) - from;
            const double along = QPointF::dotProduct(p, unit);
            const double across = QPointF::dotProduct(p, down);
            if (std::abs(across) > log.radius)
                continue;
            const auto ring = [&](double fromEnd) {
                return std::hypot(fromEnd / endWidth, across / log.radius);
            };
            if (ring(along) <= 1.0)
                put(canvas, x, y, cutEndColour(ring(along), true));
            else if (ring(along - length) <= 1.0)
                put(canvas, x, y, cutEndColour(ring(along - length), false));
            else if (along > 0 && along < length)
                put(canvas, x, y, barkColour(along, across, log.radius));
        }
    }
}

// A flame tongue: widest at its base, narrowing to a tip that leans sideways, with an
// optional wobble that makes its edges ragged.
struct Tongue
{
    double x;
    double top;
    double base;
    double halfWidth;
    double lean;
    double wobble = 0.0;
};

bool inTongue(const Tongue &tongue, double px, double py)
{
    if (py < tongue.top || py > tongue.base)
        return false;
    const double fromTip = (py - tongue.top) / (tongue.base - tongue.top);
    const double centre = tongue.x + tongue.lean * (1.0 - fromTip) * (1.0 - fromTip) +
                          tongue.wobble * std::sin(py * 0.55 + tongue.x) * (1.0 - fromTip);
    return std::abs(px - centre) <= tongue.halfWidth * std::pow(fromTip, 0.6);
}

// Flames end just inside the logs, so the rows below them show nothing but the pile.
constexpr int kFlameFloor = 44;

void drawTongues(QImage &canvas, std::initializer_list<Tongue> tongues, FireIndex colour)
{
    for (int y = 0; y <= kFlameFloor; ++y)
        for (int x = 0; x < canvas.width(); ++x)
            for (const Tongue &tongue : tongues)
                if (inTongue(tongue, x + 0.5, y + 0.5)) {
                    put(canvas, x, y, colour);
                    break;
                }
}

void drawSparks(QImage &canvas, std::initializer_list<QPoint> sparks, FireIndex colour)
{
    for (const QPoint &spark : sparks)
        put(canvas, spark.x(), spark.y(), colour);
}

// The near-white hot core just above the logs, streaked with red flickers and touched with
// pale pink along its upper edge.
void drawCore(QImage &canvas, double centreX, double halfWidth)
{
    const double centreY = 37.5, halfHeight = 5.0;
    for (int y = 0; y <= kFlameFloor; ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const double dx = (x + 0.5 - centreX) / halfWidth, dy = (y + 0.5 - centreY) / halfHeight;
            if (dx * dx + dy * dy <= 1.0)
                put(canvas, x, y, NearWhite);
        }
    const double c = centreX;
    drawTongues(canvas, {{c - 6, 33, 40, 1.0, -1.0}, {c + 1, 32, 40, 1.0, 1.5}, {c + 6.5, 34, 40, 0.9, 1.0}},
                Red);
    drawSparks(canvas, {{int(c) - 3, 33}, {int(c) + 4, 33}, {int(c) - 9, 35}, {int(c) + 9, 35}}, PalePink);
}

// Centre of the log pile in the first frame, in coarse pixels.
constexpr double kPileCentre = 21.5;

} // namespace

void drawLogs(QImage &coarse, int shiftX)
{
    drawShadow(coarse, kPileCentre + shiftX);
    for (const Log &log : kPile)
        drawLog(coarse, log, shiftX);
}

QImage logPicture()
{
    QImage coarse = coarseCanvas(92, 106);
    drawLogs(coarse, 0);
    return doubled(coarse);
}

namespace {

// Broad, ragged flames: orange outer tongues up to the top edge around yellow inner ones.
QImage firstFrame()
{
    QImage canvas = coarseCanvas(92, 106);
    drawTongues(canvas,
                {{5, 15, 39, 3.5, -3, 1.0},
                 {10, 4, 42, 6, -3, 1.5},
                 {16, 0, 42, 5.5, -1, 1.2},
                 {21.5, 7, 42, 6, 1, 1.0},
                 {27, 0, 42, 6, 2.5, 1.5},
                 {33, 5, 42, 6, 3, 1.2},
                 {38.5, 17, 39, 3.5, 3.5, 1.0}},
                Orange);
    drawTongues(canvas,
                {{11, 18, 42, 4, -2, 1.0},
                 {17, 9, 42, 4.5, -1, 1.0},
                 {23, 17, 42, 4.5, 1, 1.0},
                 {28.5, 8, 42, 4.5, 2, 1.0},
                 {34, 19, 42, 3.5, 1.5, 1.0}},
                Yellow);
    drawCore(canvas, kPileCentre, 12.5);
    drawLogs(canvas, 0);
    return toIndexed(doubled(canvas), fireTable(), White);
}

// Narrower flames, mostly yellow and highest in the middle, with orange flickers and sparks
// broken off near the top and the upper corners.
QImage secondFrame()
{
    // The logs lie one coarse pixel (two stored pixels) further left than in the first frame,
    // which makes up for the frame's place two pixels to the right.
    constexpr int shift = -1;
    const double c = kPileCentre + shift;
    QImage canvas = coarseCanvas(86, 106);
    drawTongues(canvas, {{c, 1, 42, 9.5, 0.5, 1.0}, {c - 7, 17, 42, 6, -1.5}, {c + 7, 15, 42, 6, 1.5}},
                Orange);
    drawTongues(canvas,
                {{c - 11, 5, 12, 2.2, -1.5},
                 {c + 12, 3, 10, 2.2, 1.5},
                 {c - 4, 0, 3, 1.2, -0.5},
                 {c - 17, 0, 4, 1.5, -1},
                 {c + 18, 0, 3, 1.5, 1},
                 {c - 15, 15, 20, 1.6, -1},
                 {c + 15, 12, 18, 1.6, 1}},
                Orange);
    drawSparks(canvas, {{2, 9}, {40, 7}, {8, 1}, {33, 0}, {13, 19}, {30, 4}}, Orange);
    drawSparks(canvas, {{5, 14}, {37, 12}, {25, 0}}, Yellow);
    drawTongues(canvas, {{c, 3, 42, 8, 0.5, 1.0}, {c - 7, 19, 42, 4.5, -1.5}, {c + 7, 17, 42, 4.5, 1.5}},
                Yellow);
    drawCore(canvas, c, 10.5);
    drawLogs(canvas, shift);
    return toIndexed(doubled(canvas), fireTable(), White);
}

} // namespace

} // namespace campfire

QImage drawFire1()
{
    return campfire::firstFrame();
}

QImage drawFire2()
{
    return campfire::secondFrame();
}

} // namespace art
