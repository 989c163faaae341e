// Tests the life of a program's windows: creation on first reference, Visible and Enabled of a window,
// unloading through the frame, the end of the program when no window is left, and End.
#include "fixture.h"

#include <QAccessible>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace fixture;

namespace {

// A ticking timer notes its window.
forms::TimerHandler tick(Log &log)
{
    // The name is read when the timer elapses, so one maker serves both windows and the log tells
    // "Den tick" from "Loft tick".
    return [&log](forms::Form &me) { log.heard << me.name() + QStringLiteral(" tick"); };
}

// The startup window: an image, a button, a menu and a ticking timer, each with a handler, and a
// timer that ends the program while a handler waits in a box or a popup.
forms::WindowType den(Log &log, const QImage &picture)
{
    using forms::Kind;
    // clang-format off
    forms::FormDef def{
        .name = "Den",
        .caption = "Den",
        .clientArea = rect(20, 20, 160, 120),
        .elements = {
            {.kind = Kind::CommandButton, .name = "cmdBell", .place = rect(60, 10, 60, 20), .caption = "&Bell", .tabIndex = 0},
            {.kind = Kind::Image, .name = "imgRug", .accessibleName = "Rug", .place = rect(10, 10, 30, 30), .picture = picture},
            {.kind = Kind::Menu, .name = "mnuDen", .visible = false, .items = {{"itmDen", "Den item", true}}},
            {.kind = Kind::Timer, .name = "tmrDen", .enabled = true, .interval = 20},
            {.kind = Kind::Timer, .name = "tmrStop", .enabled = false, .interval = 30},
        },
    };
    // clang-format on
    return {def,
            {forms::onMouseDown("imgRug", [&log](forms::Form &, std::int16_t, std::int16_t, float,
                                                 float) { log.heard << "imgRug"; }),
             forms::onClick("cmdBell", log.note("cmdBell")), forms::onClick("itmDen", log.note("itmDen")),
             forms::onTimer("tmrDen", tick(log)), forms::onTimer("tmrStop", [&log](forms::Form &me) {
                 // Noted before the program is ended, so the log shows that the timer elapsed
                 // whatever end() then closes.
                 log.heard << QStringLiteral("stop");
                 me.program().end();
             })}};
}

// The two timers differ only in whether they start enabled, with the same 20 ms interval, so a
// note from one and not the other can be put down to that setting. This is not the startup window;
// it comes into being when a test first asks for it.
forms::WindowType loft(Log &log)
{
    using forms::Kind;
    // clang-format off
    forms::FormDef def{
        .name = "Loft",
        .caption = "Loft",
        .clientArea = rect(220, 20, 120, 90),
        .elements = {
            {.kind = Kind::Timer, .name = "tmrLoftOn", .enabled = true, .interval = 20},
            {.kind = Kind::Timer, .name = "tmrLoftOff", .enabled = false, .interval = 20},
        },
    };
    // clang-format on
    return {def,
            {forms::onTimer("tmrLoftOn", tick(log)), forms::onTimer("tmrLoftOff", log.note("tmrLoftOff"))}};
}

} // namespace

// Each test builds its own program, because some need another rule for ending and one looks at the
// program before it has started. Den's timer keeps ticking while its program runs, so tests that
// compare the whole log take "Den tick" out first.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createdOnFirstReference();
    void timersStartWithTheirWindow();
    void windowVisible();
    void windowEnabled_data();
    void windowEnabled();
    void minimisedWindowTakesNoInput_data();
    void minimisedWindowTakesNoInput();

    void closingThroughFrameUnloads();
    void endsWhenNoneLeft_data();
    void endsWhenNoneLeft();

    void endClosesEverything();
    void nothingRunsAfterEnd_data();
    void nothingRunsAfterEnd();
    void endWhileWaiting_data();
    void endWhileWaiting();

private:
    // Den is the startup window and Loft is only declared. The picture must have been filled by
    // then, which initTestCase sees to.
    void makeProgram(bool endWhenNoneShown = false)
    {
        program_ = std::make_unique<forms::Program>(
            application({den(log_, picture_), loft(log_)}, "Den", endWhenNoneShown));
    }

    QImage picture_;
    // Declared before the program, and so destroyed after it, because the handlers keep references
    // to this log.
    Log log_;
    std::unique_ptr<forms::Program> program_;
};

