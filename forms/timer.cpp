#include <forms/timer.h>

namespace forms {

Timer::Timer(Dispatcher &events, const ElementDef &def) : events_(events), name_(def.name)
{
    clock_.setInterval(def.interval);
    // The turns of an animation are counted in whole intervals; a coarse timer may come early.
    clock_.setTimerType(Qt::PreciseTimer);
    // The clock runs only while the timer is enabled, so each of its ticks is an event to raise.
    QObject::connect(&clock_, &QTimer::timeout, &clock_, [this] { events_.dispatch(handler); });
    setEnabled(def.enabled);
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled && clock_.interval() > 0)
        clock_.start();
    else
        clock_.stop();
}

void Timer::elapse()
{
    if (!enabled_)
        return;
    clock_.start();
    events_.dispatch(handler);
}

} // namespace forms
