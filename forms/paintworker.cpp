#include <forms/paintworker.h>

#include <QtGlobal>
#if QT_CONFIG(thread)
#include <QThreadPool>
#endif

namespace forms {

#if QT_CONFIG(thread)

namespace {

// A thread's stack for the pool's work: a fill keeps a few buffers of 2048 pixels on it. Far less
// than the default of 8 MiB, which a tight address-space limit may not leave.
constexpr uint kStackBytes = 1024 * 1024;

} // namespace

void startPaintWorker()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->setStackSize(kStackBytes);
    pool->start([] {});
}

#else

// A Qt without threads (the web build's) paints on the one thread there is: nothing to start.
void startPaintWorker() {}

#endif

} // namespace forms