void TestProgram::initTestCase()
{
    // The same size as imgRug's place, 30 by 30, so the picture fills it exactly.
    picture_ = filled({30, 30}, Qt::darkRed);
}

void TestProgram::init()
{
    log_.clear();
}

void TestProgram::cleanup()
{
    // Asked before the reset, as there is nobody to ask afterwards. A program that has ended
    // leaves the event loops stopped, and the next test's waits would not work until they are
    // rearmed.
    const bool ended = program_ && program_->hasEnded();
    program_.reset();
    if (ended)
        rearmEventLoops();
    QTest::qWait(0); // deletes the windows that were unloaded
}

void TestProgram::createdOnFirstReference()
{
    makeProgram();
    // Even the startup window does not exist before start(). loaded() only looks and gives null,
    // whereas form() creates what is missing.
    QCOMPARE(program_->loaded("Den"), nullptr);
    QCOMPARE(program_->loaded("Loft"), nullptr);

    program_->start();
    forms::Form *den = program_->loaded("Den");
    QVERIFY(den);
    QVERIFY(den->isVisible());
    QVERIFY(den->isEnabled());
    QCOMPARE(program_->loaded("Loft"), nullptr);

    forms::Form &loft = program_->form("Loft");
    QCOMPARE(program_->loaded("Loft"), &loft);
    // Compared by address: a second reference gives the same window and does not build another.
    QCOMPARE(&program_->form("Loft"), &loft);
    QCOMPARE(&program_->form("Den"), den);
    QCOMPARE(loft.name(), QStringLiteral("Loft"));
    QVERIFY(!loft.isVisible()); // created, not shown
    QVERIFY(den->isVisible());
}

void TestProgram::timersStartWithTheirWindow()
{
    makeProgram();
    program_->start();
    // Den's tick is waited for first, so that timers are known to be running when Loft's silence
    // is checked.
    QTRY_VERIFY(log_.heard.contains("Den tick"));
    QVERIFY(!log_.heard.contains("Loft tick"));

    forms::Form &loft = program_->form("Loft");
    // Loft is never shown in this test: being created is enough to start its enabled timer.
    QVERIFY(loft.timer("tmrLoftOn").isEnabled());
    QVERIFY(!loft.timer("tmrLoftOff").isEnabled());
    // Three ticks show that the timer repeats. They also give tmrLoftOff, with the same interval,
    // time to have elapsed if it had been running.
    QTRY_VERIFY(log_.heard.count("Loft tick") >= 3);
    QVERIFY(!log_.heard.contains("tmrLoftOff"));
}

void TestProgram::windowVisible()
{
    makeProgram();
    program_->start();
    forms::Form &den = program_->form("Den");
    QVERIFY(QTest::qWaitForWindowExposed(&den));
    den.setVisible(false);
    QVERIFY(!den.isVisible());
    QCOMPARE(program_->loaded("Den"), &den); // hidden, still loaded
    QVERIFY(!program_->hasEnded());
    QTRY_VERIFY(log_.heard.contains("Den tick")); // and still running
    // Waited for and not checked at once, because the native window is given up after the hiding,
    // once the event loop has run.
    QTRY_VERIFY(!den.windowHandle());             // but its native window and its pixels given back
    den.setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(&den));
    QCOMPARE(&program_->form("Den"), &den);
}

void TestProgram::windowEnabled_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("input");
    QTest::addColumn<QString>("handler");
    // Three places go by the same index: these descriptions, the handlers below and the switch in
    // the test. A new input has to be added to all of them.
    const char *inputs[] = {"press on an image", "click on a button", "Space on the focused button",
                            "Alt+B access key"};
    const char *handlers[] = {"imgRug", "cmdBell", "cmdBell", "cmdBell"};
    for (int input = 0; input < 4; ++input) {
        QTest::addRow("enabled, %s", inputs[input]) << true << input << handlers[input];
        QTest::addRow("disabled, %s", inputs[input]) << false << input << "";
    }
}

