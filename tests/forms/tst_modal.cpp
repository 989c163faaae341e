// Tests the popup menus and message boxes that handlers wait inside: what they show, where, how an
// item is chosen or the popup dismissed, and how a box is closed.
#include "fixture.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>

using namespace fixture;

namespace {

// Of the items in mnuTools only itmHammer starts hidden, so a first opening shows Saw, Rope, and
// Salt & Pepper; mnuEmpty holds nothing but a hidden item. The handlers keep a reference to the
// log, so the log has to outlive the program built from this window.
forms::WindowType shed(Log &log)
{
    using forms::Kind;
    // clang-format off
    forms::FormDef def{
        .name = "Shed",
        .caption = "Shed",
        .clientArea = rect(100, 100, 200, 150),
        .elements = {
            {.kind = Kind::Menu, .name = "mnuTools", .visible = false, .caption = "Tools", .items = {{"itmSaw", "Saw", true}, {"itmHammer", "Hammer", false}, {"itmRope", "Rope", true}, {"itmSalt", "Salt & Pepper", true}}},
            {.kind = Kind::Menu, .name = "mnuEmpty", .visible = false, .caption = "Empty", .items = {{"itmNone", "None", false}}},
            {.kind = Kind::Menu, .name = "mnuAsk", .visible = false, .caption = "Ask", .items = {{"itmAsk", "Ask", true}}},
        },
    };
    // clang-format on
    auto ask = [&log](forms::Form &me) {
        // The two notes bracket the box: the second is appended only once msgBox has returned, so
        // the log's order tells whether the handler really waited.
        log.heard << "itmAsk";
        me.program().msgBox("Shall we?", QStringLiteral("Ask..."));
        log.heard << "itmAsk done";
    };
    std::vector<forms::Handler> handlers{forms::onClick("itmAsk", ask)};
    // The hidden items get handlers too, so that one run by mistake would leave its name in the
    // log.
    for (const char *item : {"itmSaw", "itmHammer", "itmRope", "itmSalt", "itmNone"})
        handlers.push_back(forms::onClick(item, log.note(item)));
    return {def, handlers};
}

// A window whose button, timer and image each show a box naming the window; the button's handler
// notes, once its box has closed, that it told.
forms::WindowType outbuilding(Log &log, const QString &name, int left)
{
    using forms::Kind;
    // clang-format off
    forms::FormDef def{
        .name = name,
        .caption = name,
        .clientArea = rect(left, 100, 200, 150),
        .elements = {
            {.kind = Kind::CommandButton, .name = "cmdAsk", .place = rect(10, 10, 60, 20), .caption = "Ask"},
            {.kind = Kind::Image, .name = "imgDoor", .place = rect(10, 50, 40, 40)},
            {.kind = Kind::Timer, .name = "tmrAsk", .enabled = false, .interval = 10},
        },
    };
    // clang-format on
    auto tell = [](forms::Form &me) { me.program().msgBox(QStringLiteral("From the %1.").arg(me.name())); };
    return {def,
            {forms::onClick("cmdAsk",
                            [tell, &log, told = name + QStringLiteral(" told")](forms::Form &me) {
                                // The window may be unloaded while this waits, so nothing after it
                                // touches the form. The closure owns its copy of the told text,
                                // and the log belongs to the test.
                                tell(me);
                                log.heard << told;
                            }),
             forms::onTimer("tmrAsk",
                            [tell](forms::Form &me) {
                                // Switched off before the box opens: the box runs an event loop,
                                // in which a 10 ms timer could elapse again. One enabling thus
                                // gives one box.
                                me.timer("tmrAsk").setEnabled(false);
                                tell(me);
                            }),
             forms::onMouseDown("imgDoor", [tell](forms::Form &me, std::int16_t, std::int16_t, float, float) {
                 tell(me);
             })}};
}

// The items a popup shows, top to bottom, as the player reads them.
QStringList shownItems(QMenu *popup)
{
    // What the menu laid out decides here, not what its actions claim: an action without a
    // rectangle in the popup is not listed.
    QList<QAction *> shown;
    for (QAction *action : popup->actions()) {
        const bool listed = !popup->actionGeometry(action).isEmpty();
        // Layout and visible flag must agree for every action. If they differ, the sentence comes
        // back as the only entry, which matches no expected list, so the caller's comparison fails
        // and prints the reason.
        if (listed != action->isVisible())
            return {QStringLiteral("a hidden item is listed, or a visible one is not")};
        if (listed)
            shown << action;
    }
    // Sorted by top edge, so the result is the order on the screen and not the order in which the
    // actions were added. This holds for a menu of one column.
    std::sort(shown.begin(), shown.end(), [popup](QAction *l, QAction *r) {
        return popup->actionGeometry(l).top() < popup->actionGeometry(r).top();
    });
    QStringList captions;
    for (QAction *action : shown)
        captions << action->iconText(); // the text with its mnemonic marks resolved
    return captions;
}

// Finds an action by the caption the player reads, so "Salt & Pepper" is matched whatever marks
// its text carries. Hidden actions are searched as well, the first match wins, and null means that
// there is none.
QAction *itemNamed(QMenu *popup, const QString &caption)
{
    for (QAction *action : popup->actions())
        if (action->iconText() == caption)
            return action;
    return nullptr;
}

// The label of a box that shows the prompt.
QLabel *promptLabel(QWidget *box, const QString &prompt)
{
    // The comparison is with the label's raw text, so a prompt with markup in it is found by its
    // source characters.
    for (QLabel *label : box->findChildren<QLabel *>())
        if (label->text() == prompt)
            return label;
    return nullptr;
}

} // namespace

