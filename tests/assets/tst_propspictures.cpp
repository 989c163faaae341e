// Checks the stored campfire, washed-out campfire, bucket, creature and title pictures: their
// file layouts, colour tables, transparency, what they show, and how they fit each other and
// the background at their places in the windows.
#include <support/bytes.h>
#include <support/model.h>

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>
#include <optional>

using testsupport::be16;
using testsupport::byteAt;
using testsupport::le16;
using testsupport::le32;
using testsupport::readBytes;

namespace {

// Window places of the scene's images, as the model has them.
const QPoint kFire1Place = model::picture("fire1").rect.topLeft();
const QPoint kFire2Place = model::picture("fire2").rect.topLeft();
const QPoint kWashedOutPlace = model::picture("out").rect.topLeft();
const QPoint kBucketPlace = model::picture("water").rect.topLeft();
// Window places share one origin, so subtracting this from another picture's place gives that
// picture's top left corner in background pixels, as bucketShowsTheSceneAroundIt does.
const QPoint kBackgroundPlace = model::picture("Image1").rect.topLeft();
// Where the title picture holds the creature.
constexpr QPoint kCreatureInTitle(115, 0);

// The order is the order in the file's colour table. White stands last, at position 9, which is
// the transparent index gifLayout expects of both fires; campfireTables relies on it being last.
const QList<QRgb> kFireColours = {0xff000808, 0xff6b6b6b, 0xffad4a00, 0xffbd7b4a, 0xffce0000,
                                  0xffef8c00, 0xffefad9c, 0xffefde00, 0xffefefef, 0xffffffff};
// Twenty colours, again with the transparent white last, at position 19. A colour added here moves
// that position, so the index in gifLayout_data must move with it.
const QList<QRgb> kWashedOutColours = {0xff000808, 0xff5a6363, 0xff6b6b6b, 0xff737373, 0xff7b7373,
                                       0xff7b7b73, 0xff7b7b7b, 0xff84735a, 0xff848484, 0xff8c7b73,
                                       0xff94945a, 0xff949494, 0xffad4a00, 0xffbd7b4a, 0xffce0000,
                                       0xffef8c00, 0xffefad9c, 0xffefde00, 0xffefefef, 0xffffffff};
// Positions matter as much as colours: the bucket tests look colours up by stored index, for
// example 15 for white, 6 for brown and 2 for tan.
const QList<QRgb> kScenePalette = {
    0xff000000, 0xff777777, 0xffcc8855, 0xff001111, 0xff4455ff, 0xff008800, 0xffbb5500, 0xffdd0000,
    0xffff9900, 0xffffee00, 0xff00ee00, 0xffffbbaa, 0xffff22aa, 0xff7788ff, 0xffcccccc, 0xffffffff,
};

// Colours of the campfire's bark, which no flame, ember or smoke uses.
const QSet<QRgb> kBark = {0xffad4a00, 0xffbd7b4a};

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kNearWhite = 0xffefefef;
constexpr QRgb kCreaturePink = 0xfff9e5ee;

// No format name is given, so Qt recognises the format from the data. Converting to 32 bits with
// plain alpha lets pixel() be compared directly with constants such as 0xffad4a00, whichever file
// type the picture came from. Data that cannot be decoded gives a null picture of size 0 x 0.
QImage readPicture(const QString &path)
{
    return QImage::fromData(readBytes(path)).convertToFormat(QImage::Format_ARGB32);
}

// The structure of a GIF file, as far as the game's pictures need it.
struct GifLayout
{
    QByteArray signature;
    int screenWidth = 0;
    int screenHeight = 0;
    // Starts at the value gifLayout rejects, as interlaced and ended do below, so a file whose
    // blocks were not reached cannot pass by default.
    bool globalTable = true;
    int images = 0;
    int controlExtensions = 0;
    int otherExtensions = 0;
    // Describes the last control extension met: true if no image had come before it. With one
    // image and one extension, as gifLayout demands, that fixes their order.
    bool controlBeforeImage = false;
    bool transparentFlag = false;
    int transparentIndex = -1;
    QRect imageRect;
    bool interlaced = true;
    // Holds colours in file order, so a position in the list is a pixel index. Tables of several
    // images would be joined end to end; gifLayout rules that out by requiring one image.
    QList<QRgb> localTable;
    bool ended = false;
};

// Skips a chain of data sub-blocks; returns the offset after its terminator.
qsizetype skipSubBlocks(const QByteArray &bytes, qsizetype at)
{
    // A sub-block is a count byte followed by that many data bytes, and a count of 0 ends the
    // chain. For 02 aa bb 00 at offset 0, the offset goes from 0 to 3, finds the 0 and 4 is
    // returned. If the data runs out first, the result lies past the end, which also stops the
    // loop in readGifLayout.
    while (at < bytes.size() && byteAt(bytes, at) != 0)
        at += 1 + byteAt(bytes, at);
    return at + 1;
}

// Walks the file block by block without decoding pixels. Each branch must leave the offset on the
// next introducer byte, or the following block is misread. Nothing is reported as an error here:
// the fields keep what was found and gifLayout judges them.
GifLayout readGifLayout(const QByteArray &bytes)
{
    GifLayout gif;
    gif.signature = bytes.left(6);
    gif.screenWidth = le16(bytes, 6);
    gif.screenHeight = le16(bytes, 8);
    const uint screenFlags = byteAt(bytes, 10);
    gif.globalTable = screenFlags & 0x80;
    // The signature takes 6 bytes and the screen descriptor 7. A global table, if flagged, follows
    // with three bytes a colour; its low three flag bits n mean 2 << n entries, so n = 7 gives 256
    // colours and 768 bytes to skip.
    qsizetype at = 13 + (gif.globalTable ? 3 * (2 << (screenFlags & 7)) : 0);
    while (at < bytes.size()) {
        const uint introducer = byteAt(bytes, at);
        // The trailer byte. Reaching it is the one way ended becomes true, so a truncated file is
        // told apart from a complete one.
        if (introducer == 0x3b) {
            gif.ended = true;
            break;
        }
        if (introducer == 0x21) {
            // 0xf9 marks a graphic control extension. After the label come a size byte, the flags
            // at offset 3, two bytes of delay and the transparent index at offset 6; bit 0 of the
            // flags says whether that index is in use.
            if (byteAt(bytes, at + 1) == 0xf9) {
                ++gif.controlExtensions;
                gif.controlBeforeImage = gif.images == 0;
                gif.transparentFlag = byteAt(bytes, at + 3) & 1;
                gif.transparentIndex = int(byteAt(bytes, at + 6));
            } else {
                ++gif.otherExtensions;
            }
            // Offset 2 is past the introducer and the label, on the first count byte. Extensions
            // of either kind are built this way, so one skip serves both.
            at = skipSubBlocks(bytes, at + 2);
        } else if (introducer == 0x2c) {
            ++gif.images;
            // The descriptor stores left, top, width and height as 16-bit little-endian numbers
            // right after its separator byte.
            gif.imageRect =
                QRect(le16(bytes, at + 1), le16(bytes, at + 3), le16(bytes, at + 5), le16(bytes, at + 7));
            const uint flags = byteAt(bytes, at + 9);
            gif.interlaced = flags & 0x40;
            // The descriptor is 10 bytes long, so the offset now stands on the local colour table
            // or, without one, on the LZW code size.
            at += 10;
            if (flags & 0x80) {
                // The same size rule as for the global table: n = 3 gives the bucket's 16 entries
                // and n = 7 the campfires' 256.
                const int entries = 2 << (flags & 7);
                // The file offset moves along with the entry number, so after the loop it stands
                // on the LZW code size, just as it does when there is no table.
                for (int i = 0; i < entries; ++i, at += 3)
                    gif.localTable << qRgb(int(byteAt(bytes, at)), int(byteAt(bytes, at + 1)),
                                           int(byteAt(bytes, at + 2)));
            }
            at = skipSubBlocks(bytes, at + 1); // past the LZW code size and the image data
        } else {
            // Without a known introducer there is no length to skip by. Leaving with ended still
            // false makes gifLayout fail.
            break; // not a GIF block: the layout is broken
        }
    }
    return gif;
}

// The JPEG frame header and what comes before it.
struct JpegLayout
{
    bool startsWithImage = false;
    bool jfif = false;
    // Stays empty if the walk finds no frame header, which keeps a missing header distinct from
    // any marker value.
    std::optional<uint> frameMarker;
    int width = 0;
    int height = 0;
    QList<uint> sampling; // per component: horizontal << 4 | vertical
};

// Steps from marker to marker up to the first frame header, which gives the coding process, the
// size and the sampling. It stops there, before the compressed data, where bytes no longer follow
// the segment pattern.
JpegLayout readJpegLayout(const QByteArray &bytes)
{
    JpegLayout jpeg;
    jpeg.startsWithImage = byteAt(bytes, 0) == 0xff && byteAt(bytes, 1) == 0xd8;
    // The JFIF segment must come straight after the start marker: its marker at 2, its length at 4
    // and its name at 6. The explicit length 5 keeps the name's closing zero byte in the
    // comparison; without it the literal would end at four letters.
    jpeg.jfif =
        byteAt(bytes, 2) == 0xff && byteAt(bytes, 3) == 0xe0 && bytes.mid(6, 5) == QByteArray("JFIF\0", 5);
    // A segment's length counts its own two bytes but not the two marker bytes, hence the added 2.
    // A segment at offset 2 with length 16 therefore leads to the next marker at 20.
    for (qsizetype at = 2; byteAt(bytes, at) == 0xff && at + 4 <= bytes.size();
         at += 2 + be16(bytes, at + 2)) {
        const uint marker = byteAt(bytes, at + 1);
        // Frame headers use the range 0xc0 to 0xcf, except for three codes in it with other uses:
        // 0xc4 defines Huffman tables, 0xc8 is reserved and 0xcc sets arithmetic coding
        // conditions. Reading one of those as a frame would give a meaningless size.
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (!frame)
            continue;
        jpeg.frameMarker = marker;
        // The length and a one-byte sample precision come first, then the height before the width,
        // both big-endian. The component count is at offset 9, followed by three bytes per
        // component, of which the middle one is the sampling.
        jpeg.height = be16(bytes, at + 5);
        jpeg.width = be16(bytes, at + 7);
        for (uint c = 0; c < byteAt(bytes, at + 9); ++c)
            jpeg.sampling << byteAt(bytes, at + 11 + 3 * c);
        break;
    }
    return jpeg;
}

// Only the alpha counts, as the colour stored under a transparent pixel does not show.
bool isTransparent(QRgb pixel)
{
    return qAlpha(pixel) == 0;
}

// The largest difference in any one channel, with alpha ignored. White against kCreaturePink
// differs by 6, 26 and 17, so the distance is 26.
int colourDistance(QRgb a, QRgb b)
{
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// The pixel a picture placed at place shows at a window point; nullopt outside the picture.
std::optional<QRgb> pixelAt(const QImage &picture, QPoint place, QPoint windowPoint)
{
    // Moves the window point into the picture's own coordinates: with the picture at 10, 20,
    // window point 12, 25 is its pixel 2, 5. The bounds check comes before the read because
    // pixel() needs a valid position.
    const QPoint p = windowPoint - place;
    if (!picture.rect().contains(p))
        return std::nullopt;
    return picture.pixel(p);
}

// The bounding box, in window coordinates, of a placed picture's pixels with one of colours.
QRect boundsOf(const QImage &picture, QPoint place, const QSet<QRgb> &colours)
{
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. If no colour
    // matches it stays null, which callers can test with isEmpty().
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (colours.contains(picture.pixel(x, y)))
                bounds |= QRect(place + QPoint(x, y), QSize(1, 1));
    return bounds;
}

// The area is in the picture's own pixels, and parts of it outside the picture add nothing.
// Transparent pixels are left out explicitly because colourDistance ignores alpha. The default
// tolerance of 0 suits pictures stored without loss.
int countColour(const QImage &picture, const QRect &area, QRgb colour, int tolerance = 0)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, so both loops include
    // them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.rect().contains(x, y) && colourDistance(picture.pixel(x, y), colour) <= tolerance &&
                !isTransparent(picture.pixel(x, y)))
                ++count;
    return count;
}

} // namespace

