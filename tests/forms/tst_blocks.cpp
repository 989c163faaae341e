// Tests a picture kept one pixel a block of 2 x 2 (a device pixel ratio of 1/2), as the game keeps
// its largest picture: drawn in place under every clip a window's repaint may give, at whole and at
// fractional offsets and at other densities, each block shows its one pixel, and nothing outside the
// clip or the picture's place changes.
#include "fixture.h"

#include <forms/image.h>

#include <QPainter>
#include <QTest>

using namespace fixture;

namespace {

const QColor kBack(0x10, 0x20, 0x30);

// A picture of 7 x 5 pixels, every pixel its own colour; with alpha, some of them half or wholly
// transparent.
QImage blocks(QImage::Format format)
{
    QImage image(7, 5, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = format == QImage::Format_RGB32 ? 255 : (x + y) % 3 * 127;
            image.setPixelColor(x, y, QColor(40 * x, 50 * y, 200 - 20 * x - 10 * y, alpha));
        }
    image.setDevicePixelRatio(0.5);
    return image;
}

// What a window shows of one picture pixel: that pixel alone drawn unscaled over the back colour.
QColor over(const QImage &picture, QPoint pixel)
{
    QImage source = picture.copy(QRect(pixel, QSize(1, 1)));
    source.setDevicePixelRatio(1);
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(kBack);
    QPainter painter(&one);
    painter.drawImage(0, 0, source);
    painter.end();
    return one.pixelColor(0, 0);
}

} // namespace

class TestBlocks : public QObject
{
    Q_OBJECT

private slots:
    void eachBlockShowsItsPixel_data();
    void eachBlockShowsItsPixel();
    void otherDensitiesAsTheScaledPicture_data();
    void otherDensitiesAsTheScaledPicture();
};

void TestBlocks::eachBlockShowsItsPixel_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QPoint>("shift"); // where the painter's origin lies on the canvas
    QTest::addColumn<QRect>("clip");   // in the painter's coordinates; empty: none
    // Clips starting and ending inside a block and on its edges, crossing the picture's edges, and
    // taller than one band of rows.
    const QRect clips[] = {QRect(),           QRect(4, 6, 14, 10), QRect(5, 7, 1, 1),   QRect(5, 6, 3, 4),
                           QRect(6, 9, 4, 3), QRect(0, 0, 9, 8),   QRect(11, 12, 9, 9), QRect(7, 6, 1, 10)};
    const QPoint shifts[] = {QPoint(0, 0), QPoint(1, 0), QPoint(0, 3), QPoint(3, 1)};
    for (const int format : {int(QImage::Format_RGB32), int(QImage::Format_ARGB32_Premultiplied)})
        for (const QPoint shift : shifts)
            for (const QRect &clip : clips)
                QTest::addRow("format %d, origin %d,%d, clip %d,%d %dx%d", format, shift.x(), shift.y(),
                              clip.x(), clip.y(), clip.width(), clip.height())
                    << format << shift << clip;
}

void TestBlocks::eachBlockShowsItsPixel()
{
    QFETCH(int, format);
    QFETCH(QPoint, shift);
    QFETCH(QRect, clip);
    const QImage picture = blocks(QImage::Format(format));
    const QRect place(4, 6, 14, 10); // two pixels of the window a picture pixel, either way
    const forms::Image image({.kind = forms::Kind::Image,
                              .name = "imgBlocks",
                              .place = rect(place.x(), place.y(), place.width(), place.height()),
                              .picture = picture});
    QCOMPARE(image.bounds(), place);

    QImage canvas(24, 24, QImage::Format_RGB32);
    canvas.fill(kBack);
    QPainter painter(&canvas);
    painter.translate(shift);
    if (!clip.isNull())
        painter.setClipRect(clip);
    image.paint(painter);
    painter.end();

    const QRect shown = clip.isNull() ? place : place & clip;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QPoint at = QPoint(x, y) - shift; // in the painter's coordinates
            const QPoint inPlace = at - place.topLeft();
            const QColor expected =
                shown.contains(at) ? over(picture, QPoint(inPlace.x() / 2, inPlace.y() / 2)) : kBack;
            if (canvas.pixelColor(x, y).rgb() != expected.rgb())
                QFAIL(qPrintable(QStringLiteral("canvas pixel %1,%2 is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(canvas.pixelColor(x, y).name(), expected.name())));
        }
}

void TestBlocks::otherDensitiesAsTheScaledPicture_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QPointF>("shift");
    QTest::newRow("half a pixel off") << 1.0 << QPointF(0.5, 0.25);
    QTest::newRow("density 1.5") << 1.5 << QPointF(0, 0);
    QTest::newRow("density 2") << 2.0 << QPointF(1, 1);
}

// Where the window's pixels are not the painter's, the picture comes out as the painter itself draws
// it in its place, scaled.
void TestBlocks::otherDensitiesAsTheScaledPicture()
{
    QFETCH(qreal, scale);
    QFETCH(QPointF, shift);
    const QImage picture = blocks(QImage::Format_ARGB32_Premultiplied);
    const QRect place(4, 6, 14, 10);
    const forms::Image image({.kind = forms::Kind::Image,
                              .name = "imgBlocks",
                              .place = rect(place.x(), place.y(), place.width(), place.height()),
                              .picture = picture});
    const auto draw = [&](const std::function<void(QPainter &)> &paint) {
        QImage canvas(48, 48, QImage::Format_RGB32);
        canvas.fill(kBack);
        QPainter painter(&canvas);
        painter.translate(shift);
        painter.scale(scale, scale);
        painter.setClipRect(QRect(5, 7, 9, 6));
        paint(painter);
        return canvas;
    };
    QCOMPARE(draw([&](QPainter &painter) { image.paint(painter); }),
             draw([&](QPainter &painter) { painter.drawImage(QRectF(place), picture); }));
}

QTEST_MAIN(TestBlocks)
#include "tst_blocks.moc"
