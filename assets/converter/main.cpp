// quib-pictures: converts the stored pictures into C++ data at build time, so that the game draws them
// straight from its read-only data: no decoding, no image plug-in and no copy when a window is built.
//
//   quib-pictures OUTPUT.cpp FUNCTION=PICTURE ...
//
// Each picture is decoded once, here, and kept in the form Qt's painter draws as it stands onto the
// window's own 32-bit pixels: an opaque picture as 32-bit RGB, one with transparent pixels as
// premultiplied ARGB, which is blended without a conversion (a transparent pixel is drawn as nothing,
// whatever colour the file gave it). Fewer bits a pixel would not do: an indexed picture is converted
// pixel by pixel at every paint, on threads of Qt's own when it is large.
// A large picture drawn in square blocks of n x n pixels starting at multiples of n (the farmyard is
// drawn in blocks of 2 x 2) is kept with one pixel a block and a device pixel ratio of 1/n: the
// painter draws it n times as large, nearest pixel, which gives back every pixel of the file, in a
// quarter of the memory for blocks of 2.
// Every converted picture is checked against the decoded one, pixel by pixel, before it is written;
// the stored files stay the pictures' truth. OUTPUT defines, in namespace assets, one function per
// picture, FUNCTION(), returning a QImage over that data.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "quib-pictures: %s\n", qPrintable(message));
    std::exit(1);
}

bool hasTransparency(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return true;
    return false;
}

// Whether every n x n block starting at multiples of n holds one colour.
bool inBlocks(const QImage &image, int n)
{
    if (image.width() % n != 0 || image.height() % n != 0)
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(x - x % n, y - y % n))
                return false;
    return true;
}

// Drawing a picture kept one pixel a block takes a scaling pass, about nine instructions a pixel
// where a picture kept whole is copied row by row; it pays for the large farmyard, drawn in full only
// when the scene opens, not for the campfire's frames, which take turns every 2.5 s for the memory of a
// few kilobytes.
constexpr qsizetype kBlocksFrom = 256 * 1024;

// The largest block size of the picture, 1 if it has none.
int blockSize(const QImage &image)
{
    for (int n = 8; n > 1; --n)
        if (inBlocks(image, n))
            return n;
    return 1;
}

QImage drawable(const QImage &decoded)
{
    QImage result = decoded.convertToFormat(hasTransparency(decoded) ? QImage::Format_ARGB32_Premultiplied
                                                                     : QImage::Format_RGB32);
    const int n = result.sizeInBytes() >= kBlocksFrom ? blockSize(decoded) : 1;
    if (n > 1) {
        QImage blocks(result.size() / n, result.format());
        for (int y = 0; y < blocks.height(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(result.constScanLine(y * n));
            auto *to = reinterpret_cast<QRgb *>(blocks.scanLine(y));
            for (int x = 0; x < blocks.width(); ++x)
                to[x] = from[x * n];
        }
        blocks.setDevicePixelRatio(1.0 / n);
        result = blocks;
    }
    return result;
}

// What a pixel looks like when drawn: fully transparent pixels are all alike.
QRgb seen(QRgb pixel)
{
    return qAlpha(pixel) == 0 ? 0 : pixel;
}

// The converted picture drawn at its own size, as a window draws it, against the decoded file.
void check(const QImage &decoded, const QImage &converted, const QString &path)
{
    if (converted.deviceIndependentSize() != QSizeF(decoded.size()))
        fail(QStringLiteral("%1: the converted picture has another size").arg(path));
    QImage drawn(decoded.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), converted.deviceIndependentSize()), converted);
    painter.end();
    for (int y = 0; y < decoded.height(); ++y)
        for (int x = 0; x < decoded.width(); ++x)
            if (seen(decoded.pixel(x, y)) != seen(drawn.pixel(x, y)))
                fail(QStringLiteral("%1: pixel %2,%3 changed in the conversion").arg(path).arg(x).arg(y));
}

const char *formatName(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
        return "QImage::Format_RGB32";
    case QImage::Format_ARGB32_Premultiplied:
        return "QImage::Format_ARGB32_Premultiplied";
    default:
        fail(QStringLiteral("unexpected format %1").arg(int(format)));
    }
}

QByteArray numbers(const uchar *bytes, qsizetype count)
{
    QByteArray text;
    for (qsizetype i = 0; i < count; ++i) {
        text += QByteArray::number(bytes[i]);
        text += (i + 1) % 32 == 0 ? ",\n" : ",";
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // Reading the pictures needs Qt's image plug-ins, which need an application object; no display.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QGuiApplication application(argc, argv);
    if (argc < 3)
        fail(QStringLiteral("usage: quib-pictures OUTPUT.cpp FUNCTION=PICTURE ..."));

    QByteArray data, functions;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals <= 0)
            fail(QStringLiteral("%1: expected FUNCTION=PICTURE").arg(argument));
        const QByteArray function = argument.left(equals).toLatin1();
        const QString path = argument.mid(equals + 1);
        QImageReader reader(path);
        const QImage decoded = reader.read();
        if (decoded.isNull())
            fail(QStringLiteral("%1: %2").arg(path, reader.errorString()));
        const QImage converted = drawable(decoded);
        check(decoded, converted, path);

        const QByteArray name = function.left(1).toUpper() + function.mid(1);
        const QByteArray bits = "k" + name + "Bits";
        const qsizetype size = converted.sizeInBytes();
        data += "// " + function + "(), from " +
                QFile::encodeName(QFileInfo(path).dir().dirName() + QLatin1Char('/') +
                                  QFileInfo(path).fileName()) +
                ": " + QByteArray::number(converted.width()) + " x " +
                QByteArray::number(converted.height()) + ", " + formatName(converted.format()) +
                ", one pixel a block of " + QByteArray::number(qRound(1 / converted.devicePixelRatio())) +
                "\n";
        data += "alignas(16) const uchar " + bits + "[" + QByteArray::number(size) + "] = {\n" +
                numbers(converted.constBits(), size) + "};\n";
        data += "\n";
        functions += "QImage " + function + "()\n{\n    return builtIn(" + bits + ", " +
                     QByteArray::number(converted.width()) + ", " + QByteArray::number(converted.height()) +
                     ", " + QByteArray::number(converted.bytesPerLine()) + ", " +
                     formatName(converted.format()) + ", " +
                     QByteArray::number(qRound(1 / converted.devicePixelRatio())) + ");\n}\n\n";
    }

    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1").arg(out.fileName()));
    out.write("// Written by quib-pictures from the stored pictures at build time; not to be edited.\n"
              "#include <assets/assets.h>\n\n"
              "namespace assets {\n\n"
              "namespace {\n\n"
              "// A picture over the program's own read-only pixels: painting reads them in place, and\n"
              "// nothing ever writes to them. A picture kept with one pixel a block of n x n is drawn n\n"
              "// times as large.\n"
              "QImage builtIn(const uchar *bits, int width, int height, qsizetype bytesPerLine, "
              "QImage::Format format,\n"
              "               int block)\n"
              "{\n"
              "    QImage image(bits, width, height, bytesPerLine, format);\n"
              "    image.setDevicePixelRatio(1.0 / block);\n"
              "    return image;\n"
              "}\n\n");
    out.write(data);
    out.write("} // namespace\n\n");
    out.write(functions);
    out.write("} // namespace assets\n");
    if (!out.commit())
        fail(QStringLiteral("cannot write %1").arg(out.fileName()));
    return 0;
}