// The tests keep no shared state: each reads its pictures afresh, so they can run alone or in any
// order. Qt Test runs a slot ending in _data first and then the slot of the same name once per
// row. The layout tests read raw file bytes, since a decoder hides details such as interlacing;
// the others mostly judge decoded pixels.
class TestPropsPictures : public QObject
{
    Q_OBJECT

private slots:
    void gifLayout_data();
    void gifLayout();
    void bmpLayout_data();
    void bmpLayout();
    void jpegLayout();
    void decodedSize_data();
    void decodedSize();
    void campfireTables_data();
    void campfireTables();
    void campfireTransparency_data();
    void campfireTransparency();
    void landmarks_data();
    void landmarks();
    void firesShareTheirLowestRows();
    void washedOutLogsLieUnderTheFire();
    void bucketGifMatchesBmp();
    void bucketShowsTheSceneAroundIt();
    void creatureColouring();
    void titleHoldsTheCreature();
    void titleLayout_data();
    void titleLayout();
};

// For the campfires, transparentIndex is the position of white in their colour lists; for the
// bucket it is white's place in the scene palette.
void TestPropsPictures::gifLayout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("tableSize");
    QTest::addColumn<int>("transparentIndex");

    QTest::newRow("fire1") << ":/pictures/fire1.gif" << QSize(92, 106) << 256 << 9;
    QTest::newRow("fire2") << ":/pictures/fire2.gif" << QSize(86, 106) << 256 << 9;
    QTest::newRow("washed-out") << ":/pictures/washedout.gif" << QSize(78, 64) << 256 << 19;
    QTest::newRow("bucket") << ":/pictures/bucket.gif" << QSize(45, 37) << 16 << 15;
}

