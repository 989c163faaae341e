// Checks the game's application icon as Qt decodes it: three images, the stepped white sheet with
// its title band, black outline and grey wedge, and desktop PNGs that match the icon file.
#include <QImage>
#include <QImageReader>
#include <QtTest>

namespace {

constexpr QRgb black = 0x000000;
constexpr QRgb white = 0xFFFFFF;
constexpr QRgb lightCyan = 0x00FFFF;
constexpr QRgb silver = 0xC0C0C0;
constexpr QRgb darkGrey = 0x808080;

bool opaque(const QImage &image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qAlpha(image.pixel(x, y)) == 255;
}

QRgb colour(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

int firstOpaqueRow(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        if (opaque(image, x, y))
            return y;
    }
    return -1;
}

int lastOpaqueRow(const QImage &image, int x)
{
    for (int y = image.height() - 1; y >= 0; --y) {
        if (opaque(image, x, y))
            return y;
    }
    return -1;
}

// The sheet's left outline: the leftmost opaque column (the wedge stands on the right).
int sheetLeft(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x) {
        if (firstOpaqueRow(image, x) >= 0)
            return x;
    }
    return -1;
}

// The sheet's right outline: the rightmost column with black in it (the wedge is grey).
int sheetRight(const QImage &image)
{
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (opaque(image, x, y) && colour(image, x, y) == black)
                return x;
        }
    }
    return -1;
}

QString hex(QRgb rgb)
{
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void images_data();
    void images();
    void outlineIsBlack_data();
    void outlineIsBlack();
    void twoColourImageHasTheSameShape();
    void sheetPlacement();

    void steppedEdges_data();
    void steppedEdges();
    void wedgePointsRightFromTheLowerRight_data();
    void wedgePointsRightFromTheLowerRight();

    void desktopIcons_data();
    void desktopIcons();
    void largeDesktopIconsAreCrisp_data();
    void largeDesktopIconsAreCrisp();

private:
    QList<QImage> m_images;
};

void TestIcon::initTestCase()
{
    QImageReader reader(QStringLiteral(ICON_ICO_FILE), "ico");
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QCOMPARE(reader.imageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        m_images.append(image.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestIcon::images_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<QRgb>>("colours"); // every colour that shows, and no other

    QTest::newRow("32x32, 2 colours") << 0 << 32 << QList<QRgb>{black, white};
    const QList<QRgb> sixteen = {black, white, lightCyan, silver, darkGrey};
    QTest::newRow("32x32, 16 colours") << 1 << 32 << sixteen;
    QTest::newRow("16x16, 16 colours") << 2 << 16 << sixteen;
}

void TestIcon::images()
{
    QFETCH(int, index);
    QFETCH(int, size);
    QFETCH(QList<QRgb>, colours);

    const QImage &image = m_images[index];
    QCOMPARE(image.size(), QSize(size, size));

    QSet<QRgb> seen;
    int transparent = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            QVERIFY2(alpha == 0 || alpha == 255, "the mask is either on or off");
            if (alpha == 0)
                ++transparent;
            else
                seen.insert(colour(image, x, y));
        }
    }
    for (QRgb rgb : seen)
        QVERIFY2(colours.contains(rgb), qPrintable(hex(rgb) + " is not a colour of this image"));
    for (QRgb rgb : colours)
        QVERIFY2(seen.contains(rgb), qPrintable(hex(rgb) + " does not show"));
    // The sheet stands free: all four corners and a good share of the image are see-through.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        QVERIFY(!opaque(image, corner.x(), corner.y()));
    QVERIFY(transparent > size * size / 4);
}

void TestIcon::outlineIsBlack_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("32x32, 2 colours") << 0;
    QTest::newRow("32x32, 16 colours") << 1;
    QTest::newRow("16x16, 16 colours") << 2;
}

void TestIcon::outlineIsBlack()
{
    QFETCH(int, index);
    const QImage &image = m_images[index];

    // Every pixel of the sheet that touches the transparent surround is black; only the wedge,
    // which is drawn without an outline, may be grey there.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!opaque(image, x, y) || colour(image, x, y) == darkGrey)
                continue;
            const bool onEdge = !opaque(image, x - 1, y) || !opaque(image, x + 1, y) ||
                                !opaque(image, x, y - 1) || !opaque(image, x, y + 1);
            if (onEdge)
                QVERIFY2(
                    colour(image, x, y) == black,
                    qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(hex(colour(image, x, y)))));
        }
    }
}

void TestIcon::twoColourImageHasTheSameShape()
{
    const QImage &mono = m_images[0];
    const QImage &colourImage = m_images[1];
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QString at = QStringLiteral("(%1, %2)").arg(x).arg(y);
            QVERIFY2(opaque(mono, x, y) == opaque(colourImage, x, y), qPrintable(at));
            // The sheet's white and its black lines stay as they are.
            if (opaque(mono, x, y) &&
                (colour(colourImage, x, y) == white || colour(colourImage, x, y) == black))
                QVERIFY2(colour(mono, x, y) == colour(colourImage, x, y), qPrintable(at));
        }
    }
}

void TestIcon::sheetPlacement()
{
    // In the large image the sheet fills about x 5 to 22 and y 6 to 26.
    const QImage &image = m_images[1];
    QRect sheet;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (opaque(image, x, y) && colour(image, x, y) != darkGrey)
                sheet |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(qAbs(sheet.left() - 5) <= 1, qPrintable(QString::number(sheet.left())));
    QVERIFY2(qAbs(sheet.right() - 22) <= 1, qPrintable(QString::number(sheet.right())));
    QVERIFY2(qAbs(sheet.top() - 6) <= 1, qPrintable(QString::number(sheet.top())));
    QVERIFY2(qAbs(sheet.bottom() - 26) <= 1, qPrintable(QString::number(sheet.bottom())));
}

