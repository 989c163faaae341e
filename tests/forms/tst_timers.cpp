// Tests the timers of a window: they start at its creation when enabled, tick while enabled, stop when
// disabled, never deliver an event that fell due before they were disabled, and count afresh.
#include "fixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using namespace fixture;

namespace {

// A full interval is measured against a millisecond clock, so allow it to read a little short.
constexpr qint64 kClockSlack = 2;

// A hidden window that holds only timers: they run whether it is shown or not.
forms::AppDescription clock(std::vector<forms::ElementDef> timers, std::vector<forms::Handler> handlers)
{
    forms::FormDef def{.name = "Clock", .clientArea = rect(10, 10, 50, 50), .elements = std::move(timers)};
    return application({forms::WindowType{def, std::move(handlers)}}, "Clock");
}

// A witness that runs beside the timers under test: "tmrW", as short as theirs, disabled at first.
forms::ElementDef witness(int interval = 20)
{
    return timer("tmrW", interval, false);
}

// Which Timer events came, and when, in milliseconds since `since` was started. Each case's
// handlers note themselves here.
struct Ticks
{
    QStringList heard;
    QList<qint64> times;
    QElapsedTimer since;

    void tick(const QString &name)
    {
        heard << name;
        times << since.elapsed();
    }

    forms::TimerHandler of(const QString &name)
    {
        return [this, name](forms::Form &) { tick(name); };
    }

    qsizetype count(const QString &name) const { return heard.count(name); }

    forms::Handler witnessHandler() { return forms::onTimer("tmrW", of("tmrW")); }

    // Lets the witness tick a few times, each a full interval after the last. An event that another
    // timer still owed, or a tick of one that should be silent, would have come before the last of
    // them, however busy the machine is.
    bool witnessed(forms::Form &form, int ticks = 3)
    {
        forms::Timer &w = form.timer("tmrW");
        const qsizetype before = count("tmrW");
        w.setEnabled(true);
        const bool heardAll = QTest::qWaitFor([&] { return count("tmrW") >= before + ticks; }, 60000);
        w.setEnabled(false);
        return heardAll;
    }
};

} // namespace

class TestTimers : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void startsAtCreation_data();
    void startsAtCreation();
    void disablingStops();

    // An event that fell due while the thread was busy is dropped once the timer is disabled.
    void dueEventDroppedWhenProgramDisables();
    void dueEventDroppedWhenOwnHandlerDisables();
    void dueEventDroppedWhenOtherHandlerDisables();

    void enablingRestartsCount();
    void elapse_data();
    void elapse();
    void elapseRestartsCount();

private:
    Ticks ticks_;
};

void TestTimers::init()
{
    ticks_ = {};
}

void TestTimers::startsAtCreation_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("interval");
    QTest::newRow("enabled") << true << 20;
    QTest::newRow("enabled, longer interval") << true << 35;
    QTest::newRow("disabled") << false << 20;
}

void TestTimers::startsAtCreation()
{
    QFETCH(bool, enabled);
    QFETCH(int, interval);
    forms::Program program(clock({timer("tmrA", interval, enabled), witness(interval)},
                                 {forms::onTimer("tmrA", ticks_.of("tmrA")), ticks_.witnessHandler()}));
    ticks_.since.start();
    forms::Form &form = program.form("Clock");
    QVERIFY(!form.isVisible());
    QCOMPARE(form.timer("tmrA").interval(), interval);
    QCOMPARE(form.timer("tmrA").isEnabled(), enabled);
    if (enabled) {
        QTRY_VERIFY(ticks_.count("tmrA") >= 3);
        QVERIFY2(ticks_.times.front() >= interval - kClockSlack,
                 qPrintable(QString::number(ticks_.times.front())));
    } else {
        QVERIFY(ticks_.witnessed(form, 4));
        QCOMPARE(ticks_.count("tmrA"), 0);
    }
}

void TestTimers::disablingStops()
{
    forms::Program program(clock({timer("tmrA", 20, true), witness()},
                                 {forms::onTimer("tmrA", ticks_.of("tmrA")), ticks_.witnessHandler()}));
    forms::Form &form = program.form("Clock");
    forms::Timer &tmr = form.timer("tmrA");
    QTRY_VERIFY(ticks_.count("tmrA") >= 2);
    tmr.setEnabled(false);
    QVERIFY(!tmr.isEnabled());
    const qsizetype count = ticks_.count("tmrA");
    QVERIFY(ticks_.witnessed(form));
    QCOMPARE(ticks_.count("tmrA"), count);
}