void TestPropsPictures::gifLayout()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, tableSize);
    QFETCH(int, transparentIndex);

    const GifLayout gif = readGifLayout(readBytes(path));
    QCOMPARE(gif.signature, QByteArray("GIF89a"));
    QCOMPARE(QSize(gif.screenWidth, gif.screenHeight), size);
    // With no global table, the local table is the one the pixels use, so campfireTables and
    // bucketGifMatchesBmp can take it as the picture's palette.
    QVERIFY(!gif.globalTable);
    QCOMPARE(gif.images, 1);
    // The image fills the whole screen area, so its pixels need no offset when placed in the
    // window.
    QCOMPARE(gif.imageRect, QRect(QPoint(0, 0), size));
    QVERIFY(!gif.interlaced);
    QCOMPARE(gif.localTable.size(), tableSize);
    QCOMPARE(gif.controlExtensions, 1);
    QVERIFY(gif.controlBeforeImage);
    QVERIFY(gif.transparentFlag);
    QCOMPARE(gif.transparentIndex, transparentIndex);
    QCOMPARE(gif.otherExtensions, 0); // no loop or comment blocks
    QVERIFY(gif.ended);
}

void TestPropsPictures::bmpLayout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("fileSize");

    QTest::newRow("bucket") << ":/pictures/bucket.bmp" << QSize(45, 37) << 4 << 1006;
    QTest::newRow("title") << ":/pictures/title.bmp" << QSize(174, 59) << 24 << 30970;
}

