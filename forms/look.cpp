#include "look.h"

#include <QApplication>
#include <QFont>
#include <QProxyStyle>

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

void applyLook()
{
    QApplication::setStyle(new WordsOnlyStyle);
    // One font for every control, popup and box: a plain sans serif at 11 pixels, the size at which
    // the captions and texts fit the places their definitions give them.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
}

} // namespace forms
