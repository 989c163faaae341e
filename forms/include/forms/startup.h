// The start of the toolkit and its end: what is left out of it, the messages it gives before it has
// started, the event loop, and a teardown that cannot hang.
#pragma once

#include <forms/program.h>

namespace forms {

// Starts the program in a new QApplication and runs its event loop; returns the exit status. The
// program takes no command line: its arguments are ignored. With no display to show it on, prints
// one line to standard error and ends the process with status 1.
int run(int argc, char **argv, AppDescription description);

} // namespace forms