void TestPropsPictures::bmpLayout()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, bitsPerPixel);
    QFETCH(int, fileSize);

    const QByteArray bytes = readBytes(path);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(bytes.size(), fileSize);
    QCOMPARE(le32(bytes, 2), quint32(fileSize));
    // The length of the information header. The fixed offsets used for the fields below, and 54
    // for the colour table, depend on it.
    QCOMPARE(le32(bytes, 14), 40u);
    QCOMPARE(int(le32(bytes, 18)), size.width());
    QCOMPARE(int(le32(bytes, 22)), size.height()); // positive: bottom row first
    QCOMPARE(le16(bytes, 26), 1);
    QCOMPARE(int(le16(bytes, 28)), bitsPerPixel);
    QCOMPARE(le32(bytes, 30), 0u); // uncompressed
    const int tableEntries = bitsPerPixel == 4 ? 16 : 0;
    // Rows are padded to a multiple of 4 bytes. The bucket's 45 pixels at 4 bits are 180 bits,
    // giving 24 bytes a row; the title's 174 at 24 bits are 4176 bits, giving 524.
    const int stride = (size.width() * bitsPerPixel + 31) / 32 * 4;
    QCOMPARE(le32(bytes, 10), quint32(14 + 40 + 4 * tableEntries));
    // Nothing may follow the pixels. The bucket comes to 54 + 64 + 24 * 37 = 1006 bytes and the
    // title to 54 + 524 * 59 = 30970.
    QCOMPARE(14 + 40 + 4 * tableEntries + stride * size.height(), fileSize);
    for (int i = 0; i < tableEntries; ++i) {
        const qsizetype at = 54 + 4 * i; // blue, green, red, reserved
        // qRgb() sets the alpha to 255, matching the opaque palette constants; the reserved byte
        // is not compared.
        QCOMPARE(qRgb(int(byteAt(bytes, at + 2)), int(byteAt(bytes, at + 1)), int(byteAt(bytes, at))),
                 kScenePalette.at(i));
    }
}

void TestPropsPictures::jpegLayout()
{
    const JpegLayout jpeg = readJpegLayout(readBytes(":/pictures/quib.jpg"));
    QVERIFY(jpeg.startsWithImage);
    QVERIFY(jpeg.jfif);
    // Comparing with an optional also fails cleanly if no frame header was found.
    QCOMPARE(jpeg.frameMarker, std::optional<uint>(0xc2)); // progressive
    QCOMPARE(QSize(jpeg.width, jpeg.height), QSize(36, 40));
    // 4:2:0: the luma sampled 2 x 2 against chroma 1 x 1.
    QCOMPARE(jpeg.sampling, QList<uint>({0x22, 0x11, 0x11}));
}

void TestPropsPictures::decodedSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    QTest::newRow("fire1") << ":/pictures/fire1.gif" << QSize(92, 106);
    QTest::newRow("fire2") << ":/pictures/fire2.gif" << QSize(86, 106);
    QTest::newRow("washed-out") << ":/pictures/washedout.gif" << QSize(78, 64);
    QTest::newRow("bucket gif") << ":/pictures/bucket.gif" << QSize(45, 37);
    QTest::newRow("bucket bmp") << ":/pictures/bucket.bmp" << QSize(45, 37);
    QTest::newRow("creature") << ":/pictures/quib.jpg" << QSize(36, 40);
    QTest::newRow("title") << ":/pictures/title.bmp" << QSize(174, 59);
}

