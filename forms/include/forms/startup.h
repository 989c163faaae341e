// The start of the toolkit and its end: what is left out of it (an input method, a session bus of
// its own), the messages it gives before it has started, the threads it keeps, the screens it can
// draw on, the event loop, and a teardown that cannot hang.
#pragma once

#include <forms/program.h>

namespace forms {

// Starts the program in a new QApplication and runs its event loop; returns the exit status. The
// program takes no command line: the toolkit sees the description's executable name alone. When the toolkit
// cannot start (no display to reach, no platform plug-in, a thread it cannot start), cannot draw on the
// screen, or runs out of memory or threads later, it prints one line to standard error and ends the process
// with status 1.
int run(AppDescription description);

} // namespace forms
