// Which fonts the toolkit lists: the program's own alone, as long as they can draw every text.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace forms {

// Before the toolkit starts, for a program that brings its own font: where fontconfig serves the
// toolkit's fonts, it reads the machine's and the user's configuration as always (their hinting,
// antialiasing and subpixel order apply to every text) but lists none of the machine's fonts, which
// the toolkit would otherwise read and register, every one, at its first text.
void listOwnFontsAlone();

// Lists the machine's fonts after all, once, should one of these texts hold a character that the
// program's fonts lack, so that the toolkit's fallback draws it in a font that has it. `ownFont`: the
// bytes of one of the fonts the program registered.
void listMachineFontsFor(const QStringList &texts, const QByteArray &ownFont);

} // namespace forms