// A call that opens a popup or a box returns only when that has gone, so a test sets up its
// watcher before the call and does its looking and closing in the watcher's callback. Results are
// carried out in local variables and checked after the call, because a failing QVERIFY inside a
// lambda leaves only the lambda.
class TestModal : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well as before each plain test, so no row sees menu items or
    // notes changed by an earlier one.
    void init();
    void cleanup();

    void popupShowsVisibleItemsAtPointer_data();
    void popupShowsVisibleItemsAtPointer();
    void chosenItemRunsBeforeReturn_data();
    void chosenItemRunsBeforeReturn();
    void dismissalRunsNothing_data();
    void dismissalRunsNothing();
    void onlyLeftButtonChooses_data();
    void onlyLeftButtonChooses();
    void itemVisibilityFromNextOpening();
    void menuWithoutVisibleItemsShowsNothing();
    void itemCaptionAsDeclared();

    void boxLook_data();
    void boxLook();
    void boxReturnsWhenClosed_data();
    void boxReturnsWhenClosed();
    void boxFromChosenItem();
    void boxOwnedByWindowOfHandler_data();
    void boxOwnedByWindowOfHandler();
    void boxGoesWithItsWindow();
    void boxKeepsActivation();
    void pressWaitsForTheRunningHandler();

private:
    forms::Form &form() const { return program_->form(QStringLiteral("Shed")); }

    // Declared before the program so that it is destroyed after it: the program's handlers hold
    // references to this log.
    Log log_;
    std::unique_ptr<forms::Program> program_;
};

void TestModal::init()
{
    log_.clear();
    program_ = std::make_unique<forms::Program>(application({shed(log_)}, "Shed"));
    program_->start();
    // The tests send mouse events and read positions on the screen, both of which need a window
    // that is really there.
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
}

void TestModal::cleanup()
{
    // Runs after a failed test too, so its windows are gone before the next init builds new ones.
    program_.reset();
}

void TestModal::popupShowsVisibleItemsAtPointer_data()
{
    QTest::addColumn<QPoint>("pointer");
    // The client area starts at (100, 100) and is 200 by 150, so it reaches to (300, 250): this
    // point lies inside it, and the next one, at x = 420, to its right.
    QTest::newRow("over the window") << QPoint(150, 160);
    QTest::newRow("beside the window") << QPoint(420, 230);
    QTest::newRow("near the top left of the screen") << QPoint(7, 9);
}

