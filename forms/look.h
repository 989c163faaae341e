// The one look of every window, popup and box, whatever theme the desktop offers: its style and its
// font.
#pragma once

namespace forms {

// Sets the application's style and font; call once the QApplication exists.
void applyLook();

} // namespace forms