// Complements the layout tests: those check the size written in the file, this one the size Qt
// decodes. A file that cannot be decoded fails too, as 0 x 0.
void TestPropsPictures::decodedSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    QCOMPARE(readPicture(path).size(), size);
}

void TestPropsPictures::campfireTables_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<QRgb>>("listed");

    QTest::newRow("fire1") << ":/pictures/fire1.gif" << kFireColours;
    QTest::newRow("fire2") << ":/pictures/fire2.gif" << kFireColours;
    QTest::newRow("washed-out") << ":/pictures/washedout.gif" << kWashedOutColours;
}

void TestPropsPictures::campfireTables()
{
    QFETCH(QString, path);
    QFETCH(QList<QRgb>, listed);

    const QList<QRgb> table = readGifLayout(readBytes(path)).localTable;
    QCOMPARE(table.size(), 256);
    // The listed colours must open the table in the same order. The rest, 246 entries for a fire
    // and 236 for the washed-out campfire, must be white padding.
    QCOMPARE(table.mid(0, listed.size()), listed);
    for (qsizetype i = listed.size(); i < table.size(); ++i)
        QCOMPARE(table.at(i), kWhite);

    // Every drawn pixel has one of the listed colours other than the transparent white, so
    // none of the white entries past the list is in use either.
    const QSet<QRgb> drawable(listed.begin(), listed.end() - 1);
    const QImage picture = readPicture(path);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Transparency is tested first because the transparent white was left out of drawable;
            // an opaque white pixel is reported as a failure.
            if (!isTransparent(pixel) && !drawable.contains(pixel))
                QFAIL(qPrintable(QString("pixel %1,%2 is %3").arg(x).arg(y).arg(pixel, 8, 16)));
        }
}

void TestPropsPictures::campfireTransparency_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("minimumCore");

    // The burning frames show their near-white core; the washed-out campfire has none.
    QTest::newRow("fire1") << ":/pictures/fire1.gif" << 40;
    QTest::newRow("fire2") << ":/pictures/fire2.gif" << 40;
    QTest::newRow("washed-out") << ":/pictures/washedout.gif" << 0;
}

void TestPropsPictures::campfireTransparency()
{
    QFETCH(QString, path);
    QFETCH(int, minimumCore);

    const QImage picture = readPicture(path);
    int transparent = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            transparent += isTransparent(picture.pixel(x, y));
    // The surround is see-through, all four corners included.
    QVERIFY(transparent > picture.width() * picture.height() / 4);
    for (const QPoint corner : {QPoint(0, 0), QPoint(picture.width() - 1, 0), QPoint(0, picture.height() - 1),
                                QPoint(picture.width() - 1, picture.height() - 1)})
        QVERIFY(isTransparent(picture.pixel(corner)));
    // A minimum of 0 is met by any count, so in the washed-out row the transparency checks above
    // decide the result.
    QVERIFY(countColour(picture, picture.rect(), kNearWhite) >= minimumCore);
}

