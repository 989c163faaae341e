// Checks the stored farmyard background and sun pictures: their BMP layout, their palette, the
// colours each may use, the background's 2 x 2 blocks and the sun's fit against the sky behind it.
#include <support/bytes.h>

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>
#include <algorithm>

using testsupport::le16;
using testsupport::le32;
using testsupport::readBytes;

namespace {

constexpr int kSkyBlue = 13;

// Where the sun's image lies on the background picture: its window place less the background's.
constexpr QPoint kSunOnBackground(209 - 5, 59 - 50);

// The scene palette, in the order every 4-bit scene picture stores it.
const QList<QRgb> kScenePalette = {
    0xff000000, 0xff777777, 0xffcc8855, 0xff001111, 0xff4455ff, 0xff008800, 0xffbb5500, 0xffdd0000,
    0xffff9900, 0xffffee00, 0xff00ee00, 0xffffbbaa, 0xffff22aa, 0xff7788ff, 0xffcccccc, 0xffffffff,
};

QImage readPicture(const QString &path)
{
    return QImage::fromData(readBytes(path), "BMP");
}

} // namespace

class TestBackgroundPictures : public QObject
{
    Q_OBJECT

private slots:
    void storedFormat_data();
    void storedFormat();
    void storedPixels_data();
    void storedPixels();
    void usedColours_data();
    void usedColours();
    void backgroundIsMadeOfBlocks();
    void sunHasNoVisibleEdge();
    void sunSitsOnSky();
};

void TestBackgroundPictures::storedFormat_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("fileSize");

    QTest::newRow("background") << ":/pictures/background.bmp" << 640 << 400 << 128118;
    QTest::newRow("sun") << ":/pictures/sun.bmp" << 41 << 39 << 1054;
}

void TestBackgroundPictures::storedFormat()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, fileSize);

    const QByteArray bytes = readBytes(path);
    QCOMPARE(bytes.size(), fileSize);
    QVERIFY(bytes.startsWith("BM"));
    QCOMPARE(le32(bytes, 2), quint32(fileSize));
    QCOMPARE(le32(bytes, 10), 14u + 40u + 16u * 4u); // pixels follow headers and a 16-entry table
    QCOMPARE(le32(bytes, 14), 40u);                  // the plain Windows information header
    QCOMPARE(qint32(le32(bytes, 18)), width);
    QCOMPARE(qint32(le32(bytes, 22)), height); // positive: bottom row first
    QCOMPARE(le16(bytes, 26), quint16(1));
    QCOMPARE(le16(bytes, 28), quint16(4));
    QCOMPARE(le32(bytes, 30), 0u); // uncompressed
    QCOMPARE(le32(bytes, 46), 16u);

    QList<QRgb> stored;
    for (int i = 0; i < 16; ++i) {
        const char *entry = bytes.constData() + 54 + 4 * i;
        stored.append(qRgb(uchar(entry[2]), uchar(entry[1]), uchar(entry[0])));
    }
    QCOMPARE(stored, kScenePalette);

    const QImage picture = readPicture(path);
    QCOMPARE(picture.size(), QSize(width, height));
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    QCOMPARE(picture.colorTable(), kScenePalette);
}

void TestBackgroundPictures::storedPixels_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("background") << ":/pictures/background.bmp";
    QTest::newRow("sun") << ":/pictures/sun.bmp";
}

// Decodes the pixel bytes by hand (rows bottom first, padded to 4 bytes, the left pixel of each
// byte in its high half) and expects what Qt's reader makes of the file.
void TestBackgroundPictures::storedPixels()
{
    QFETCH(QString, path);

    const QByteArray bytes = readBytes(path);
    const QImage picture = readPicture(path);
    QVERIFY(!picture.isNull());
    const int rowBytes = ((picture.width() * 4 + 31) / 32) * 4;
    const int offset = int(le32(bytes, 10));
    QCOMPARE(bytes.size(), offset + rowBytes * picture.height());

    for (int y = 0; y < picture.height(); ++y) {
        const auto *row = reinterpret_cast<const uchar *>(bytes.constData()) + offset +
                          (picture.height() - 1 - y) * rowBytes;
        for (int x = 0; x < picture.width(); ++x) {
            const int index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0f;
            if (index != picture.pixelIndex(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is stored as %3 but reads as %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(index)
                                     .arg(picture.pixelIndex(x, y))));
        }
    }
}

