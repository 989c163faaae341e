// Tests the keyboard in a window: the tab order and first focus from the definition, Enter, Space and
// access keys on buttons, and a locked text box that can be focused and selected but not changed.
#include "fixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace fixture;

namespace {

// Two lines on purpose: selecting to the end of the first line yields its 16 characters, "Plain
// words here", while selecting everything yields both lines. The edit tests also compare the whole
// text with this constant to see whether anything changed.
const QString kPadText = QStringLiteral("Plain words here\nand a second line");

// The desk: two buttons and a multi-line text box, declared in the given order with the given tab
// indices.
forms::WindowType desk(Log &log, const QStringList &declared, const QList<int> &tabIndices, bool locked)
{
    using forms::Kind;
    // clang-format off
    const forms::ElementDef elements[] = {
        {.kind = Kind::CommandButton, .name = "cmdOne", .place = rect(10, 10, 60, 20), .caption = "&One"},
        {.kind = Kind::CommandButton, .name = "cmdTwo", .place = rect(80, 10, 60, 20), .caption = "&Two"},
        {.kind = Kind::TextBox, .name = "txtPad", .place = rect(10, 40, 200, 60), .borderStyle = forms::FixedSingle, .text = kPadText, .multiLine = true, .locked = locked},
    };
    // clang-format on
    forms::FormDef def{.name = "Desk", .caption = "Desk", .clientArea = rect(30, 30, 220, 120)};
    // The two lists are paired by position, so tabIndices needs an entry for each declared name.
    // Declaring txtPad, cmdTwo, cmdOne with 1, 0, 2 makes cmdTwo first in the tab order, then
    // txtPad, then cmdOne.
    for (qsizetype i = 0; i < declared.size(); ++i) {
        auto it = std::find_if(std::begin(elements), std::end(elements),
                               [&](const forms::ElementDef &e) { return e.name == declared.at(i); });
        // A misspelt name in a test row ends the run here, before the end iterator could be
        // dereferenced below.
        if (it == std::end(elements))
            qFatal("the desk has no element %s", qPrintable(declared.at(i)));
        // The element is copied into the definition first, and the tab index is set on that copy,
        // as the table above is const.
        def.elements.push_back(*it);
        def.elements.back().tabIndex = tabIndices.at(i);
    }
    return {def,
            {forms::onClick("cmdOne", log.note("cmdOne")), forms::onClick("cmdTwo", log.note("cmdTwo"))}};
}

// Reads the focus as an object name, which the tests compare with the names in the definition.
// With no focus widget it gives "(none)", so a failed comparison prints something readable and no
// null pointer is followed.
QString focused()
{
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QStringLiteral("(none)");
}

} // namespace

// Qt Test calls the private slots by name: each _data slot fills the rows for the slot it is named
// after, and init and cleanup run around every row. A row builds its own program, sends keys or
// clicks, and then reads the focus, the text and the log of button clicks. One object serves all
// the rows, so what the members hold carries over unless it is reset.
class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabOrder_data();
    void tabOrder();
    void keysClickFocusedButton_data();
    void keysClickFocusedButton();
    void accessKeyClicks_data();
    void accessKeyClicks();

    void textBoxEdits_data();
    void textBoxEdits();
    void lockedTextBoxSelects();
    void tabLeavesTextBox_data();
    void tabLeavesTextBox();

    void clickDuringPressAnimationRunsOnce_data();
    void clickDuringPressAnimationRunsOnce();

private:
    // Opens the desk and waits until it has the keyboard.
    forms::Form &open(const QStringList &declared = {"cmdOne", "cmdTwo", "txtPad"},
                      const QList<int> &tabs = {0, 1, 2}, bool locked = true);
    void focusPad(forms::Form &form);

    // Declared before the program, so it is destroyed after it: button handlers write into this
    // log while the program lives.
    Log log_;
    std::unique_ptr<forms::Program> program_;
};

void TestKeyboard::init()
{
    // Several tests compare the whole log with a single click, so a click left from an earlier row
    // would fail them.
    log_.clear();
}

void TestKeyboard::cleanup()
{
    // Also runs after a failed check, which returns early from the test, so a row's window does
    // not stay to compete for the focus with the next one.
    program_.reset();
}