void TestTimers::dueEventDroppedWhenProgramDisables()
{
    forms::Program program(clock({timer("tmrA", 20, true), witness()},
                                 {forms::onTimer("tmrA", ticks_.of("tmrA")), ticks_.witnessHandler()}));
    forms::Form &form = program.form("Clock");
    QThread::msleep(60); // the clock runs out while no event is processed
    form.timer("tmrA").setEnabled(false);
    QVERIFY(ticks_.witnessed(form));
    QCOMPARE(ticks_.count("tmrA"), 0);
}

void TestTimers::dueEventDroppedWhenOwnHandlerDisables()
{
    auto busy = [this](forms::Form &me) {
        ticks_.tick("tmrA");
        QThread::msleep(60); // the next interval runs out inside the handler
        me.timer("tmrA").setEnabled(false);
    };
    forms::Program program(
        clock({timer("tmrA", 20, true), witness()}, {forms::onTimer("tmrA", busy), ticks_.witnessHandler()}));
    forms::Form &form = program.form("Clock");
    QTRY_COMPARE(ticks_.count("tmrA"), 1);
    QVERIFY(ticks_.witnessed(form));
    QCOMPARE(ticks_.count("tmrA"), 1);
    QVERIFY(!form.timer("tmrA").isEnabled());
}

// Two timers fall due together; whichever runs first disables the other, which must then stay silent.
void TestTimers::dueEventDroppedWhenOtherHandlerDisables()
{
    auto a = [this](forms::Form &me) {
        ticks_.tick("tmrA");
        me.timer("tmrB").setEnabled(false);
    };
    auto b = [this](forms::Form &me) {
        ticks_.tick("tmrB");
        me.timer("tmrA").setEnabled(false);
    };
    forms::Program program(clock({timer("tmrA", 20, true), timer("tmrB", 20, true)},
                                 {forms::onTimer("tmrA", a), forms::onTimer("tmrB", b)}));
    program.form("Clock");
    QThread::msleep(60);
    QTRY_VERIFY(ticks_.heard.size() >= 3);
    QStringList who = ticks_.heard;
    who.removeDuplicates();
    QCOMPARE(who.size(), 1);
}

void TestTimers::enablingRestartsCount()
{
    forms::Program program(clock({timer("tmrA", 40, false)}, {forms::onTimer("tmrA", ticks_.of("tmrA"))}));
    forms::Timer &tmr = program.form("Clock").timer("tmrA");
    tmr.setEnabled(true);
    QThread::msleep(30);
    tmr.setEnabled(false);
    // The clock starts before the count, so that a delay between the two cannot make it read short.
    ticks_.since.start();
    tmr.setEnabled(true);
    // Had the old count gone on, the event would come 10 ms from here.
    QTRY_VERIFY(!ticks_.heard.isEmpty());
    QVERIFY2(ticks_.times.front() >= 40 - kClockSlack, qPrintable(QString::number(ticks_.times.front())));
}

void TestTimers::elapse_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled timer delivers") << true;
    QTest::newRow("disabled timer does not") << false;
}

void TestTimers::elapse()
{
    QFETCH(bool, enabled);
    // A long interval keeps the clock itself out of the way.
    forms::Program program(
        clock({timer("tmrA", 10000, enabled)}, {forms::onTimer("tmrA", ticks_.of("tmrA"))}));
    forms::Timer &tmr = program.form("Clock").timer("tmrA");
    tmr.elapse(); // at once, with no event processed
    QCOMPARE(ticks_.heard, enabled ? QStringList{"tmrA"} : QStringList());
    tmr.elapse();
    QCOMPARE(ticks_.heard.size(), enabled ? 2 : 0);
    QCOMPARE(tmr.isEnabled(), enabled);
}

// The second tick disables the timer from inside its own handler, so that however long the machine
// takes between two looks no third tick can come.
void TestTimers::elapseRestartsCount()
{
    auto twice = [this](forms::Form &me) {
        ticks_.tick("tmrA");
        if (ticks_.count("tmrA") == 2)
            me.timer("tmrA").setEnabled(false);
    };
    forms::Program program(clock({timer("tmrA", 40, true)}, {forms::onTimer("tmrA", twice)}));
    forms::Timer &tmr = program.form("Clock").timer("tmrA");
    QThread::msleep(30);
    ticks_.since.start();
    tmr.elapse();
    QCOMPARE(ticks_.heard.size(), 1);
    // Had the old count gone on, the next event would come 10 ms from here.
    QTRY_COMPARE(ticks_.heard.size(), 2);
    QVERIFY(!tmr.isEnabled());
    QVERIFY2(ticks_.times.at(1) >= 40 - kClockSlack, qPrintable(QString::number(ticks_.times.at(1))));
}

QTEST_MAIN(TestTimers)
#include "tst_timers.moc"