// Each row asks for at least minimum pixels of one exact colour inside an area given in picture
// pixels, not window ones. The minimum sits below the area's size: the bucket's water band, for
// example, needs 50 of 22 * 3 = 66 pixels.
void TestPropsPictures::landmarks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("minimum");

    // These must equal entries of the campfire colour tables, as landmarks compares without
    // tolerance.
    const QRgb orange = 0xffef8c00, yellow = 0xffefde00, red = 0xffce0000, pink = 0xffefad9c;
    const QRgb brown = 0xffad4a00, charred = 0xff6b6b6b;
    const QString fire1 = ":/pictures/fire1.gif", fire2 = ":/pictures/fire2.gif";
    const QString out = ":/pictures/washedout.gif";

    QTest::newRow("fire1: orange tongues reach the top") << fire1 << orange << QRect(0, 0, 92, 2) << 4;
    QTest::newRow("fire1: broad flames") << fire1 << orange << QRect(0, 30, 12, 40) << 20;
    QTest::newRow("fire1: yellow inner flames") << fire1 << yellow << QRect(15, 20, 62, 60) << 800;
    QTest::newRow("fire1: core streaked red") << fire1 << red << QRect(10, 55, 72, 35) << 12;
    QTest::newRow("fire1: core touched pink") << fire1 << pink << QRect(10, 55, 72, 25) << 8;
    QTest::newRow("fire1: orange heart at the left end") << fire1 << orange << QRect(0, 85, 16, 21) << 8;
    QTest::newRow("fire1: pale pink right end") << fire1 << pink << QRect(72, 85, 20, 21) << 12;
    QTest::newRow("fire1: charred bark") << fire1 << charred << QRect(0, 60, 92, 46) << 30;
    QTest::newRow("fire1: bark") << fire1 << brown << QRect(0, 60, 92, 46) << 150;
    QTest::newRow("fire2: yellow highest in the middle") << fire2 << yellow << QRect(33, 6, 20, 10) << 60;
    QTest::newRow("fire2: flickers near the top") << fire2 << orange << QRect(0, 0, 86, 20) << 40;
    QTest::newRow("fire2: sparks in the upper left") << fire2 << orange << QRect(0, 0, 20, 40) << 8;
    QTest::newRow("fire2: sparks in the upper right") << fire2 << orange << QRect(66, 0, 20, 40) << 8;
    QTest::newRow("fire2: core streaked red") << fire2 << red << QRect(10, 55, 66, 35) << 12;
    QTest::newRow("washed-out: yellow embers") << out << yellow << QRect(20, 20, 40, 25) << 2;
    QTest::newRow("washed-out: red embers") << out << red << QRect(20, 20, 40, 25) << 2;
    QTest::newRow("washed-out: orange heart") << out << orange << QRect(0, 40, 16, 24) << 8;
    QTest::newRow("washed-out: pale pink end") << out << pink << QRect(62, 40, 16, 24) << 12;
    QTest::newRow("washed-out: charred bark") << out << charred << QRect(0, 20, 78, 44) << 30;
    const QString bucket = ":/pictures/bucket.bmp";
    // The bucket uses the scene palette, whose greys differ from the campfires': 0xff777777 here
    // against 0xff6b6b6b for charred bark.
    const QRgb blue = 0xff4455ff, lightGrey = 0xffcccccc, midGrey = 0xff777777, nearBlack = 0xff001111;
    QTest::newRow("bucket: water band") << bucket << blue << QRect(10, 5, 22, 3) << 50;
    QTest::newRow("bucket: light grey body") << bucket << lightGrey << QRect(8, 10, 28, 26) << 400;
    QTest::newRow("bucket: shaded left side") << bucket << midGrey << QRect(6, 10, 6, 26) << 40;
    QTest::newRow("bucket: rim outline at the top") << bucket << nearBlack << QRect(0, 0, 45, 1) << 10;
    QTest::newRow("bucket: handle curl at the right edge")
        << bucket << nearBlack << QRect(42, 15, 3, 15) << 6;
    QTest::newRow("bucket: ring on the left") << bucket << nearBlack << QRect(0, 8, 6, 10) << 5;
}

void TestPropsPictures::landmarks()
{
    QFETCH(QString, path);
    QFETCH(QRgb, colour);
    QFETCH(QRect, area);
    QFETCH(int, minimum);

    const int found = countColour(readPicture(path), area, colour);
    QVERIFY2(found >= minimum, qPrintable(QString("%1 pixels").arg(found)));
}

// Compares in window coordinates, because the frames differ in width, 92 against 86 pixels, and
// have places of their own. Matching rows keep the logs still when one frame replaces the other.
void TestPropsPictures::firesShareTheirLowestRows()
{
    const QImage fire1 = readPicture(":/pictures/fire1.gif");
    const QImage fire2 = readPicture(":/pictures/fire2.gif");
    int drawn = 0;
    // The first of fire1's 15 lowest rows: row 91 of its 106, moved to the window.
    const int firstRow = kFire1Place.y() + fire1.height() - 15;
    for (int y = firstRow; y < kFire1Place.y() + fire1.height(); ++y) {
        for (int x = kFire1Place.x(); x < kFire1Place.x() + fire1.width(); ++x) {
            // Always has a value, since both loops stay inside fire1's own rectangle.
            const QRgb first = *pixelAt(fire1, kFire1Place, {x, y});
            // Where fire2 does not reach, it counts as transparent, so fire1 must be transparent
            // there as well.
            const QRgb second = pixelAt(fire2, kFire2Place, {x, y}).value_or(qRgba(0, 0, 0, 0));
            const bool same = isTransparent(first) ? isTransparent(second) : first == second;
            if (!same)
                QFAIL(qPrintable(QString("window pixel %1,%2 differs").arg(x).arg(y)));
            drawn += !isTransparent(first);
        }
    }
    // Two blank strips would match too. This asks for more than 900 drawn pixels out of 15 * 92 =
    // 1380.
    QVERIFY(drawn > 15 * 60); // the logs lie across these rows
}

