// Draws the farmyard background: a summer farmyard painted in 2 x 2 blocks of the scene palette,
// one function per thing in it, from the distant sky to the grass in front.
#include "pictures.h"

#include <QPoint>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace art {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kBlock = 2;

// One colour, or a checkerboard of two: block colours alternate like the squares of a board.
struct Paint
{
    int even;
    int odd;
    int at(int bx, int by) const { return (bx + by) % 2 == 0 ? even : odd; }
};

constexpr Paint plain(int colour)
{
    return {colour, colour};
}

constexpr Paint checker(int a, int b)
{
    return {a, b};
}

// A repeatable scatter of numbers 0 to 255, so the artwork comes out the same on every run.
int noise(int x, int y, int salt)
{
    quint32 h = quint32(x) * 374761393u + quint32(y) * 668265263u + quint32(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 0xff);
}

bool insidePolygon(const std::vector<QPoint> &corners, int x, int y)
{
    bool inside = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const QPoint a = corners[i], b = corners[j];
        if ((a.y() > y) != (b.y() > y) && x < (b.x() - a.x()) * double(y - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

// The picture at block resolution. Every drawing call takes coordinates in pixels of the finished
// 640 x 400 picture, as the farmyard is described, and paints the blocks whose centres it covers.
class Canvas
{
public:
    static constexpr int kBlocksWide = kWidth / kBlock;
    static constexpr int kBlocksHigh = kHeight / kBlock;

    Canvas() : m_blocks(kBlocksWide * kBlocksHigh, Black) {}

    int at(int bx, int by) const { return m_blocks[by * kBlocksWide + bx]; }

    void plotBlock(int bx, int by, Paint paint)
    {
        if (bx >= 0 && by >= 0 && bx < kBlocksWide && by < kBlocksHigh)
            m_blocks[by * kBlocksWide + bx] = paint.at(bx, by);
    }

    // Paints each block with paintAt(x, y) of its centre in picture pixels, where that gives a paint.
    template <typename PaintAt> void paintEach(PaintAt paintAt)
    {
        for (int by = 0; by < kBlocksHigh; ++by) {
            for (int bx = 0; bx < kBlocksWide; ++bx) {
                if (const std::optional<Paint> paint = paintAt(bx * kBlock + 1, by * kBlock + 1))
                    plotBlock(bx, by, *paint);
            }
        }
    }

    // Paints every block whose centre, in picture pixels, satisfies inside(x, y).
    template <typename Inside> void fillWhere(Inside inside, Paint paint)
    {
        paintEach([&](int x, int y) { return inside(x, y) ? std::optional(paint) : std::nullopt; });
    }

    // x0 <= x < x1, y0 <= y < y1.
    void fillRect(int x0, int y0, int x1, int y1, Paint paint)
    {
        fillWhere([=](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, paint);
    }

    void fillPolygon(const std::vector<QPoint> &corners, Paint paint)
    {
        fillWhere([&](int x, int y) { return insidePolygon(corners, x, y); }, paint);
    }

    void fillEllipse(double cx, double cy, double rx, double ry, Paint paint)
    {
        fillWhere(
            [=](int x, int y) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                return dx * dx + dy * dy <= 1.0;
            },
            paint);
    }

    // A straight stroke of about width picture pixels, as a square brush dragged along it.
    void drawLine(QPointF from, QPointF to, Paint paint, int width = kBlock)
    {
        const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
        const int steps = std::max(1, int(std::ceil(length)));
        const int brush = std::max(1, width / kBlock);
        for (int i = 0; i <= steps; ++i) {
            const QPointF p = from + (to - from) * (double(i) / steps);
            const int bx = int(std::floor(p.x() / kBlock)) - (brush - 1) / 2;
            const int by = int(std::floor(p.y() / kBlock)) - (brush - 1) / 2;
            for (int dy = 0; dy < brush; ++dy) {
                for (int dx = 0; dx < brush; ++dx)
                    plotBlock(bx + dx, by + dy, paint);
            }
        }
    }

    // Every block doubled into a 2 x 2 square of the finished picture.
    QImage doubled() const
    {
        QImage image(kWidth, kHeight, QImage::Format_Indexed8);
        image.setColorTable(QList<QRgb>(kScenePalette.begin(), kScenePalette.end()));
        for (int y = 0; y < kHeight; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < kWidth; ++x)
                row[x] = uchar(at(x / kBlock, y / kBlock));
        }
        return image;
    }

private:
    std::vector<int> m_blocks;
};

// Sky blue everywhere at first; the things of the farmyard cover most of it.
void drawSky(Canvas &canvas)
{
    canvas.fillRect(0, 0, kWidth, kHeight, plain(SkyBlue));
}

// A low blue ridge on the horizon behind the barn and the silo.
void drawHills(Canvas &canvas)
{
    canvas.fillWhere(
        [](int x, int y) {
            const double top = 130 + 6 * std::sin(x / 31.0) + 3 * std::sin(x / 11.0 + 1.0);
            return y >= top && y < 160;
        },
        plain(Blue));
}

// Strips of crops and dirt tracks fanning out from the barn towards the viewer.
void drawFields(Canvas &canvas)
{
    struct Strip
    {
        double degrees; // width of the strip, seen from the barn
        Paint paint;
    };
    const Strip strips[] = {
        {12, plain(BrightGreen)}, {4, checker(Tan, Brown)},
        {10, plain(DarkGreen)},   {9, checker(BrightGreen, DarkGreen)},
        {3, plain(Tan)},          {11, plain(BrightGreen)},
        {6, plain(Brown)},        {10, checker(BrightGreen, DarkGreen)},
        {4, checker(Tan, Brown)}, {12, plain(DarkGreen)},
        {8, plain(BrightGreen)},  {3, plain(Tan)},
    };
    const QPointF vanishing(300, 138);
    canvas.paintEach([&](int x, int y) -> std::optional<Paint> {
        if (y < 146 + 4 * std::sin(x / 19.0))
            return std::nullopt;
        const double degrees = std::atan2(x - vanishing.x(), y - vanishing.y()) * 180 / std::numbers::pi;
        double edge = -80;
        for (size_t i = 0;; i = (i + 1) % std::size(strips)) {
            edge += strips[i].degrees;
            if (degrees < edge)
                return strips[i].paint;
        }
    });
}

// Wall and door of the barn and of its lower wing.
void drawBarnWalls(Canvas &canvas)
{
    const Paint paleYellow = checker(Yellow, SkyBlue);
    canvas.fillRect(204, 100, 336, 166, paleYellow);
    canvas.fillRect(336, 112, 390, 164, paleYellow);
    canvas.drawLine({212, 100}, {212, 165}, plain(White));
    canvas.drawLine({334, 100}, {334, 165}, plain(White));
    canvas.drawLine({388, 114}, {388, 163}, plain(White));
    // The big door, with its frame, and a hayloft hatch above it.
    canvas.fillRect(250, 118, 286, 166, plain(White));
    canvas.fillRect(254, 122, 282, 166, plain(Black));
    canvas.fillRect(262, 104, 276, 114, plain(Black));
    // A small window in the wing.
    canvas.fillRect(354, 126, 370, 140, plain(Black));
    canvas.drawLine({336, 112}, {390, 112}, plain(Black));
}

// The barn's two olive roofs: the big main roof and the lean-to of the wing.
void drawBarnRoofs(Canvas &canvas)
{
    const Paint olive = checker(Orange, DarkGreen);
    canvas.fillPolygon({{204, 102}, {226, 52}, {326, 52}, {344, 102}}, olive);
    canvas.drawLine({226, 52}, {326, 52}, plain(Black));
    canvas.drawLine({204, 102}, {344, 102}, plain(Black));
    canvas.drawLine({204, 102}, {226, 52}, plain(Black));
    canvas.drawLine({326, 52}, {344, 102}, plain(Black));
    canvas.fillPolygon({{330, 114}, {340, 84}, {384, 88}, {394, 116}}, olive);
    canvas.drawLine({340, 84}, {384, 88}, plain(Black));
    canvas.drawLine({330, 114}, {394, 114}, plain(Black));
    canvas.drawLine({384, 88}, {394, 114}, plain(Black));
}

void drawBarn(Canvas &canvas)
{
    drawBarnWalls(canvas);
    drawBarnRoofs(canvas);
}

// A white silo, shaded light grey on its right, with a domed top and ring seams.
void drawSilo(Canvas &canvas)
{
    const double left = 392, right = 424, top = 74, bottom = 156, domeHeight = 19;
    const double middle = (left + right) / 2, radius = (right - left) / 2;
    canvas.paintEach([=](int x, int y) -> std::optional<Paint> {
        if (x < left || x >= right || y >= bottom)
            return std::nullopt;
        const double dx = (x - middle) / radius, dy = (y - top) / domeHeight;
        if (y < top && dx * dx + dy * dy > 1.0)
            return std::nullopt;
        if (x < middle)
            return plain(White);
        if (x < right - 8)
            return checker(White, LightGrey);
        return plain(LightGrey);
    });
    for (double y = top; y < bottom; y += 16)
        canvas.drawLine({left, y}, {right - 2, y + 2}, plain(LightGrey));
}

// One leaf: a small dark-green oval inside a black outline.
void drawLeaf(Canvas &canvas, QPointF centre, double rx, double ry)
{
    canvas.fillEllipse(centre.x(), centre.y(), rx + 2, ry + 2, plain(Black));
    canvas.fillEllipse(centre.x(), centre.y(), rx, ry, plain(DarkGreen));
}

// Leafy branches hanging in from the top right, with sky between the hanging strands.
void drawTree(Canvas &canvas)
{
    struct Strand
    {
        QPointF root;
        QPointF end;
    };
    const Strand strands[] = {
        {{372, 0}, {366, 56}},  {{392, 0}, {384, 44}},  {{420, 0}, {428, 70}},  {{446, 0}, {440, 118}},
        {{466, 0}, {472, 136}}, {{486, 0}, {480, 104}}, {{500, 0}, {502, 130}},
    };
    // The thick crown along the top edge.
    for (int x = 364; x < 512; x += 10) {
        for (int y = 2; y < 34; y += 9)
            drawLeaf(canvas, {x + noise(x, y, 1) % 7 - 3.0, y + noise(x, y, 2) % 5 + 2.0}, 7, 5);
    }
    for (const Strand &strand : strands) {
        canvas.drawLine(strand.root, strand.end, plain(Black));
        const int leaves = int((strand.end.y() - strand.root.y()) / 9);
        for (int i = 1; i <= leaves; ++i) {
            const QPointF stem = strand.root + (strand.end - strand.root) * (double(i) / leaves);
            const double side = (i % 2 == 0 ? 1 : -1) * 6.0;
            drawLeaf(canvas, {stem.x() + side, stem.y()}, 6, 4);
        }
    }
}

// The tall weathered building on the right: grey vertical boards with black seams.
void drawGreyBuilding(Canvas &canvas)
{
    const int left = 506, bottom = 286;
    canvas.fillRect(left, 0, kWidth, bottom, plain(MidGrey));
    // Weathering: pale streaks running down the boards.
    for (int bx = left / kBlock; bx < Canvas::kBlocksWide; ++bx) {
        for (int by = 0; by < bottom / kBlock; ++by) {
            if (noise(bx, by / 6, 3) < 40)
                canvas.plotBlock(bx, by, checker(LightGrey, MidGrey));
        }
    }
    for (int x = left + 24; x < kWidth; x += 14)
        canvas.fillRect(x, 0, x + 2, bottom, plain(Black));
    // The shaded left edge where it turns away from the light.
    canvas.fillRect(left, 0, left + 12, bottom, checker(Black, MidGrey));
    canvas.fillRect(left, 0, left + 2, bottom, plain(Black));
    // A narrow window with a light-grey frame.
    canvas.fillRect(514, 90, 536, 180, plain(LightGrey));
    canvas.fillRect(518, 94, 532, 176, plain(Black));
    canvas.fillRect(518, 132, 532, 134, plain(LightGrey));
    canvas.fillRect(left, bottom - 4, kWidth, bottom, plain(Black));
}

// The shed's roof over the top left, edged by a black and grey eave that slants down to the right.
void drawShedRoof(Canvas &canvas)
{
    canvas.fillPolygon({{0, 0}, {162, 0}, {208, 52}, {0, 52}}, checker(DarkGreen, Tan));
    // The eave's underside, in shadow, between the gable and the roof's edge.
    canvas.fillPolygon({{194, 44}, {200, 44}, {230, 80}, {222, 84}, {198, 56}}, plain(Black));
    canvas.drawLine({162, 2}, {228, 80}, plain(Black), 4);
    canvas.drawLine({156, 4}, {220, 80}, plain(MidGrey), 4);
    canvas.drawLine({0, 50}, {204, 50}, plain(Black), 4);
    canvas.drawLine({0, 46}, {200, 46}, plain(MidGrey));
}

// The grey side wall at the far left, with its black window opening.
void drawShedSideWall(Canvas &canvas)
{
    canvas.fillPolygon({{0, 52}, {62, 52}, {62, 240}, {0, 282}}, plain(MidGrey));
    for (int x = 14; x < 60; x += 16)
        canvas.drawLine({double(x), 56}, {double(x), 270 - x * 0.6}, checker(Black, MidGrey));
    canvas.fillRect(0, 110, 26, 170, plain(Black));
    canvas.fillRect(26, 108, 30, 172, plain(LightGrey));
    canvas.fillRect(0, 170, 30, 174, plain(LightGrey));
    canvas.fillRect(60, 52, 64, 240, plain(Black));
}

// The white clapboard gable end facing the yard, with its dark open doorway.
void drawShedGable(Canvas &canvas)
{
    canvas.fillRect(64, 52, 200, 238, plain(White));
    for (int y = 62; y < 238; y += 10)
        canvas.fillRect(64, y, 200, y + 2, plain(LightGrey));
    // A corner board on the right edge.
    canvas.fillRect(198, 52, 206, 238, plain(LightGrey));
    canvas.fillRect(204, 52, 208, 238, plain(Black));
    // The doorway and its frame.
    canvas.fillRect(116, 116, 164, 232, plain(Brown));
    canvas.fillRect(120, 120, 160, 232, plain(Black));
    canvas.fillRect(62, 236, 208, 240, plain(Black));
}

void drawShed(Canvas &canvas)
{
    drawShedSideWall(canvas);
    drawShedGable(canvas);
    drawShedRoof(canvas);
}

// A single brown post with one rail slanting from it down to the ground on the right.
void drawFence(Canvas &canvas)
{
    canvas.fillPolygon({{230, 176}, {300, 218}, {300, 228}, {228, 190}}, plain(Black));
    canvas.fillPolygon({{230, 179}, {298, 220}, {298, 225}, {228, 187}}, plain(Brown));
    canvas.fillPolygon({{210, 166}, {220, 160}, {230, 166}, {230, 226}, {210, 226}}, plain(Black));
    canvas.fillPolygon({{213, 167}, {220, 163}, {227, 167}, {227, 224}, {213, 224}}, plain(Brown));
    canvas.fillRect(214, 170, 218, 222, checker(Tan, Brown));
}

// The flagstone path from the shed door across the yard: stones are the cells around scattered
// centres, and a crack runs wherever two cells meet.
void drawStonePath(Canvas &canvas)
{
    const std::vector<QPoint> outline = {{114, 232}, {164, 232}, {240, 236}, {380, 242},
                                         {464, 246}, {474, 270}, {464, 294}, {380, 298},
                                         {250, 302}, {100, 302}, {98, 272}};
    std::vector<QPointF> centres;
    for (int row = 0, y = 230; y < 312; ++row, y += 14) {
        for (int x = 84 + (row % 2) * 17; x < 500; x += 34)
            centres.push_back({x + noise(x, y, 4) % 25 - 12.0, y + noise(x, y, 5) % 9 - 4.0});
    }
    const Paint stoneColours[] = {plain(Tan), plain(Brown), plain(MidGrey), checker(Tan, Brown), plain(Tan)};
    canvas.paintEach([&](int x, int y) -> std::optional<Paint> {
        if (!insidePolygon(outline, x, y))
            return std::nullopt;
        // Distances are measured with heights doubled, so stones lie flat in perspective.
        double nearest = 1e9, second = 1e9;
        size_t nearestIndex = 0;
        for (size_t i = 0; i < centres.size(); ++i) {
            const double d = std::hypot(x - centres[i].x(), 2 * (y - centres[i].y()));
            if (d < nearest) {
                second = nearest;
                nearest = d;
                nearestIndex = i;
            } else if (d < second) {
                second = d;
            }
        }
        if (second - nearest < 2.5)
            return plain(Black);
        return stoneColours[noise(int(nearestIndex), 0, 8) % std::size(stoneColours)];
    });
    // A few small puddles of sky left from the rain.
    canvas.fillEllipse(186, 276, 10, 4, plain(SkyBlue));
    canvas.fillEllipse(318, 258, 12, 3, plain(SkyBlue));
    canvas.fillEllipse(412, 284, 8, 3, plain(SkyBlue));
}

// A wooden wagon wheel leaning on the shed's lower left corner.
void drawWagonWheel(Canvas &canvas)
{
    const QPointF hub(50, 232);
    const double rx = 48, ry = 42;
    auto radius = [=](int x, int y) {
        const double dx = (x - hub.x()) / rx, dy = (y - hub.y()) / ry;
        return std::sqrt(dx * dx + dy * dy);
    };
    for (int spoke = 0; spoke < 10; ++spoke) {
        const double angle = spoke * std::numbers::pi / 5 + 0.2;
        const QPointF rim(hub.x() + rx * std::cos(angle), hub.y() + ry * std::sin(angle));
        canvas.drawLine(hub, rim, plain(Black), 6);
        canvas.drawLine(hub, rim, plain(Brown), 2);
    }
    canvas.fillWhere([&](int x, int y) { return radius(x, y) <= 1.0 && radius(x, y) > 0.88; }, plain(Black));
    canvas.fillWhere([&](int x, int y) { return radius(x, y) <= 0.92 && radius(x, y) > 0.8; }, plain(Brown));
    canvas.fillWhere([&](int x, int y) { return radius(x, y) <= 0.8 && radius(x, y) > 0.74; }, plain(Black));
    canvas.fillEllipse(hub.x(), hub.y(), 12, 11, plain(Black));
    canvas.fillEllipse(hub.x(), hub.y(), 9, 8, plain(MidGrey));
    canvas.fillEllipse(hub.x() - 2, hub.y() - 2, 3, 2, plain(LightGrey));
}

// One blade of grass leaning a little to one side.
void drawBlade(Canvas &canvas, int x, int y, int height, int lean, int colour)
{
    canvas.drawLine({double(x), double(y)}, {double(x + lean), double(y - height)}, plain(colour));
}

// A tuft: a few blades fanning out from one root, now and then one of them yellow.
void drawTuft(Canvas &canvas, int x, int y, int height, int seed)
{
    const int blades = 3 + seed % 3;
    for (int i = 0; i < blades; ++i) {
        // Outer blades lean further out and stand lower, so the tuft fans open.
        const double spread = i - (blades - 1) / 2.0;
        const int lean = int(spread * height / 4);
        const int colour = noise(seed, i, 10) < 45 ? Yellow : BrightGreen;
        const int bladeHeight = height - int(std::abs(spread)) * 2 + noise(seed, i, 11) % 4;
        drawBlade(canvas, x + int(spread * 2), y, bladeHeight, lean, colour);
    }
}

// Dark-green grass across the front, with bright tufts along its top edge and a light patch at
// the left.
void drawGrass(Canvas &canvas)
{
    auto grassTop = [](int x) { return 290 + 3 * std::sin(x / 13.0); };
    canvas.fillWhere([&](int x, int y) { return y >= grassTop(x); }, plain(DarkGreen));
    for (int x = 0; x < kWidth; x += 10) {
        const int n = noise(x, 0, 6);
        drawTuft(canvas, x + n % 5, int(grassTop(x)) + 6 + n % 12, 8 + n % 8, n);
    }
    // Smaller tufts further down, thinning out towards the bottom.
    for (int y = 310; y < 350; y += 10) {
        for (int x = (y / 10 % 2) * 12; x < kWidth; x += 24) {
            const int n = noise(x, y, 7);
            if (n < 170 - (y - 310) * 3)
                drawTuft(canvas, x + n % 11, y + n % 5, 6 + n % 5, n);
        }
    }
    // The light patch lies flat on top of the tufts beneath it.
    canvas.fillEllipse(100, 300, 72, 11, plain(LightGrey));
    canvas.fillEllipse(100, 302, 68, 8, checker(BrightGreen, DarkGreen));
    canvas.fillEllipse(96, 304, 46, 4, plain(BrightGreen));
}

// A wooden barrel against the grey building: tan staves, brown hoops, a grey lid.
void drawBarrel(Canvas &canvas)
{
    const double centre = 510, top = 234, bottom = 300;
    auto halfWidth = [=](double y) {
        return 30 + 5 * std::sin(std::numbers::pi * (y - top) / (bottom - top));
    };
    auto inBody = [=](int x, int y, double inset) {
        return y >= top && y < bottom - inset && std::abs(x - centre) <= halfWidth(y) - inset;
    };
    canvas.fillWhere([&](int x, int y) { return inBody(x, y, 0); }, plain(Black));
    canvas.fillWhere([&](int x, int y) { return inBody(x, y, 3); }, plain(Tan));
    // Stave seams follow the barrel's bulge.
    for (int stave = -2; stave <= 2; ++stave) {
        canvas.fillWhere(
            [&](int x, int y) {
                return inBody(x, y, 3) && std::abs(x - (centre + stave * halfWidth(y) / 3)) < 1.5;
            },
            checker(Brown, Tan));
    }
    canvas.fillWhere([&](int x, int y) { return inBody(x, y, 3) && x > centre + 18; }, checker(Tan, Brown));
    for (double hoop : {246.0, 286.0}) {
        canvas.fillWhere([&](int x, int y) { return inBody(x, y, 2) && std::abs(y - hoop) < 5; },
                         plain(Black));
        canvas.fillWhere([&](int x, int y) { return inBody(x, y, 3) && std::abs(y - hoop) < 3; },
                         plain(Brown));
    }
    canvas.fillEllipse(centre, top, halfWidth(top) + 1, 9, plain(Black));
    canvas.fillEllipse(centre, top, halfWidth(top) - 3, 6, plain(MidGrey));
    canvas.fillEllipse(centre - 6, top - 1, 10, 2, plain(LightGrey));
}

} // namespace

QImage drawBackground()
{
    Canvas canvas;
    drawSky(canvas);
    drawHills(canvas);
    drawFields(canvas);
    drawBarn(canvas);
    drawSilo(canvas);
    drawTree(canvas);
    drawGreyBuilding(canvas);
    drawShed(canvas);
    drawFence(canvas);
    drawStonePath(canvas);
    drawWagonWheel(canvas);
    drawGrass(canvas);
    drawBarrel(canvas);
    return canvas.doubled();
}

} // namespace art
