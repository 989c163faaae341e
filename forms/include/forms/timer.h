// Raises its Timer event every interval while enabled. Enabling a disabled timer starts a fresh
// count; disabling it stops the count, and an event that was due is never delivered afterwards.
#pragma once

#include <forms/dispatcher.h>

#include <QTimer>

namespace forms {

class Timer
{
public:
    Timer(Dispatcher &events, const ElementDef &def);

    const QString &name() const { return name_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int interval() const { return clock_.interval(); }
    // Delivers the event now, exactly as the clock does when the interval has elapsed.
    void elapse();
    TimerHandler handler = nullptr;

private:
    Dispatcher &events_;
    QString name_;
    QTimer clock_;
    bool enabled_ = false;
};

} // namespace forms
