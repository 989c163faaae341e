// Checks the pictures the game carries against their stored files: each built-in picture, drawn at its
// own size, shows every pixel of its file as Qt decodes that file, transparent where the file is
// transparent, at every display density; and it is drawn from the program's own data, the same pixels
// every time, never a copy, and the farmyard, drawn in 2 x 2 blocks, in a quarter of the memory.
#include <assets/assets.h>

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTest>

namespace {

using Picture = QImage (*)();

QImage decode(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        qFatal("cannot read %s: %s", qPrintable(path), qPrintable(reader.errorString()));
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A pixel as the screen shows it over a background: fully transparent pixels show nothing.
QRgb seen(QRgb pixel)
{
    return qAlpha(pixel) == 0 ? 0 : pixel;
}

// The picture drawn at its own size over a colour, as the windows draw it, at a display density.
QImage drawnOver(const QImage &picture, const QColor &ground, qreal density = 1)
{
    const QSizeF size = picture.deviceIndependentSize();
    QImage canvas((size * density).toSize(), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(density);
    canvas.fill(ground);
    QPainter painter(&canvas);
    painter.drawImage(QRectF(QPointF(0, 0), size), picture);
    painter.end();
    return canvas;
}

// The picture drawn at its own size, transparency kept.
QImage drawn(const QImage &picture)
{
    QImage canvas(picture.deviceIndependentSize().toSize(), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), picture.deviceIndependentSize()), picture);
    painter.end();
    return canvas;
}

} // namespace

class TestBuiltInPictures : public QObject
{
    Q_OBJECT
private slots:
    void samePixelsAsTheStoredFile_data();
    void samePixelsAsTheStoredFile();
    void drawnLikeTheStoredFile_data();
    void drawnLikeTheStoredFile();
    void drawnFromTheProgramsData_data();
    void drawnFromTheProgramsData();
    void keptOnePixelABlock_data();
    void keptOnePixelABlock();
};

namespace {

void pictureRows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<void *>("picture");
    // The stored files, as the tests' resources hold them.
    const auto row = [](const char *name, const char *path, Picture picture) {
        QTest::newRow(name) << QString::fromLatin1(path) << reinterpret_cast<void *>(picture);
    };
    row("title", ":/pictures/title.bmp", assets::title);
    row("background", ":/pictures/background.bmp", assets::background);
    row("sun", ":/pictures/sun.bmp", assets::sun);
    row("fire1", ":/pictures/fire1.gif", assets::fire1);
    row("fire2", ":/pictures/fire2.gif", assets::fire2);
    row("bucket", ":/pictures/bucket.gif", assets::bucket);
    row("inventory bucket", ":/pictures/bucket.bmp", assets::inventoryBucket);
    row("washed-out", ":/pictures/washedout.gif", assets::washedOut);
    row("creature", ":/pictures/quib.jpg", assets::quib);
    row("icon 16", ":/icon/16x16/doreruda.png", assets::icon16);
    row("icon 32", ":/icon/32x32/doreruda.png", assets::icon32);
}

Picture pictureOf(void *picture)
{
    return reinterpret_cast<Picture>(picture);
}

} // namespace

void TestBuiltInPictures::samePixelsAsTheStoredFile_data()
{
    pictureRows();
}

void TestBuiltInPictures::samePixelsAsTheStoredFile()
{
    QFETCH(QString, path);
    QFETCH(void *, picture);
    const QImage stored = decode(path);
    const QImage builtIn = drawn(pictureOf(picture)());
    QCOMPARE(builtIn.size(), stored.size());
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            if (seen(builtIn.pixel(x, y)) != seen(stored.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, the file has %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(builtIn.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(stored.pixel(x, y), 8, 16, QLatin1Char('0'))));
}

void TestBuiltInPictures::drawnLikeTheStoredFile_data()
{
    pictureRows();
}

// Over two different grounds, so that a pixel made transparent or opaque by mistake shows, and at
// the display densities the game is played at, where a picture kept one pixel a block must come out
// as the stored one scaled.
void TestBuiltInPictures::drawnLikeTheStoredFile()
{
    QFETCH(QString, path);
    QFETCH(void *, picture);
    const QImage stored = decode(path);
    const QImage builtIn = pictureOf(picture)();
    for (const qreal density : {1.0, 1.5, 2.0})
        for (const QColor &ground : {QColor(Qt::white), QColor(0x12, 0x34, 0x56)})
            QCOMPARE(drawnOver(builtIn, ground, density), drawnOver(stored, ground, density));
}

void TestBuiltInPictures::drawnFromTheProgramsData_data()
{
    pictureRows();
}

// No decoding and no copy: every call gives a picture over the same pixels, which nothing may
// change, and in a form the painter draws without converting it first.
void TestBuiltInPictures::drawnFromTheProgramsData()
{
    QFETCH(void *, picture);
    const QImage first = pictureOf(picture)();
    const QImage second = pictureOf(picture)();
    QVERIFY(!first.isNull());
    QCOMPARE(first.constBits(), second.constBits());
    const QList<QImage::Format> direct = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied};
    QVERIFY2(direct.contains(first.format()), qPrintable(QString::number(int(first.format()))));
    // Drawing it leaves the program's pixels where they were.
    drawnOver(first, Qt::white);
    QCOMPARE(first.constBits(), second.constBits());
}

void TestBuiltInPictures::keptOnePixelABlock_data()
{
    QTest::addColumn<void *>("picture");
    QTest::addColumn<QSize>("size");
    // The farmyard is drawn in 2 x 2 blocks, and at 1000 kB whole it is the one picture worth it.
    QTest::newRow("background") << reinterpret_cast<void *>(&assets::background) << QSize(640, 400);
}

// The large picture drawn in 2 x 2 blocks keeps one pixel a block: a quarter of the memory.
void TestBuiltInPictures::keptOnePixelABlock()
{
    QFETCH(void *, picture);
    QFETCH(QSize, size);
    const QImage builtIn = pictureOf(picture)();
    QCOMPARE(builtIn.deviceIndependentSize(), QSizeF(size));
    QCOMPARE(builtIn.size(), size / 2);
}

QTEST_MAIN(TestBuiltInPictures)
#include "tst_builtinpictures.moc"
