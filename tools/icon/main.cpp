// Writes the game's icon file and, from the images Qt decodes out of it, the desktop's PNG icons.
//
// Usage: quib-icon <source root> [--preview <folder>]
//   writes <root>/assets/icon/doreruda.ico and <root>/assets/icon/<size>/doreruda.png;
//   --preview also writes each icon image enlarged, over a pink ground and a pixel grid, for a look.
#include "icofile.h"
#include "iconart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStringList>

#include <cstdio>

namespace {

bool fail(const QString &message)
{
    std::fprintf(stderr, "quib-icon: %s\n", qPrintable(message));
    return false;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("cannot create the folder of %1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
}

// Reads every image back through Qt's icon reader, so what the desktop gets is what the
// executable's icon shows.
bool readIcon(const QString &path, QList<QImage> *images)
{
    QImageReader reader(path, "ico");
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            return fail(QStringLiteral("cannot reach image %1 of %2").arg(i).arg(path));
        QImage image = reader.read();
        if (image.isNull())
            return fail(
                QStringLiteral("cannot decode image %1 of %2: %3").arg(i).arg(path, reader.errorString()));
        images->append(image.convertToFormat(QImage::Format_ARGB32));
    }
    if (images->isEmpty())
        return fail(QStringLiteral("Qt reads no image from %1").arg(path));
    return true;
}

// Desktop icons come at fixed sizes; a pixel-art icon keeps its hard edges when each of its pixels
// becomes a square of whole pixels. Each size is enlarged from the largest image it is a whole
// multiple of: 48 from the 16 x 16 image (3 times), 64, 128 and 256 from the 32 x 32 one.
constexpr int kHicolorSizes[] = {16, 32, 48, 64, 128, 256};

QImage hicolorIcon(const QList<QImage> &sources, int size)
{
    for (const QImage &image : sources)
        if (size % image.width() == 0)
            return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return {};
}

QImage enlarged(const QImage &image, int scale)
{
    QImage out(image.size() * scale, QImage::Format_RGB32);
    out.fill(QColor(0xFF, 0xB0, 0xD8)); // no colour of the icon's palette: shows what is transparent
    QPainter painter(&out);
    painter.drawImage(out.rect(), image);
    painter.setPen(QColor(0xE0, 0x60, 0xA0));
    for (int i = 0; i <= image.width(); ++i)
        painter.drawLine(i * scale, 0, i * scale, out.height());
    for (int i = 0; i <= image.height(); ++i)
        painter.drawLine(0, i * scale, out.width(), i * scale);
    return out;
}

bool run(const QString &root, const QString &previewDir)
{
    using IconArt::drawSheet;
    const IconArt::PixelGrid large = drawSheet(IconArt::largeSheet);
    const IconArt::PixelGrid small = drawSheet(IconArt::smallSheet);
    // The order the executable's icon group lists them in: 2 colours first, then 16, large first.
    const std::vector<IcoFile::Image> images = {{large, 1}, {large, 4}, {small, 4}};

    const QString icoPath = root + QStringLiteral("/assets/icon/doreruda.ico");
    if (!writeFile(icoPath, IcoFile::encodeFile(images)))
        return false;

    QList<QImage> decoded;
    if (!readIcon(icoPath, &decoded))
        return false;
    if (decoded.size() != static_cast<qsizetype>(images.size()))
        return fail(QStringLiteral("Qt reads %1 images from %2").arg(decoded.size()).arg(icoPath));

    // The 16-colour images, the larger first, become the desktop icons.
    const QList<QImage> sources = {decoded[1], decoded[2]};
    for (int size : kHicolorSizes) {
        const QString path = root + QStringLiteral("/assets/icon/%1x%1/doreruda.png").arg(size);
        const QImage icon = hicolorIcon(sources, size);
        if (icon.isNull())
            return fail(QStringLiteral("no image of the icon fits %1 x %1 pixels").arg(size));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !icon.save(path, "png"))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }

    if (!previewDir.isEmpty()) {
        const QStringList names = {QStringLiteral("32x32-2colours"), QStringLiteral("32x32-16colours"),
                                   QStringLiteral("16x16-16colours")};
        QDir().mkpath(previewDir);
        for (int i = 0; i < decoded.size(); ++i) {
            const QString path = previewDir + QStringLiteral("/%1.png").arg(names[i]);
            if (!enlarged(decoded[i], 512 / decoded[i].width()).save(path, "png"))
                return fail(QStringLiteral("cannot write %1").arg(path));
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    QString previewDir;
    const qsizetype previewAt = args.indexOf(QStringLiteral("--preview"));
    if (previewAt >= 0 && previewAt + 1 < args.size()) {
        previewDir = args[previewAt + 1];
        args.remove(previewAt, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quib-icon <source root> [--preview <folder>]\n");
        return 2;
    }
    return run(args.first(), previewDir) ? 0 : 1;
}
