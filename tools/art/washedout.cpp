// Draws the washed-out campfire: the wet log pile with a few embers and thin smoke wisps.
#include "campfire.h"
#include "pictures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace art {

namespace campfire {

QList<QRgb> washedOutTable()
{
    QList<QRgb> table(256, qRgb(255, 255, 255));
    const QRgb colours[] = {0xff000808, 0xff5a6363, 0xff6b6b6b, 0xff737373, 0xff7b7373,
                            0xff7b7b73, 0xff7b7b7b, 0xff84735a, 0xff848484, 0xff8c7b73,
                            0xff94945a, 0xff949494, 0xffad4a00, 0xffbd7b4a, 0xffce0000,
                            0xffef8c00, 0xffefad9c, 0xffefde00, 0xffefefef, 0xffffffff};
    std::copy(std::begin(colours), std::end(colours), table.begin());
    return table;
}

namespace {

constexpr int kWidth = 78;
constexpr int kHeight = 64;
constexpr int kTransparent = 19;

// Where this picture's top-left corner lies in the first campfire frame, so that the logs
// stay exactly where they were while the fire burned.
constexpr QPoint kPlaceInFirstFrame(4, 41);

// Smoke greys, from the warm dark shades just over the wet wood to the cool pale ones
// higher up; each pair is a wisp's middle and its softer edge.
struct SmokeShade
{
    QRgb middle;
    QRgb edge;
};
const SmokeShade kLowSmoke{0xff5a6363, 0xff84735a};
const SmokeShade kWarmSmoke{0xff7b7373, 0xff8c7b73};
const SmokeShade kMidSmoke{0xff737373, 0xff7b7b73};
const SmokeShade kHighSmoke{0xff7b7b7b, 0xff848484};
const SmokeShade kTopSmoke{0xff848484, 0xff949494};

SmokeShade shadeAt(double height)
{
    if (height < 0.12)
        return kLowSmoke;
    if (height < 0.3)
        return kWarmSmoke;
    if (height < 0.55)
        return kMidSmoke;
    if (height < 0.8)
        return kHighSmoke;
    return kTopSmoke;
}

// A wisp of smoke winding up from (startX, startY) to the top edge.
struct Wisp
{
    double startX;
    int startY;
    double drift; // sideways travel per row, going up
    double sway;  // width of the winding
    double phase;
};

double wispX(const Wisp &wisp, int y)
{
    const double risen = wisp.startY - y;
    return wisp.startX + wisp.drift * risen +
           wisp.sway * std::sin(risen * 0.33 + wisp.phase) * (risen / wisp.startY);
}

void drawWisp(QImage &picture, const Wisp &wisp)
{
    for (int y = 0; y <= wisp.startY; ++y) {
        const double height = 1.0 - double(y) / wisp.startY;
        const SmokeShade shade = shadeAt(height);
        const double centre = wispX(wisp, y);
        // The wisp thins out as it rises; its edge pixels get the softer shade.
        const double halfWidth = height < 0.4 ? 1.0 : 0.7;
        for (int x = int(centre) - 2; x <= int(centre) + 2; ++x) {
            if (x < 0 || x >= picture.width())
                continue;
            const double distance = std::abs(x + 0.5 - centre);
            if (distance < halfWidth * 0.6)
                picture.setPixel(x, y, shade.middle);
            else if (distance < halfWidth + 0.4 && qAlpha(picture.pixel(x, y)) == 0)
                picture.setPixel(x, y, shade.edge);
        }
    }
}

// The last glowing bits, on the logs where they cross.
void drawEmbers(QImage &picture)
{
    const QRgb yellow = 0xffefde00, red = 0xffce0000;
    for (const QPoint p : {QPoint(35, 37), QPoint(41, 35), QPoint(28, 33), QPoint(49, 34)})
        picture.setPixel(p, yellow);
    for (const QPoint p :
         {QPoint(36, 37), QPoint(38, 36), QPoint(42, 36), QPoint(29, 33), QPoint(48, 33), QPoint(44, 38)})
        picture.setPixel(p, red);
}

} // namespace

} // namespace campfire

QImage drawWashedOut()
{
    using namespace campfire;
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (const Wisp &wisp :
         {Wisp{36.5, 37, -0.22, 2.5, 0.0}, Wisp{40.5, 37, 0.02, 3.0, 2.0}, Wisp{44.5, 37, 0.25, 2.0, 4.0}})
        drawWisp(picture, wisp);
    QPainter painter(&picture);
    painter.drawImage(QPoint(0, 0), logPicture(), QRect(kPlaceInFirstFrame, picture.size()));
    painter.end();
    drawEmbers(picture);
    return toIndexed(picture, washedOutTable(), kTransparent);
}

} // namespace art