forms::Form &TestKeyboard::open(const QStringList &declared, const QList<int> &tabs, bool locked)
{
    // Held in the member because the callers go on using the form after this function returns.
    program_ = std::make_unique<forms::Program>(application({desk(log_, declared, tabs, locked)}, "Desk"));
    program_->start();
    forms::Form &form = program_->form("Desk");
    // Only a warning, because the QVERIFY macro returns without a value and this function must
    // return a reference. The focus checks in the callers then decide the result.
    if (!QTest::qWaitForWindowActive(&form))
        qWarning("the desk did not become active");
    return form;
}

// A click into the text box gives it the focus, locked or not.
void TestKeyboard::focusPad(forms::Form &form)
{
    QPlainTextEdit &pad = form.textBox("txtPad");
    // A scroll area such as this text box takes mouse events through its viewport, so the click
    // goes there. The caret lands wherever the point falls, so tests that depend on its position
    // move it with a key first.
    QTest::mouseClick(pad.viewport(), Qt::LeftButton, {}, {30, 8});
}

void TestKeyboard::tabOrder_data()
{
    QTest::addColumn<QStringList>("declared");
    QTest::addColumn<QList<int>>("tabIndices");
    QTest::addColumn<QStringList>("order"); // the focus on opening, then after each Tab
    QTest::newRow("declared in tab order") << QStringList{"cmdOne", "cmdTwo", "txtPad"} << QList<int>{0, 1, 2}
                                           << QStringList{"cmdOne", "cmdTwo", "txtPad"};
    QTest::newRow("indices reversed") << QStringList{"cmdOne", "cmdTwo", "txtPad"} << QList<int>{2, 1, 0}
                                      << QStringList{"txtPad", "cmdTwo", "cmdOne"};
    QTest::newRow("last declared first") << QStringList{"cmdOne", "cmdTwo", "txtPad"} << QList<int>{1, 2, 0}
                                         << QStringList{"txtPad", "cmdOne", "cmdTwo"};
    // Neither the declaration order nor its reverse gives the expected order here, so only sorting
    // by tab index passes: cmdTwo has 0, txtPad 1 and cmdOne 2.
    QTest::newRow("declared out of order") << QStringList{"txtPad", "cmdTwo", "cmdOne"} << QList<int>{1, 0, 2}
                                           << QStringList{"cmdTwo", "txtPad", "cmdOne"};
}

void TestKeyboard::tabOrder()
{
    QFETCH(QStringList, declared);
    QFETCH(QList<int>, tabIndices);
    QFETCH(QStringList, order);
    open(declared, tabIndices, true);
    QCOMPARE(focused(), order.at(0));
    // Three Tabs go once around the three controls: the remainder turns the third step into entry
    // 0, so the focus must wrap to where it began. From there one Backtab must wrap the other way,
    // to entry 2.
    for (int i = 1; i <= 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focused(), order.at(i % 3));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focused(), order.at(2));
    // Moving the focus across the buttons must not click them.
    QVERIFY(log_.heard.isEmpty());
}

void TestKeyboard::keysClickFocusedButton_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("tabs"); // Tabs from the first button before the key
    QTest::addColumn<QString>("clicked");
    // Qt Test checks that a value has exactly the column's type. A named empty set of flags fits,
    // and the single keypad flag below is wrapped for the same reason.
    const Qt::KeyboardModifiers none;
    QTest::newRow("Return on the first") << Qt::Key_Return << none << 0 << "cmdOne";
    QTest::newRow("Return on the second") << Qt::Key_Return << none << 1 << "cmdTwo";
    QTest::newRow("keypad Enter on the second")
        << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1 << "cmdTwo";
    QTest::newRow("Space on the first") << Qt::Key_Space << none << 0 << "cmdOne";
    QTest::newRow("Space on the second") << Qt::Key_Space << none << 1 << "cmdTwo";
}

void TestKeyboard::keysClickFocusedButton()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, tabs);
    QFETCH(QString, clicked);
    open();
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Checked before the key is sent, so that a wrong tab order shows up here and not as a wrong
    // click.
    QCOMPARE(focused(), clicked);
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    // The click may come only when the button's press animation ends, hence a comparison that is
    // retried.
    QTRY_COMPARE(log_.heard, QStringList{clicked});
    QTest::qWait(150); // past the pressed look: one click, and only that one
    QCOMPARE(log_.heard, QStringList{clicked});
    QCOMPARE(focused(), clicked);
}

