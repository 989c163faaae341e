// What the start does on Windows besides what it does everywhere: the font engine it asks the
// platform for, and where a start-up failure is told. Elsewhere both do nothing.
#pragma once

namespace forms {

// Before the toolkit starts: the Windows platform draws text with FreeType, as the Linux build does
// (its default is GDI, whose whole-pixel advances wrap lines and size boxes otherwise), whatever
// QT_QPA_PLATFORM says, as the Windows platform is the one this build has.
void chooseFontEngine();

// A GUI program started from Explorer or the Start menu has no console: the one line of a failure
// is shown in a message box with this title as well, and the call returns once it is closed. It
// allocates nothing, as it may be called because memory ran out.
void showFailure(const char *title, const char *line) noexcept;

} // namespace forms