void TestModal::popupShowsVisibleItemsAtPointer()
{
    QFETCH(QPoint, pointer);
    // popupMenu is given no position; the pointer is what decides where the popup opens, so it has
    // to be placed first.
    QCursor::setPos(pointer);
    QStringList items;
    QPoint topLeft;
    // Both start as the failing value, so a callback that never gets as far as reading the popup
    // cannot pass the test.
    bool bold = true;
    bool selected = true;
    WhenOpen watch(WhenOpen::Popup, [&](QWidget *widget) {
        auto *popup = qobject_cast<QMenu *>(widget);
        if (!popup)
            return;
        items = shownItems(popup);
        topLeft = popup->geometry().topLeft();
        // Without a screen reader nothing is selected, even once the event loop has turned.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        selected = popup->activeAction() != nullptr;
        // Bold type can come from the menu's default action or from an action's own font, so both
        // are looked at.
        bold = popup->defaultAction() != nullptr;
        for (QAction *action : popup->actions())
            bold = bold || action->font().bold();
        // The popup must be dismissed here, as popupMenu below would otherwise go on waiting.
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    form().popupMenu("mnuTools");
    QVERIFY(!watch.stuck());
    QCOMPARE(watch.opened(), 1);
    QCOMPARE(items, (QStringList{"Saw", "Rope", "Salt & Pepper"}));
    // The corner is exactly the pointer's position, without an offset: a pointer at (7, 9) gives a
    // popup whose top left is (7, 9).
    QCOMPARE(topLeft, pointer);
    QVERIFY(!bold);
    // The claim about selection is made only for a run without a screen reader, so that condition
    // is checked together with it.
    QVERIFY(!QAccessible::isActive() && !selected);
    QVERIFY(log_.heard.isEmpty());
}

void TestModal::chosenItemRunsBeforeReturn_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("downs"); // 0: click the item; else that many Down keys, then Return
    QTest::addColumn<QString>("handler");
    QTest::newRow("click the first") << "Saw" << 0 << "itmSaw";
    QTest::newRow("click the last") << "Salt & Pepper" << 0 << "itmSalt";
    // The first Down selects Saw and the second Rope, since the hidden Hammer between them is
    // skipped. Were it counted, two Downs would end on Hammer and Return would not run itmRope.
    QTest::newRow("keys past a hidden item") << "Rope" << 2 << "itmRope";
}

void TestModal::chosenItemRunsBeforeReturn()
{
    QFETCH(QString, caption);
    QFETCH(int, downs);
    QFETCH(QString, handler);
    // A fixed place, so that the popup does not open wherever the previous row left the pointer.
    QCursor::setPos(250, 120);
    WhenOpen watch(WhenOpen::Popup, [&](QWidget *widget) {
        auto *popup = qobject_cast<QMenu *>(widget);
        if (!popup)
            return;
        log_.heard << "open";
        if (downs == 0) {
            // The click goes to the centre of the item's rectangle in the popup's own coordinates,
            // so the menu itself has to work out which item was hit, as with a player's click.
            QAction *item = itemNamed(popup, caption);
            if (item)
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
            return;
        }
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    form().popupMenu("mnuTools");
    // Noted straight after the call. The handler's name standing before it proves that the item
    // ran inside popupMenu and was not queued for later.
    log_.heard << "returned";
    QVERIFY(!watch.stuck());
    QCOMPARE(log_.heard, (QStringList{"open", handler, "returned"}));
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestModal::dismissalRunsNothing_data()
{
    QTest::addColumn<int>("way");
    // The numbers are read by the callback in the test: 0 sends Escape, 1 presses the left button
    // and 2 the right.
    QTest::newRow("Escape") << 0;
    QTest::newRow("left press outside") << 1;
    QTest::newRow("right press outside") << 2;
}

void TestModal::dismissalRunsNothing()
{
    QFETCH(int, way);
    QCursor::setPos(250, 120);
    WhenOpen watch(WhenOpen::Popup, [&](QWidget *popup) {
        // In the popup's coordinates, 20 pixels left of its edge and halfway down: a popup 80 high
        // gives (-20, 40). The event is still sent to the popup, which receives the presses
        // outside it while it is open.
        const QPoint outside(-20, popup->height() / 2);
        if (way == 0)
            QTest::keyClick(popup, Qt::Key_Escape);
        else
            QTest::mouseClick(popup, way == 1 ? Qt::LeftButton : Qt::RightButton, {}, outside);
    });
    form().popupMenu("mnuTools");
    QVERIFY(!watch.stuck());
    // Without this check the empty log would prove nothing, as a popup that never opened leaves it
    // empty too.
    QCOMPARE(watch.opened(), 1);
    QVERIFY(log_.heard.isEmpty());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TestModal::onlyLeftButtonChooses_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestModal::onlyLeftButtonChooses()
{
    QFETCH(Qt::MouseButton, button);
    QCursor::setPos(250, 120);
    bool stillOpen = false;
    QStringList heardWhileOpen;
    WhenOpen watch(WhenOpen::Popup, [&](QWidget *widget) {
        auto *popup = qobject_cast<QMenu *>(widget);
        QAction *rope = popup ? itemNamed(popup, "Rope") : nullptr;
        if (!rope)
            return;
        const QPoint on = popup->actionGeometry(rope).center();
        // The pointer is moved onto the item first, so the click lands on an item already under
        // it, as it does when a player points and clicks.
        QTest::mouseMove(popup, on);
        QTest::mouseClick(popup, button, {}, on);
        // Both values are taken between the click and the Escape. Read only after popupMenu has
        // returned, they could not tell whether the click or the Escape closed the popup.
        stillOpen = popup->isVisible();
        heardWhileOpen = log_.heard;
        // The click is expected to leave the popup open, so something else has to end the wait.
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    form().popupMenu("mnuTools");
    QVERIFY(!watch.stuck());
    QVERIFY(stillOpen);
    QVERIFY(heardWhileOpen.isEmpty());
    QVERIFY(log_.heard.isEmpty());
}

void TestModal::itemVisibilityFromNextOpening()
{
    // Opens mnuTools once, reads what it shows and dismisses it. The watcher lives for one call,
    // so each opening is read afresh and an opening that never comes yields an empty list.
    auto open = [this] {
        QStringList items;
        WhenOpen watch(WhenOpen::Popup, [&](QWidget *widget) {
            if (auto *popup = qobject_cast<QMenu *>(widget))
                items = shownItems(popup);
            QTest::keyClick(widget, Qt::Key_Escape);
        });
        form().popupMenu("mnuTools");
        return items;
    };
    QCOMPARE(open(), (QStringList{"Saw", "Rope", "Salt & Pepper"}));
    // Changed while no popup is open. The changes add up: Hammer joins the three items to make
    // four, then Saw leaves, and Hammer stays in the last list.
    form().menuItem("itmHammer").setVisible(true);
    QVERIFY(form().menuItem("itmHammer").isVisible());
    QCOMPARE(open(), (QStringList{"Saw", "Hammer", "Rope", "Salt & Pepper"}));
    form().menuItem("itmSaw").setVisible(false);
    QVERIFY(!form().menuItem("itmSaw").isVisible());
    QCOMPARE(open(), (QStringList{"Hammer", "Rope", "Salt & Pepper"}));
    QVERIFY(log_.heard.isEmpty());
}

void TestModal::menuWithoutVisibleItemsShowsNothing()
{
    // Nothing should open; the callback is there so that a popup opened by mistake is closed
    // instead of holding up the call below.
    WhenOpen watch(WhenOpen::Popup, [](QWidget *popup) { popup->close(); });
    form().popupMenu("mnuEmpty");
    QCOMPARE(watch.opened(), 0);
    QVERIFY(log_.heard.isEmpty());
}

// An "&" in a menu caption is shown as it stands and marks no access key.
void TestModal::itemCaptionAsDeclared()
{
    // Qt reads a lone "&" in an action's text as the mark of an access key, so the text alone does
    // not show what the player sees. iconText gives the text with the marks resolved, the empty
    // mnemonic shows that no key was marked, and caption() still gives the declared string.
    const forms::MenuItem &salt = form().menuItem("itmSalt");
    QCOMPARE(salt.action()->iconText(), QStringLiteral("Salt & Pepper"));
    QVERIFY(QKeySequence::mnemonic(salt.action()->text()).isEmpty());
    QCOMPARE(salt.caption(), QStringLiteral("Salt & Pepper"));
}

void TestModal::boxLook_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("title");
    // The second column says whether a title is passed to msgBox. Where it is false the third is
    // not passed at all and serves only as the title expected from the program.
    QTest::newRow("own title") << "The rope is frayed." << true << "Look at...";
    QTest::newRow("application title") << "You did it." << false << "Fixture Title";
    // Tags, a bare "&" and an entity together: as rich text the tags would vanish and the entity
    // would turn into a plain "&", so only literal display keeps this string whole.
    QTest::newRow("markup shown literally") << "<b>Not bold</b> & <i>not</i> &amp; raw" << true << "Raw...";
    QTest::newRow("markup, application title") << "<p>two<br>lines</p>" << false << "Fixture Title";
}

void TestModal::boxLook()
{
    QFETCH(QString, prompt);
    QFETCH(bool, titled);
    QFETCH(QString, title);
    // Every flag starts false and is set only by what the callback saw, so a look that was cut
    // short fails the checks below.
    struct Seen
    {
        bool messageBox = false, modal = false, literal = false, noIcon = false;
        QString title;
        QStringList buttons;
    } seen;
    WhenOpen watch(WhenOpen::Modal, [&](QWidget *widget) {
        log_.heard << "shown";
        auto *box = qobject_cast<QMessageBox *>(widget);
        seen.messageBox = box != nullptr;
        // A modal window of another kind is closed at once so that the wait can end; the
        // messageBox flag, left false, then fails the test.
        if (!box) {
            widget->close();
            return;
        }
        // The flag on the box is not enough: the application must also treat it as the modal
        // window in front.
        seen.modal = box->isModal() && QApplication::activeModalWidget() == box;
        seen.title = box->windowTitle();
        seen.noIcon = box->icon() == QMessageBox::NoIcon && box->iconPixmap().isNull();
        // The format is checked on the label and on the box, because a message box left at its
        // default guesses from the text whether it is markup, and the rows with tags would be
        // taken for it.
        const QLabel *label = promptLabel(box, prompt);
        seen.literal = label && label->textFormat() == Qt::PlainText && box->textFormat() == Qt::PlainText;
        // Buttons are listed as the hexadecimal values of their standard roles, so OK appears as
        // "400". Comparing the whole list also rules out a second button.
        for (QAbstractButton *button : box->buttons())
            seen.buttons << QString::number(box->standardButton(button), 16);
        // The click closes the box, which lets msgBox below return.
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    });
    if (titled)
        program_->msgBox(prompt, title);
    else
        program_->msgBox(prompt);
    log_.heard << "returned";
    QVERIFY(!watch.stuck());
    QCOMPARE(log_.heard, (QStringList{"shown", "returned"}));
    QVERIFY(seen.messageBox);
    QVERIFY(seen.modal);
    QCOMPARE(seen.title, title);
    QVERIFY(seen.noIcon);
    QVERIFY(seen.literal);
    QCOMPARE(seen.buttons, QStringList{QString::number(QMessageBox::Ok, 16)});
}

void TestModal::boxReturnsWhenClosed_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("OK clicked") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("closed through its frame") << 2;
    QTest::newRow("Return") << 3;
}

void TestModal::boxReturnsWhenClosed()
{
    QFETCH(int, way);
    WhenOpen watch(WhenOpen::Modal, [&](QWidget *box) {
        // One pass of the event loop first: the box must still be waiting.
        QCoreApplication::processEvents();
        // The note is taken before anything closes the box, so a box that gave up after one pass
        // of the loop would read "gone" in the log.
        log_.heard << (box->isVisible() ? "waiting" : "gone");
        // The cases follow the rows of the data function, with Return as the default; a new row
        // needs a case of its own here.
        switch (way) {
        case 0:
            QTest::mouseClick(box->findChild<QPushButton *>(), Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case 2:
            box->close();
            break;
        default:
            // Sent to the box and not to its button, so it is the dialog that has to pass Return
            // on to its default button.
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    program_->msgBox("Close me.");
    log_.heard << "returned";
    QVERIFY(!watch.stuck());
    QCOMPARE(log_.heard, (QStringList{"waiting", "returned"}));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The road of one event: an item's Click waits in a box, and the popup call returns after it.
void TestModal::boxFromChosenItem()
{
    QCursor::setPos(250, 120);
    // Both watchers must be in place before popupMenu is called, since everything happens inside
    // that one call: the popup's watcher clicks Ask, the item's handler opens the box, and this
    // one notes the title "Ask..." and closes it.
    WhenOpen box(WhenOpen::Modal, [this](QWidget *widget) {
        log_.heard << widget->windowTitle();
        widget->close();
    });
    WhenOpen popup(WhenOpen::Popup, [](QWidget *widget) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (QAction *ask = menu ? itemNamed(menu, "Ask") : nullptr)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(ask).center());
    });
    form().popupMenu("mnuAsk");
    log_.heard << "returned";
    QVERIFY(!box.stuck());
    QVERIFY(!popup.stuck());
    QCOMPARE(log_.heard, (QStringList{"itmAsk", "Ask...", "itmAsk done", "returned"}));
}

void TestModal::boxOwnedByWindowOfHandler_data()
{
    QTest::addColumn<QString>("way");
    // An entry is the box's text, a colon and the name of its owner, or "none" for a box that
    // belongs to no window.
    QTest::addColumn<QStringList>("boxes"); // each box as it was seen from inside its own loop
    QTest::newRow("button of a window behind the active one")
        << "button" << QStringList{"From the Shed.: Shed"};
    QTest::newRow("press on an image of a window behind the active one")
        << "press" << QStringList{"From the Shed.: Shed"};
    // Barn comes first because its button starts the case; Shed's timer is switched on only once
    // Barn's box is open.
    QTest::newRow("timer of a window inside the box of another")
        << "nested" << QStringList{"From the Barn.: Barn", "From the Shed.: Shed"};
    QTest::newRow("no handler running") << "none" << QStringList{"Alone.: none"};
}

// A box belongs to the window whose handler shows it, not to whichever window is active or shown
// first; while a handler waits in a box, a timer's handler of another window shows boxes of its own.
void TestModal::boxOwnedByWindowOfHandler()
{
    QFETCH(QString, way);
    QFETCH(QStringList, boxes);
    // Replaces the program made by init. Barn spans x = 20 to 220 and Shed starts at 260, so
    // neither client area covers the other.
    program_ = std::make_unique<forms::Program>(
        application({outbuilding(log_, "Barn", 20), outbuilding(log_, "Shed", 260)}, "Barn"));
    program_->start();
    forms::Form &barn = program_->form("Barn");
    forms::Form &shed = program_->form("Shed");
    shed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shed));
    // Barn is made active on purpose: a box handed to the active window would name Barn where
    // these rows expect Shed.
    QApplication::setActiveWindow(&barn);
    QTRY_COMPARE(QApplication::activeWindow(), &barn);

    QStringList seen;
    QList<QWidget *> opened;
    // A repeating timer does the watching because two boxes can be open at once and the first must
    // stay open for a while. It fires inside the loop of whichever box is waiting.
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The timer sees the same box on many ticks; the list of those met before makes each box
        // count once.
        if (!opened.contains(box)) {
            opened << box;
            // Stays "none" unless the widget's parent and the native window's transient parent
            // both point to the same form. The second is what the window system goes by.
            QString owner = QStringLiteral("none");
            for (forms::Form *form : {&barn, &shed})
                if (box->parentWidget() == form &&
                    box->windowHandle()->transientParent() == form->windowHandle())
                    owner = form->name();
            seen << box->text() + QStringLiteral(": ") + owner;
            // Switched on only now, so that the timer elapses inside the loop of Barn's box.
            if (way == "nested" && opened.size() == 1)
                shed.timer("tmrAsk").setEnabled(true);
        }
        if (way == "nested" && opened.size() == 1)
            return; // the first box waits until the timer's box has opened inside its loop
        // In the nested case the second box brings the count to two and is closed first. On the
        // next tick Barn's box is in front again, already in the list, and as the count is no
        // longer one it is closed as well.
        box->close();
    });
    look.start(5);
    // Should a box never open, whatever is left open is closed, so that the case fails instead of hanging.
    QTimer rescue;
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, [&] {
        // The looking stops first, then the boxes are closed from the front one back until no
        // modal window is left. The list of boxes seen stays short, and the comparison reports it.
        look.stop();
        while (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    rescue.start(3000);
    // Each of these calls returns only when the boxes it led to are closed. The press at (30, 70)
    // hits the middle of imgDoor, which is 40 by 40 and starts at (10, 50).
    if (way == "button")
        shed.commandButton("cmdAsk").click();
    else if (way == "press")
        QTest::mouseClick(&shed.surface(), Qt::LeftButton, {}, {30, 70});
    else if (way == "nested")
        barn.commandButton("cmdAsk").click();
    else
        program_->msgBox(QStringLiteral("Alone."));
    look.stop();
    QCOMPARE(seen, boxes);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// A window unloaded while a box of its handler is open takes the box with it: the handler's wait
// returns, and the other window stays.
void TestModal::boxGoesWithItsWindow()
{
    program_ = std::make_unique<forms::Program>(
        application({outbuilding(log_, "Barn", 20), outbuilding(log_, "Shed", 260)}, "Barn"));
    program_->start();
    forms::Form &shed = program_->form("Shed");
    shed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shed));
    // The callback closes the window and leaves the box alone, so the wait can end only because
    // the box goes with its owner.
    WhenOpen box(WhenOpen::Modal, [&](QWidget *) { shed.close(); });
    // The window is unloaded during this call. The checks after it therefore ask the program by
    // name and do not use the reference again.
    shed.commandButton("cmdAsk").click();
    log_.heard << "returned";
    QVERIFY(!box.stuck());
    // The handler ran to its end, with what it holds, although its button went with the window.
    QCOMPARE(log_.heard, (QStringList{"Shed told", "returned"}));
    QCOMPARE(program_->loaded("Shed"), nullptr);
    QVERIFY(program_->loaded("Barn"));
    // Barn is still loaded, so the loss of one window does not end the program.
    QVERIFY(!program_->hasEnded());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// A platform that activates the window a box blocks (the browser's, on a press there) leaves the
// keyboard with the box all the same: the activation goes back to it, and Enter closes it.
void TestModal::boxKeepsActivation()
{
    // Counts how often the window it watches is activated. It returns false, so the events still
    // reach the window and its behaviour is unchanged.
    struct CountActivations : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::WindowActivate;
            return false;
        }
    } blocked;
    // Set only at the end of the waits in the callback. A QTRY check that fails there leaves just
    // the lambda, and this flag is how the test itself learns of it.
    bool activatedAgain = false;
    WhenOpen watch(WhenOpen::Modal, [&](QWidget *box) {
        // The box must be active before the filter goes on, so that only an activation brought
        // about by the request below is counted.
        QTRY_COMPARE(QApplication::activeWindow(), box);
        form().installEventFilter(&blocked);
        // As the browser's plug-in does on a press on the window the box blocks.
        form().windowHandle()->requestActivate();
        // Waits until the blocked window has really been activated. Without this the next
        // comparison could pass at once, with the box never having lost the activation.
        QTRY_VERIFY(blocked.count > 0);
        QTRY_COMPARE(QApplication::activeWindow(), box);
        activatedAgain = true;
        // Sent to whatever holds the keyboard focus and not to the box by name, so the box closes
        // only if the keyboard is really back with it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    program_->msgBox("Keep me.");
    form().removeEventFilter(&blocked);
    QVERIFY(!watch.stuck());
    QVERIFY(activatedAgain);
}

// A press that comes while a handler has yet to return from its box, closed already (as a browser
// delivers one before it resumes the box's loop), runs no handler inside that one; once the handler
// has returned, the same press runs its own.
void TestModal::pressWaitsForTheRunningHandler()
{
    program_ = std::make_unique<forms::Program>(application({outbuilding(log_, "Barn", 20)}, "Barn"));
    program_->start();
    forms::Form &barn = program_->form(QStringLiteral("Barn"));
    QVERIFY(QTest::qWaitForWindowExposed(&barn));
    // The middle of imgDoor, whose handler shows a box of its own but notes nothing; the count of
    // boxes is what betrays it.
    const QPoint door(30, 70);
    int boxes = 0;
    WhenOpen watch(WhenOpen::Modal, [&](QWidget *box) {
        ++boxes;
        // Hiding the box ends its wait, yet the button's handler cannot go on until this callback
        // has returned. The press below falls into that gap.
        box->hide();
        if (boxes == 1) {
            QTest::mousePress(&barn.surface(), Qt::LeftButton, {}, door);
            QTest::mouseRelease(&barn.surface(), Qt::LeftButton, {}, door);
        }
    });
    barn.commandButton(QStringLiteral("cmdAsk")).click();
    // Still one: the press opened no second box. The single note in the log shows that the
    // button's handler ran to its end.
    QCOMPARE(boxes, 1);
    QCOMPARE(log_.heard, QStringList{QStringLiteral("Barn told")});
    QVERIFY(!watch.stuck());
    WhenOpen again(WhenOpen::Modal, [&](QWidget *box) {
        ++boxes;
        box->hide();
    });
    // The same place as before, now with no handler running: the image's handler opens its box and
    // the count goes from one to two.
    QTest::mouseClick(&barn.surface(), Qt::LeftButton, {}, door);
    QCOMPARE(boxes, 2);
    QVERIFY(!again.stuck());
}

QTEST_MAIN(TestModal)
#include "tst_modal.moc"
