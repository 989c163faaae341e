// Draws the intro's title picture: the QUIB lettering, the creature and the subtitle on white.
#include "pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

namespace art {

namespace {

constexpr int kWidth = 174;
constexpr int kHeight = 59;

const QColor kLetterBlue(0x5f, 0xa5, 0xf9);
const QPoint kCreaturePlace(115, 0);
// The boxes the lettering and the subtitle are fitted into, in picture pixels.
const QRectF kLetteringBox(0.6, 6.6, 91.6, 33.8);
const QRectF kSubtitleBox(0.5, 42.0, 173.0, 17.0);
// Subtitle capitals stand about 13 pixels tall: DejaVu's capitals are 0.73 of its size.
constexpr double kSubtitlePixelSize = 17.8;

// The outline of text set in one DejaVu face, read straight from the system's font folder
// so that the picture never depends on which fonts fontconfig would pick.
QPainterPath textPath(const QString &fontFile, double pixelSize, const QString &text)
{
    const QRawFont font("/usr/share/fonts/truetype/dejavu/" + fontFile, pixelSize);
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QPainterPath path;
    QPointF pen(0, 0);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(pen));
        pen += advances[i];
    }
    return path;
}

// Moves a path into box, scaling it by scaleX and scaleY about its top-left corner.
QPainterPath placed(const QPainterPath &path, const QRectF &box, double scaleX, double scaleY)
{
    const QRectF bounds = path.boundingRect();
    QTransform fit;
    fit.translate(box.left(), box.top());
    fit.scale(scaleX, scaleY);
    fit.translate(-bounds.left(), -bounds.top());
    return fit.map(path);
}

// Heavy light-blue capitals whose edges fade through paler blues into the white.
void drawLettering(QPainter &painter)
{
    const QPainterPath letters = textPath("DejaVuSans-Bold.ttf", 48, "QUIB");
    const QRectF bounds = letters.boundingRect();
    QColor halo = kLetterBlue;
    halo.setAlphaF(0.35f);
    painter.setPen(QPen(halo, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kLetterBlue);
    painter.drawPath(placed(letters, kLetteringBox, kLetteringBox.width() / bounds.width(),
                            kLetteringBox.height() / bounds.height()));
}

// Black condensed type keeping its own height, squeezed sideways into the picture's width.
void drawSubtitle(QPainter &painter)
{
    const QPainterPath words =
        textPath("DejaVuSansCondensed.ttf", kSubtitlePixelSize, "The quest for the 419th Zubbit");
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(placed(words, kSubtitleBox, kSubtitleBox.width() / words.boundingRect().width(), 1.0));
}

} // namespace

QImage drawTitle()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawLettering(painter);
    drawSubtitle(painter);
    painter.drawImage(kCreaturePlace, drawCreature());
    painter.end();
    return picture;
}

} // namespace art
