// The game's application description: its identity, its two windows and which comes first.
#pragma once

#include <forms/program.h>

namespace quib {

inline const QString kTitle = QStringLiteral("Quib Game");

forms::AppDescription application();

} // namespace quib
