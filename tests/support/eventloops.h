// Once a program has ended, Qt refuses to start any event loop until the application's own loop has
// run again. A test that goes on after an ending runs that loop once, empty.
#pragma once

#include <QCoreApplication>
#include <QTimer>

namespace testsupport {

inline void rearmEventLoops()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace testsupport