void TestProgram::windowEnabled()
{
    QFETCH(bool, enabled);
    QFETCH(int, input);
    QFETCH(QString, handler);
    makeProgram();
    program_->start();
    forms::Form &den = program_->form("Den");
    // Active and not merely exposed, because two of the inputs are keys and need the window that
    // has the keyboard.
    QVERIFY(QTest::qWaitForWindowActive(&den));
    den.setEnabled(enabled);
    QCOMPARE(den.isEnabled(), enabled);
    log_.heard.clear();
    QPushButton &bell = den.commandButton("cmdBell");
    // A key presses a button at once and clicks it when the pressed look ends; a disabled window
    // lets neither happen.
    QSignalSpy pressed(&bell, &QAbstractButton::pressed);
    switch (input) {
    case 0:
        // The point (20, 20) lies in imgRug, which covers 10 to 40 both ways, and clear of the
        // button, which starts at x = 60.
        QTest::mouseClick(&den.surface(), Qt::LeftButton, {}, {20, 20});
        break;
    case 1:
        QTest::mouseClick(&bell, Qt::LeftButton);
        break;
    case 2:
        QTest::keyClick(&bell, Qt::Key_Space);
        break;
    default:
        // Sent to the window and not to the button: the "&" in "&Bell" makes Alt+B its access key,
        // which the window has to find.
        QTest::keyClick(&den, Qt::Key_B, Qt::AltModifier); // clicks after the pressed look
    }
    const QStringList expected = handler.isEmpty() ? QStringList() : QStringList{handler};
    // Works on a copy, so the timer's notes are dropped from what is compared while the log itself
    // stays whole.
    auto handled = [this] {
        QStringList seen = log_.heard;
        seen.removeAll("Den tick");
        return seen;
    };
    // For a disabled window the comparison below passes at once on an empty log, before a late
    // click could arrive. The count of presses closes that gap, since a key presses the button
    // without delay.
    if (expected.isEmpty()) {
        QCoreApplication::processEvents();
        QCOMPARE(pressed.count(), 0);
    }
    // Retried, because a key's click comes only when the pressed look ends.
    QTRY_COMPARE(handled(), expected);
}

void TestProgram::minimisedWindowTakesNoInput_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<QString>("input");
    for (bool minimised : {false, true})
        for (const char *input : {"a click of its button", "a screen reader's Press on its picture"})
            QTest::addRow("%s, %s", minimised ? "minimised" : "shown", input) << minimised << QString(input);
}

// A minimised window takes no input, whichever way it comes: the program's one rule refuses a
// button's click and keeps a picture's Press from being offered to a screen reader alike.
void TestProgram::minimisedWindowTakesNoInput()
{
    QFETCH(bool, minimised);
    QFETCH(QString, input);
    makeProgram();
    program_->start();
    forms::Form &den = program_->form("Den");
    QVERIFY(QTest::qWaitForWindowExposed(&den));
    if (minimised)
        den.showMinimized();
    QCOMPARE(den.isMinimized(), minimised);
    // The branch is chosen by the row's wording: only the button's row contains "click", so
    // rewording a row can change what it tests.
    if (input.contains("click")) {
        log_.heard.clear();
        // Called directly, so no window system stands between and the program itself has to refuse
        // the click. It takes effect at once, which is why the log is read without waiting.
        den.commandButton("cmdBell").click();
        QStringList seen = log_.heard;
        seen.removeAll("Den tick");
        QCOMPARE(seen, minimised ? QStringList() : QStringList{"cmdBell"});
        return;
    }
    QAccessibleInterface *surface = QAccessible::queryAccessibleInterface(&den.surface());
    QVERIFY(surface && surface->childCount() == 1);
    QAccessibleInterface *rug = surface->child(0);
    QCOMPARE(rug->text(QAccessible::Name), QStringLiteral("Rug"));
    // The picture keeps its action interface when minimised; what changes is that the list of
    // actions it offers is empty.
    QVERIFY(rug->actionInterface());
    const QStringList offered = rug->actionInterface()->actionNames();
    QCOMPARE(offered, minimised ? QStringList() : QStringList{QAccessibleActionInterface::pressAction()});
}

