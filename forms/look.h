// The one look of every window, popup and box, whatever theme the desktop offers and whatever fonts
// the machine has: its style and its font.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace forms {

// Sets the application's style and font; call once the QApplication exists, before any window is
// built. `faces` are the bytes of the font to draw every text in, registered from memory, and
// `family` the family they make (AppDescription::fonts and fontFamily); no faces, the platform's
// sans serif.
void applyLook(const QList<QByteArray> &faces, const QString &family);

} // namespace forms