void TestIcon::steppedEdges_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("stepWidth");
    QTest::newRow("32x32, 16 colours") << 1 << 4;
    QTest::newRow("16x16, 16 colours") << 2 << 2;
}

void TestIcon::steppedEdges()
{
    QFETCH(int, index);
    QFETCH(int, stepWidth);
    const QImage &image = m_images[index];

    // Four steps between the two outlines, each one pixel lower than the one before, at the top
    // and at the bottom alike.
    const int left = sheetLeft(image);
    const int right = sheetRight(image);
    QCOMPARE(right - left - 1, 4 * stepWidth);
    const int firstTop = firstOpaqueRow(image, left + 1);
    const int firstBottom = lastOpaqueRow(image, left + 1);
    for (int x = left + 1; x < right; ++x) {
        const int step = (x - left - 1) / stepWidth;
        const int top = firstOpaqueRow(image, x);
        const int bottom = lastOpaqueRow(image, x);
        const QString column = QStringLiteral("column %1").arg(x);
        QVERIFY2(top == firstTop + step, qPrintable(column));
        QVERIFY2(bottom == firstBottom + step, qPrintable(column));

        // The title band: a light-cyan line between two black ones, a silver line beneath.
        const QList<QRgb> band = {colour(image, x, top), colour(image, x, top + 1), colour(image, x, top + 2),
                                  colour(image, x, top + 3)};
        QVERIFY2(band == QList<QRgb>({black, lightCyan, black, silver}), qPrintable(column));
        // The bottom edge: black, with silver shading above it.
        QVERIFY2(colour(image, x, bottom) == black, qPrintable(column));
        QVERIFY2(colour(image, x, bottom - 1) == silver, qPrintable(column));
        QVERIFY2(colour(image, x, top + 4) == white, qPrintable(column));
    }
}

void TestIcon::wedgePointsRightFromTheLowerRight_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("32x32, 16 colours") << 1;
    QTest::newRow("16x16, 16 colours") << 2;
}

void TestIcon::wedgePointsRightFromTheLowerRight()
{
    QFETCH(int, index);
    const QImage &image = m_images[index];
    const int right = sheetRight(image);
    const int middle = (firstOpaqueRow(image, right) + lastOpaqueRow(image, right)) / 2;

    // Row by row, the grey run starts at the sheet's right outline; the longest run is the tip.
    QList<int> runs;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (opaque(image, x, y) && colour(image, x, y) == darkGrey) {
                QVERIFY2(x == right + 1 + run, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
                QVERIFY2(y > middle, qPrintable(QStringLiteral("row %1 is above the sheet's middle").arg(y)));
                ++run;
            }
        }
        if (run > 0)
            runs.append(run);
    }
    QVERIFY(runs.size() >= 3);
    const auto tip = std::max_element(runs.cbegin(), runs.cend()) - runs.cbegin();
    QVERIFY(tip > 0 && tip < runs.size() - 1);
    QVERIFY(std::is_sorted(runs.cbegin(), runs.cbegin() + tip + 1));
    QVERIFY(std::is_sorted(runs.crbegin(), runs.crend() - tip));
}

void TestIcon::desktopIcons_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::newRow("16x16") << QStringLiteral(ICON_PNG_DIR "/16x16/doreruda.png") << 2;
    QTest::newRow("32x32") << QStringLiteral(ICON_PNG_DIR "/32x32/doreruda.png") << 1;
}

void TestIcon::desktopIcons()
{
    QFETCH(QString, file);
    QFETCH(int, index);

    // The PNGs are written from the icon file; a stale one would show another picture.
    const QImage png(file);
    QVERIFY2(!png.isNull(), qPrintable(file));
    QCOMPARE(png.convertToFormat(QImage::Format_ARGB32), m_images[index]);
}

void TestIcon::largeDesktopIconsAreCrisp_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("index");
    // Software centres ask for 64 pixels at least; each size is a whole multiple of its image.
    QTest::newRow("48x48, 16x16 three times") << 48 << 2;
    QTest::newRow("64x64, 32x32 twice") << 64 << 1;
    QTest::newRow("128x128, 32x32 four times") << 128 << 1;
    QTest::newRow("256x256, 32x32 eight times") << 256 << 1;
}

void TestIcon::largeDesktopIconsAreCrisp()
{
    QFETCH(int, size);
    QFETCH(int, index);

    const QString file = QStringLiteral(ICON_PNG_DIR "/%1x%1/doreruda.png").arg(size);
    const QImage png = QImage(file).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!png.isNull(), qPrintable(file));
    QCOMPARE(png.size(), QSize(size, size));

    // Every pixel of the icon file's image is a square of one colour, its own, with no blend of
    // neighbours at the edges: the picture stays the pixel art it is drawn as.
    const QImage &art = m_images[index];
    const int scale = size / art.width();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb want = art.pixel(x / scale, y / scale);
            const QRgb got = png.pixel(x, y);
            if (qAlpha(want) == 0 ? qAlpha(got) != 0 : got != want)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, the icon's pixel (%4, %5) is %6")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got, 8, 16)
                                     .arg(x / scale)
                                     .arg(y / scale)
                                     .arg(want, 8, 16)));
        }
}

QTEST_GUILESS_MAIN(TestIcon)
#include "tst_icon.moc"