void TestKeyboard::accessKeyClicks_data()
{
    QTest::addColumn<int>("tabs"); // where the focus is: 0 the first button, 1 the second, 2 the text box
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("clicked");
    QTest::newRow("Alt+T from the first button") << 0 << Qt::Key_T << "cmdTwo";
    QTest::newRow("Alt+O from the second button") << 1 << Qt::Key_O << "cmdOne";
    QTest::newRow("Alt+O on itself") << 0 << Qt::Key_O << "cmdOne";
    QTest::newRow("Alt+T from the text box") << 2 << Qt::Key_T << "cmdTwo";
}

void TestKeyboard::accessKeyClicks()
{
    QFETCH(int, tabs);
    QFETCH(Qt::Key, key);
    QFETCH(QString, clicked);
    forms::Form &form = open();
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The key goes to the control that has the focus, not to the button it names, so the click has
    // to come through the window's handling of access keys.
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
    QTRY_COMPARE(log_.heard, QStringList{clicked});
    QTest::qWait(150);
    QCOMPARE(log_.heard, QStringList{clicked});
    QCOMPARE(form.textBox("txtPad").toPlainText(), kPadText);
}

void TestKeyboard::textBoxEdits_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("edit");
    // The position in this list is the case number in the switch of the test, with "Return"
    // falling to the default. A new edit needs an entry here, a higher loop bound and its own
    // case.
    const char *edits[] = {"typing", "Delete", "Backspace", "Ctrl+V paste", "Ctrl+X cut", "Return"};
    // The unlocked rows show that each edit does change an ordinary text box.
    for (bool locked : {true, false})
        for (int edit = 0; edit < 6; ++edit)
            QTest::addRow("%s, %s", locked ? "locked" : "unlocked", edits[edit]) << locked << edit;
}

void TestKeyboard::textBoxEdits()
{
    QFETCH(bool, locked);
    QFETCH(int, edit);
    forms::Form &form = open({"cmdOne", "cmdTwo", "txtPad"}, {0, 1, 2}, locked);
    QPlainTextEdit &pad = form.textBox("txtPad");
    focusPad(form);
    // Keys sent before the focus has arrived would prove nothing about the focused box.
    QTRY_VERIFY(pad.hasFocus());
    // Gives the paste row known text to insert, whatever the clipboard held before.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    switch (edit) {
    case 0:
        QTest::keyClicks(&pad, QStringLiteral("xyz"));
        break;
    case 1:
        // Delete needs a character after the caret, so the caret goes to the start of the text;
        // Backspace needs one before it, so there it goes to the end.
        QTest::keyClick(&pad, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&pad, Qt::Key_Delete);
        break;
    case 2:
        QTest::keyClick(&pad, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&pad, Qt::Key_Backspace);
        break;
    case 3:
        QTest::keyClick(&pad, Qt::Key_V, Qt::ControlModifier);
        break;
    case 4:
        // Cutting without a selection does nothing, so everything is selected first.
        QTest::keyClick(&pad, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&pad, Qt::Key_X, Qt::ControlModifier);
        break;
    default:
        QTest::keyClick(&pad, Qt::Key_Return);
    }
    // One check serves both kinds of row: a locked box must still hold the original text, and an
    // unlocked one must not. Typing "xyz" into the unlocked box makes the comparison false, which
    // equals locked being false.
    QCOMPARE(pad.toPlainText() == kPadText, locked);
    QVERIFY(pad.hasFocus());
    QVERIFY(log_.heard.isEmpty()); // Return in a text box clicks no button
}

