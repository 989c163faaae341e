#include "look.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QProxyStyle>

#include <algorithm>

namespace forms {

namespace {

// Fusion, except that dialog buttons carry no picture: the boxes show words alone, on every desktop.
// Asked through the style, a button box never looks the picture up; the standard one of an OK button
// is read from three PNG files through Qt's image plug-ins, for every box.
class WordsOnlyStyle : public QProxyStyle
{
public:
    WordsOnlyStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *answer) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

} // namespace

void applyLook(const QList<QByteArray> &faces, const QString &family)
{
    QApplication::setStyle(new WordsOnlyStyle);
    // One font for every control, popup and box, at 11 pixels, the size at which the captions and
    // texts fit the places their definitions give them: the program's own, registered from its
    // bytes and asked for by its family's name, else the platform's sans serif. Its bold face is the
    // one a text in bold (a box's title, as measured) takes.
    QFont font;
    if (!faces.isEmpty()) {
        const bool read = std::all_of(faces.begin(), faces.end(), [&](const QByteArray &face) {
            const int id = QFontDatabase::addApplicationFontFromData(face);
            return QFontDatabase::applicationFontFamilies(id).contains(family);
        });
        if (read)
            font.setFamilies({family});
        else
            qWarning(
                "The program's font could not be read; its texts are drawn in the platform's sans serif");
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
#ifdef Q_OS_WIN
    // FreeType hints only up and down, as Debian's fontconfig has it do on Linux (hintslight), so that
    // the advances and with them lines and boxes come out as there; on Windows it hints fully.
    font.setHintingPreference(QFont::PreferVerticalHinting);
#endif
    QApplication::setFont(font);
}

} // namespace forms