void TestProgram::closingThroughFrameUnloads()
{
    makeProgram();
    program_->start();
    forms::Form &loft = program_->form("Loft");
    // A second shown window, so that closing Den unloads one window without ending the program.
    loft.show();
    // Guards against a dangling pointer and shows the two stages of unloading: the program forgets
    // the window at once, while the object is deleted later, when the event loop runs.
    QPointer<forms::Form> den = program_->loaded("Den");
    QVERIFY(QTest::qWaitForWindowExposed(den));
    QVERIFY(den->close());
    QCOMPARE(program_->loaded("Den"), nullptr);
    QCOMPARE(program_->loaded("Loft"), &loft);
    QVERIFY(!program_->hasEnded());
    // Cleared after the closing, so that a "Den tick" found later could only come from the closed
    // window's timer.
    log_.heard.clear();
    QTRY_VERIFY(log_.heard.contains("Loft tick"));
    QTRY_VERIFY(den.isNull());
    QVERIFY(!log_.heard.contains("Den tick")); // its timer went with it
}

void TestProgram::endsWhenNoneLeft_data()
{
    QTest::addColumn<bool>("endWhenNoneShown");
    QTest::addColumn<int>("other"); // 0: no other window, 1: another loaded but hidden, 2: another shown
    QTest::addColumn<bool>("ends");
    QTest::newRow("last window closed") << false << 0 << true;
    QTest::newRow("last window closed, ending when none shown") << true << 0 << true;
    QTest::newRow("a hidden window stays loaded") << false << 1 << false;
    // The row that sets the two rules apart: a window that is loaded but hidden keeps the program
    // alive in the row above, and does not when the program ends with its last shown window.
    QTest::newRow("a hidden window stays loaded, ending when none shown") << true << 1 << true;
    QTest::newRow("a shown window stays, ending when none shown") << true << 2 << false;
    QTest::newRow("a shown window stays") << false << 2 << false;
}

void TestProgram::endsWhenNoneLeft()
{
    QFETCH(bool, endWhenNoneShown);
    QFETCH(int, other);
    QFETCH(bool, ends);
    makeProgram(endWhenNoneShown);
    program_->start();
    // For 1 the window is created by being named and stays hidden; for 2 it is shown; for 0 it is
    // not named at all, as that alone would load it.
    if (other > 0)
        program_->form("Loft").setVisible(other == 2);
    forms::Form &den = program_->form("Den");
    QVERIFY(QTest::qWaitForWindowExposed(&den));
    den.close();
    // Checked without a wait: whether the program ends is settled within close().
    QCOMPARE(program_->hasEnded(), ends);
    QCOMPARE(program_->loaded("Den"), nullptr);
    if (other > 0) {
        forms::Form *loft = program_->loaded("Loft");
        QVERIFY(loft);
        // Loft stays loaded even when the program has ended. It is visible only if it was shown
        // and the program goes on.
        QCOMPARE(loft->isVisible(), other == 2 && !ends);
        log_.heard.clear();
        if (ends) {
            QTest::qWait(60);
            QVERIFY(!log_.heard.contains("Loft tick"));
        } else {
            QTRY_VERIFY(log_.heard.contains("Loft tick"));
        }
    }
}

void TestProgram::endClosesEverything()
{
    makeProgram();
    program_->start();
    forms::Form &den = program_->form("Den");
    forms::Form &loft = program_->form("Loft");
    loft.show();
    // With this one running too, the test ends a program in which every timer except Den's tmrStop
    // is ticking.
    loft.timer("tmrLoftOff").setEnabled(true);
    QVERIFY(QTest::qWaitForWindowExposed(&loft));
    QTRY_VERIFY(log_.heard.contains("tmrLoftOff"));
    program_->end();
    QVERIFY(program_->hasEnded());
    // Ending hides the windows and stops their timers but does not delete them, so the references
    // taken earlier can still be asked.
    QVERIFY(!den.isVisible());
    QVERIFY(!loft.isVisible());
    QVERIFY(!den.timer("tmrDen").isEnabled());
    QVERIFY(!loft.timer("tmrLoftOn").isEnabled());
    QVERIFY(!loft.timer("tmrLoftOff").isEnabled());
    log_.heard.clear();
    rearmEventLoops(); // the loop runs again, yet nothing ticks
    // Four intervals of 20 ms, enough for a timer still running to have left a note.
    QTest::qWait(80);
    QVERIFY(log_.heard.isEmpty());
}