void TestBackgroundPictures::usedColours_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<int>>("indices");

    QTest::newRow("background") << ":/pictures/background.bmp"
                                << QList<int>{0, 1, 2, 4, 5, 6, 8, 9, 10, 13, 14, 15};
    QTest::newRow("sun") << ":/pictures/sun.bmp" << QList<int>{3, 8, 9, 13};
}

// Each picture uses exactly its own set of palette entries: none outside it, and all of them.
void TestBackgroundPictures::usedColours()
{
    QFETCH(QString, path);
    QFETCH(QList<int>, indices);

    const QImage picture = readPicture(path);
    QVERIFY(!picture.isNull());
    QSet<int> used;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            used.insert(picture.pixelIndex(x, y));
    }
    QList<int> usedSorted = used.values();
    std::sort(usedSorted.begin(), usedSorted.end());
    QCOMPARE(usedSorted, indices);
}

void TestBackgroundPictures::backgroundIsMadeOfBlocks()
{
    const QImage background = readPicture(":/pictures/background.bmp");
    QVERIFY(!background.isNull());
    for (int y = 0; y < background.height(); y += 2) {
        for (int x = 0; x < background.width(); x += 2) {
            const int index = background.pixelIndex(x, y);
            if (background.pixelIndex(x + 1, y) != index || background.pixelIndex(x, y + 1) != index ||
                background.pixelIndex(x + 1, y + 1) != index)
                QFAIL(qPrintable(QStringLiteral("the block at %1, %2 is not of one colour").arg(x).arg(y)));
        }
    }
}

// The sun's rays stop short of its edges, so its rectangle shows nowhere against the sky.
void TestBackgroundPictures::sunHasNoVisibleEdge()
{
    const QImage sun = readPicture(":/pictures/sun.bmp");
    QVERIFY(!sun.isNull());
    for (int y = 0; y < sun.height(); ++y) {
        for (int x = 0; x < sun.width(); ++x) {
            const bool onEdge = x == 0 || y == 0 || x == sun.width() - 1 || y == sun.height() - 1;
            if (onEdge && sun.pixelIndex(x, y) != kSkyBlue)
                QFAIL(qPrintable(QStringLiteral("the sun's edge at %1, %2 is not sky blue").arg(x).arg(y)));
        }
    }
}

// Every sky-blue pixel of the sun falls on sky blue in the background, so the sun's opaque
// rectangle merges with the sky.
void TestBackgroundPictures::sunSitsOnSky()
{
    const QImage background = readPicture(":/pictures/background.bmp");
    const QImage sun = readPicture(":/pictures/sun.bmp");
    QVERIFY(!background.isNull());
    QVERIFY(!sun.isNull());
    QVERIFY(background.rect().contains(QRect(kSunOnBackground, sun.size())));

    int skyPixels = 0;
    for (int y = 0; y < sun.height(); ++y) {
        for (int x = 0; x < sun.width(); ++x) {
            if (sun.pixelIndex(x, y) != kSkyBlue)
                continue;
            ++skyPixels;
            const QPoint under = kSunOnBackground + QPoint(x, y);
            if (background.pixelIndex(under) != kSkyBlue)
                QFAIL(qPrintable(QStringLiteral("the sun's sky at %1, %2 lies on colour %3 at %4, %5")
                                     .arg(x)
                                     .arg(y)
                                     .arg(background.pixelIndex(under))
                                     .arg(under.x())
                                     .arg(under.y())));
        }
    }
    QVERIFY(skyPixels > 0);
}

QTEST_GUILESS_MAIN(TestBackgroundPictures)
#include "tst_backgroundpictures.moc"