void TestKeyboard::lockedTextBoxSelects()
{
    forms::Form &form = open();
    QPlainTextEdit &pad = form.textBox("txtPad");
    focusPad(form);
    QTRY_VERIFY(pad.hasFocus());
    QTest::keyClick(&pad, Qt::Key_Home, Qt::ControlModifier);
    // End stops at the end of the visible line, so this relies on the first line fitting the box
    // without wrapping.
    QTest::keyClick(&pad, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(pad.textCursor().selectedText(), QStringLiteral("Plain words here"));
    QTest::keyClick(&pad, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Plain words here"));
    QTest::keyClick(&pad, Qt::Key_A, Qt::ControlModifier);
    // Only the lengths are compared, because selectedText gives a paragraph separator character
    // where the text has a newline.
    QCOMPARE(pad.textCursor().selectedText().size(), kPadText.size());
    QCOMPARE(pad.toPlainText(), kPadText);
}

void TestKeyboard::tabLeavesTextBox_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked") << true;
    QTest::newRow("unlocked") << false;
}

void TestKeyboard::tabLeavesTextBox()
{
    QFETCH(bool, locked);
    forms::Form &form = open({"cmdOne", "cmdTwo", "txtPad"}, {0, 1, 2}, locked);
    QPlainTextEdit &pad = form.textBox("txtPad");
    focusPad(form);
    QTRY_VERIFY(pad.hasFocus());
    // The text box is last in the tab order, so Tab wraps to the first button, and the Backtab
    // after it wraps back.
    QTest::keyClick(&pad, Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("cmdOne"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focused(), QStringLiteral("txtPad"));
    QTest::keyClick(&pad, Qt::Key_Backtab);
    QCOMPARE(focused(), QStringLiteral("cmdTwo"));
    // In the unlocked row this shows that Tab moved the focus without also inserting a tab
    // character.
    QCOMPARE(pad.toPlainText(), kPadText);
}

void TestKeyboard::clickDuringPressAnimationRunsOnce_data()
{
    QTest::addColumn<int>("animatedKey");
    QTest::addColumn<Qt::KeyboardModifiers>("animatedModifiers");
    QTest::addColumn<bool>("thenSpace");
    QTest::newRow("Enter, then a click") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
    QTest::newRow("the access key, then Space")
        << int(Qt::Key_G) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
}

// A key that presses a button clicks it when the button's press animation ends; a click before that
// runs the handler at once, and the handler hides and disables its window: the animation's own click
// must not run the handler a second time.
void TestKeyboard::clickDuringPressAnimationRunsOnce()
{
    QFETCH(int, animatedKey);
    QFETCH(Qt::KeyboardModifiers, animatedModifiers);
    QFETCH(bool, thenSpace);
    forms::FormDef def{
        .name = "Gate",
        .caption = "Gate",
        .clientArea = rect(30, 30, 120, 60),
        .elements = {{.kind = forms::Kind::CommandButton,
                      .name = "cmdGate",
                      .place = rect(10, 10, 60, 20),
                      .caption = "&Gate",
                      .tabIndex = 0}},
    };
    // Logs first, then disables and hides the window, so the end of the animation meets a button
    // that can no longer be used.
    auto pass = [this](forms::Form &me) {
        log_.heard << "cmdGate";
        me.setEnabled(false);
        me.setVisible(false);
    };
    program_ =
        std::make_unique<forms::Program>(application({{def, {forms::onClick("cmdGate", pass)}}}, "Gate"));
    program_->start();
    forms::Form &gate = program_->form("Gate");
    QVERIFY(QTest::qWaitForWindowActive(&gate));
    forms::CommandButton &button = gate.commandButton("cmdGate");
    QCOMPARE(QApplication::focusWidget(), &button);
    // Must be watching before the first key: the wait at the end counts two releases, one from the
    // second click and one from the end of the animation.
    QSignalSpy released(&button, &QAbstractButton::released);

    // The access key is sent to the window, which has to find the button by its letter; Return
    // goes straight to the button.
    if (animatedModifiers & Qt::AltModifier)
        QTest::keyClick(&gate, Qt::Key(animatedKey), animatedModifiers);
    else
        QTest::keyClick(&button, Qt::Key(animatedKey), animatedModifiers);
    // The first key must not have clicked yet, otherwise the second click would not fall within
    // the animation.
    QVERIFY(log_.heard.isEmpty());
    if (thenSpace)
        QTest::keyClick(&button, Qt::Key_Space);
    else
        QTest::mouseClick(&button, Qt::LeftButton);
    // Compared without waiting, since the second click has to run the handler before the call that
    // sends it returns.
    QCOMPARE(log_.heard, QStringList{"cmdGate"});
    QVERIFY(!gate.isVisible() && !gate.isEnabled());

    // The animation ends with a release of its own; where there is none, a good while passes.
    if (!QTest::qWaitFor([&] { return released.count() >= 2; }, 1000))
        qInfo("the button ended no press animation");
    // The entry count must still be one now that the animation has had time to end.
    QCOMPARE(log_.heard, QStringList{"cmdGate"});
}

// Supplies a main that creates the QApplication the widgets need before any slot runs.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