void TestPropsPictures::washedOutLogsLieUnderTheFire()
{
    const QImage fire1 = readPicture(":/pictures/fire1.gif");
    const QImage out = readPicture(":/pictures/washedout.gif");
    const QRect fireBark = boundsOf(fire1, kFire1Place, kBark);
    const QRect outBark = boundsOf(out, kWashedOutPlace, kBark);
    // Without this, a picture with no bark would pass the overlap check at the end, where 0 >= 0
    // holds.
    QVERIFY(!outBark.isEmpty());
    // Comparing the four edges separately catches a shift as well as a change of size; each may be
    // off by up to 2 pixels either way.
    for (const int edgeGap : {outBark.left() - fireBark.left(), outBark.right() - fireBark.right(),
                              outBark.top() - fireBark.top(), outBark.bottom() - fireBark.bottom()})
        QVERIFY2(qAbs(edgeGap) <= 2, qPrintable(QString("bark edges %1 pixels apart").arg(edgeGap)));

    int bark = 0, onFireBark = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            if (!kBark.contains(out.pixel(x, y)))
                continue;
            ++bark;
            // Goes from a washed-out pixel to the window and from there into fire1. A point
            // outside fire1 gives no value and counts as not on bark.
            const auto under = pixelAt(fire1, kFire1Place, kWashedOutPlace + QPoint(x, y));
            onFireBark += under && kBark.contains(*under);
        }
    // Nine tenths of the washed-out bark must cover fire bark, which leaves room for small
    // differences in the drawing.
    QVERIFY(onFireBark >= bark * 9 / 10);
}

void TestPropsPictures::bucketGifMatchesBmp()
{
    // Read without readPicture, whose conversion to 32 bits would drop the colour table and the
    // pixel indices this test needs.
    const QImage bmp = QImage::fromData(readBytes(":/pictures/bucket.bmp"), "BMP");
    const QImage gif = readPicture(":/pictures/bucket.gif");
    QCOMPARE(bmp.format(), QImage::Format_Indexed8);
    QCOMPARE(bmp.colorTable(), kScenePalette);
    // Equal sizes keep the loop below, which runs over the BMP, inside the GIF.
    QCOMPARE(gif.size(), bmp.size());
    // The GIF's table is the scene palette too, so equal colours mean equal indices.
    QCOMPARE(readGifLayout(readBytes(":/pictures/bucket.gif")).localTable, kScenePalette);

    // Mid grey, near black, blue, light grey and white. The comparison after the loop fails on an
    // extra index as well as on one that does not occur.
    const QSet<int> allowed = {1, 3, 4, 14, 15};
    QSet<int> used;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            const int index = bmp.pixelIndex(x, y);
            used << index;
            const QRgb shown = gif.pixel(x, y);
            // White is the GIF's transparent index; every other index is drawn as in the BMP.
            const bool same = index == 15 ? isTransparent(shown) : shown == kScenePalette.at(index);
            if (!same)
                QFAIL(qPrintable(QString("pixel %1,%2 differs").arg(x).arg(y)));
        }
    QCOMPARE(used, allowed);
    // The white surround reaches the corners.
    for (const QPoint corner : {QPoint(0, 0), QPoint(44, 0), QPoint(0, 36), QPoint(44, 36)})
        QCOMPARE(bmp.pixelIndex(corner), 15);
}

void TestPropsPictures::bucketShowsTheSceneAroundIt()
{
    const QImage bucket = readPicture(":/pictures/bucket.gif");
    const QImage background = readPicture(":/pictures/background.bmp");
    QVERIFY(!background.isNull());
    // What the player sees around the pail: the background through every transparent pixel.
    QSet<QRgb> seen;
    int transparent = 0;
    for (int y = 0; y < bucket.height(); ++y)
        for (int x = 0; x < bucket.width(); ++x)
            if (isTransparent(bucket.pixel(x, y))) {
                ++transparent;
                // The bucket's window place less the background's gives its corner on the
                // background; adding x, y finds the pixel behind this one.
                seen << background.pixel(kBucketPlace - kBackgroundPlace + QPoint(x, y));
            }
    // More than 333 of the bucket's 1665 pixels must be see-through, so the colours are gathered
    // from a real surround.
    QVERIFY(transparent > bucket.width() * bucket.height() / 5);
    const QRgb brown = kScenePalette.at(6), tan = kScenePalette.at(2);
    QVERIFY2(seen.contains(brown), "the fence post shows beside the pail");
    QVERIFY2(seen.contains(tan), "the stone path shows under the pail");
    // Either of the palette's two greens will do, dark at 5 or bright at 10.
    QVERIFY2(seen.contains(kScenePalette.at(5)) || seen.contains(kScenePalette.at(10)), "grass shows");
}