void TestProgram::nothingRunsAfterEnd_data()
{
    QTest::addColumn<int>("way");
    // The numbers select the cases of the switch in the test, with 7 as its default.
    QTest::newRow("dispatch of a handler") << 0;
    QTest::newRow("timer elapse") << 1;
    QTest::newRow("timer enabled again") << 2;
    QTest::newRow("button clicked") << 3;
    QTest::newRow("button clicked by mouse") << 4;
    QTest::newRow("press on an image") << 5;
    QTest::newRow("popup menu") << 6;
    QTest::newRow("message box") << 7;
}

void TestProgram::nothingRunsAfterEnd()
{
    QFETCH(int, way);
    makeProgram();
    program_->start();
    forms::Form &den = program_->form("Den");
    QVERIFY(QTest::qWaitForWindowExposed(&den));
    program_->end();
    rearmEventLoops(); // so that a box or popup, if one opened, would wait
    log_.heard.clear();
    // The watchers close whatever opens by mistake, so such a case fails on the counts below and
    // does not wait forever.
    WhenOpen popup(WhenOpen::Popup, [](QWidget *widget) { widget->close(); });
    WhenOpen box(WhenOpen::Modal, [](QWidget *widget) { widget->close(); });
    switch (way) {
    case 0:
        program_->dispatch(log_.note("dispatched"), den);
        break;
    case 1:
        // Called directly, as if the interval had just passed: the handler must be held back even
        // though the timer itself is bypassed.
        den.timer("tmrDen").elapse();
        break;
    case 2:
        // Tried both ways: by a direct call, and by giving the timer three intervals in which to
        // elapse by itself.
        den.timer("tmrDen").setEnabled(true);
        den.timer("tmrDen").elapse();
        QTest::qWait(60);
        break;
    case 3:
        den.commandButton("cmdBell").click();
        break;
    case 4:
        QTest::mouseClick(&den.commandButton("cmdBell"), Qt::LeftButton);
        break;
    case 5:
        QTest::mouseClick(&den.surface(), Qt::LeftButton, {}, {20, 20});
        break;
    case 6:
        den.popupMenu("mnuDen");
        break;
    default:
        program_->msgBox("Too late.");
    }
    // Time for anything queued by the call to run before the silence is checked.
    QTest::qWait(10);
    QVERIFY(log_.heard.isEmpty());
    QCOMPARE(popup.opened(), 0);
    QCOMPARE(box.opened(), 0);
}

void TestProgram::endWhileWaiting_data()
{
    QTest::addColumn<bool>("inPopup");
    QTest::newRow("in a message box") << false;
    QTest::newRow("in a popup menu") << true;
}

// A timer ends the program while a handler waits: the wait returns and nothing is left open.
void TestProgram::endWhileWaiting()
{
    QFETCH(bool, inPopup);
    makeProgram();
    program_->start();
    forms::Form &den = program_->form("Den");
    QVERIFY(QTest::qWaitForWindowExposed(&den));
    // Switched on before the wait begins: its 30 ms run out inside the loop of the popup or box,
    // the only place where events are handled by then.
    den.timer("tmrStop").setEnabled(true);
    QCursor::setPos(300, 200);
    // The callback only notes the opening and closes nothing, so the wait can end only through the
    // timer's end().
    WhenOpen waiting(inPopup ? WhenOpen::Popup : WhenOpen::Modal,
                     [this](QWidget *) { log_.heard << "open"; });
    if (inPopup)
        den.popupMenu("mnuDen");
    else
        program_->msgBox("Wait here.");
    // Recorded before the tidying below, which would otherwise hide a popup that End had left
    // open.
    const bool popupLeft = QApplication::activePopupWidget() != nullptr;
    const bool boxLeft = QApplication::activeModalWidget() != nullptr;
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close(); // so that the next case starts clean
    QVERIFY(!waiting.stuck());
    log_.heard.removeAll("Den tick");
    // A single "stop", although the timer repeats: ending the program halted it along with the
    // wait.
    QCOMPARE(log_.heard, (QStringList{"open", "stop"}));
    QVERIFY(program_->hasEnded());
    QVERIFY(!den.isVisible());
    QVERIFY2(!popupLeft, "a popup is still open after End");
    QVERIFY2(!boxLeft, "a box is still open after End");
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
