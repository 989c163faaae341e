// The one look of every window, popup and box, whatever theme the desktop offers and whatever fonts
// the machine has: its style and its font.
#pragma once

#include <QByteArray>

namespace forms {

// Sets the application's style and font; call once the QApplication exists, before any window is
// built. `font` is the bytes of the font to draw every text in (AppDescription::font), registered
// from memory; empty, the platform's sans serif.
void applyLook(const QByteArray &font);

} // namespace forms