// JPEG compression shifts colours slightly, so this test works with distances and shares of the
// figure instead of exact colours.
void TestPropsPictures::creatureColouring()
{
    const QImage creature = readPicture(":/pictures/quib.jpg");
    int figure = 0, pink = 0, dark = 0;
    for (int y = 0; y < creature.height(); ++y)
        for (int x = 0; x < creature.width(); ++x) {
            const QRgb pixel = creature.pixel(x, y);
            const bool edge = x == 0 || y == 0 || x == creature.width() - 1 || y == creature.height() - 1;
            if (edge)
                QVERIFY2(colourDistance(pixel, kWhite) <= 12,
                         qPrintable(QString("edge pixel %1,%2 is not white").arg(x).arg(y)));
            // Pixels this near to white are ground; the rest are figure. Creature pink is 26 from
            // white, so even a pixel 10 away from that pink is at least 16 from white and is not
            // lost here.
            if (colourDistance(pixel, kWhite) <= 6)
                continue;
            ++figure;
            pink += colourDistance(pixel, kCreaturePink) <= 10;
            // Uses Qt's weighted grey value, so dark outline pixels count whatever their tint.
            dark += qGray(pixel) < 110;
        }
    // A figure filling much of the picture, most of it the creature's pale pink; the
    // rest is outline, eyes and their soft edges.
    QVERIFY2(figure >= creature.width() * creature.height() * 2 / 5, qPrintable(QString::number(figure)));
    // The figure has at least 576 of the 1440 pixels, so at least 230 of them must be pink.
    QVERIFY2(pink >= figure * 2 / 5, qPrintable(QString("%1 of %2").arg(pink).arg(figure)));
    // Thin dark outlines: present, but far fewer pixels than the pink.
    QVERIFY(dark >= 60);
    QVERIFY(dark < pink / 2);
}

void TestPropsPictures::titleHoldsTheCreature()
{
    const QImage title = readPicture(":/pictures/title.bmp");
    const QImage creature = readPicture(":/pictures/quib.jpg");
    long long difference = 0;
    int worst = 0;
    for (int y = 0; y < creature.height(); ++y)
        for (int x = 0; x < creature.width(); ++x) {
            // The title's pixel is taken at the creature's offset, so a creature moved even
            // slightly within the title raises the differences along its outlines.
            const int d = colourDistance(title.pixel(kCreatureInTitle + QPoint(x, y)), creature.pixel(x, y));
            difference += d;
            worst = qMax(worst, d);
        }
    // The same drawing; the JPEG only blurs it a little.
    QVERIFY2(difference < creature.width() * creature.height() * 6, qPrintable(QString::number(difference)));
    // The sum above limits the average difference to below 6 a pixel, which a small damaged spot
    // could still meet; this limit on the single worst pixel catches that.
    QVERIFY2(worst < 90, qPrintable(QString::number(worst)));
}

void TestPropsPictures::titleLayout_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<QRect>("inside");
    QTest::addColumn<int>("minimum");
    // The colour's bounding box must lie within inside and must itself contain spans. For the
    // lettering it stays within x 0 to 92 and y 5 to 41 but covers at least x 3 to 87 and y 10 to
    // 35.
    QTest::addColumn<QRect>("spans");

    // The lettering: light blue within its corner, reaching across and down it.
    QTest::newRow("lettering") << QRgb(0xff5fa5f9) << 0 << QRect(0, 5, 93, 37) << 900 << QRect(3, 10, 85, 26);
    // The subtitle: black type along the bottom, across the whole width.
    QTest::newRow("subtitle") << QRgb(0xff000000) << 60 << QRect(0, 41, 174, 18) << 350
                              << QRect(5, 45, 164, 8);
}

void TestPropsPictures::titleLayout()
{
    QFETCH(QRgb, colour);
    QFETCH(int, tolerance);
    QFETCH(QRect, inside);
    QFETCH(int, minimum);
    QFETCH(QRect, spans);

    const QImage title = readPicture(":/pictures/title.bmp");
    // The creature's area is left out of the count, since its dark outlines could pass for
    // subtitle type and stretch the bounds upwards.
    const QRect creature(kCreatureInTitle, QSize(36, 40));
    QRect bounds;
    int count = 0;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            if (!creature.contains(x, y) && colourDistance(title.pixel(x, y), colour) <= tolerance) {
                ++count;
                bounds |= QRect(x, y, 1, 1);
            }
    QVERIFY2(count >= minimum, qPrintable(QString::number(count)));
    QVERIFY2(inside.contains(bounds), qPrintable(QString("found within %1,%2 %3x%4")
                                                     .arg(bounds.x())
                                                     .arg(bounds.y())
                                                     .arg(bounds.width())
                                                     .arg(bounds.height())));
    // The upper limit alone would accept type bunched in one spot; this makes it reach across its
    // area.
    QVERIFY(bounds.contains(spans));
    // White ground: the corners merge with the intro window.
    for (const QPoint corner : {QPoint(0, 0), QPoint(173, 0), QPoint(173, 58)})
        QCOMPARE(title.pixel(corner), kWhite);
}

// Runs without a GUI application, which is enough because QImage reads and compares pixels without
// a display.
QTEST_GUILESS_MAIN(TestPropsPictures)
#include "tst_propspictures.moc"
