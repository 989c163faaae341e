// Tests what a screen reader finds in a window through Qt's accessibility interfaces: the surface's
// named pictures as children in reading order, their roles and places, the hit test, the Press action
// of a hotspot and when it is refused, popup items chosen through their interface, message boxes read
// as alerts, and the events that tell of a change once its handler has returned; and, with the bridge
// on, the keyboard path through the things: Tab and Shift+Tab in reading order, the focus told, the
// focused thing framed, Enter and Space opening its popup with the first listed item selected, and the
// focus following the things as they come and go.
#include "fixture.h"

#include <QAccessible>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace fixture;

namespace {

// A yard: a crate that opens a menu, a lamp of two frames, a bird that comes and goes (each of them
// takes a press), a pack slot that drags, a patch without a name over a corner of the crate, the
// ground beneath, and two buttons, the second in the tab order declared first.
forms::WindowType yard(Log &log)
{
    using forms::Kind;
    // clang-format off
    forms::FormDef def{
        .name = "Yard",
        .caption = "Yard",
        .clientArea = rect(100, 100, 220, 160),
        .elements = {
            {.kind = Kind::CommandButton, .name = "cmdStop", .place = rect(170, 105, 40, 20), .caption = "&Stop", .tabIndex = 1},
            {.kind = Kind::CommandButton, .name = "cmdGo", .place = rect(170, 130, 40, 20), .caption = "&Go", .tabIndex = 0},
            {.kind = Kind::Image, .name = "imgPatch", .place = rect(60, 60, 10, 10)},
            {.kind = Kind::Image, .name = "imgBird", .accessibleName = "Bird", .place = rect(30, 30, 20, 20), .visible = false},
            {.kind = Kind::Image, .name = "imgSlot", .accessibleName = "Slot in the pack", .place = rect(10, 110, 20, 20), .dragMode = forms::AutomaticDrag},
            {.kind = Kind::Image, .name = "imgCrate", .accessibleName = "Crate", .place = rect(60, 60, 40, 40)},
            {.kind = Kind::Image, .name = "imgLamp2", .accessibleName = "Lamp", .place = rect(122, 20, 26, 30), .visible = false},
            {.kind = Kind::Image, .name = "imgLamp1", .accessibleName = "Lamp", .place = rect(120, 20, 30, 30)},
            {.kind = Kind::Line, .name = "Line1", .place = segment(0, 100, 200, 100)},
            {.kind = Kind::Image, .name = "imgGround", .accessibleName = "Ground", .place = rect(0, 0, 200, 150)},
            {.kind = Kind::Menu, .name = "mnuCrate", .visible = false, .caption = "Box", .items = {{"itmOpen", "Open", true}, {"itmBurn", "Burn", false}, {"itmAsk", "Ask", true}}},
        },
    };
    // clang-format on
    using forms::Form;
    return {def,
            {forms::onMouseDown("imgCrate",
                                [noted = log.press("imgCrate")](Form &me, std::int16_t button,
                                                                std::int16_t shift, float x, float y) {
                                    noted(me, button, shift, x, y);
                                    me.popupMenu("mnuCrate");
                                }),
             forms::onMouseDown("imgLamp1", log.press("imgLamp1")),
             forms::onMouseDown("imgLamp2", log.press("imgLamp2")),
             forms::onMouseDown("imgSlot", log.press("imgSlot")),
             forms::onMouseDown("imgBird", log.press("imgBird")),
             // Opening the crate: it goes, the bird comes, a box, then the lamp turns.
             forms::onClick("itmOpen",
                            [&log](Form &me) {
                                log.heard << "itmOpen";
                                me.image("imgCrate").setVisible(false);
                                me.image("imgBird").setVisible(true);
                                me.program().msgBox(QStringLiteral("Opened."));
                                me.image("imgLamp1").setVisible(false);
                                me.image("imgLamp2").setVisible(true);
                            }),
             forms::onClick("itmBurn", log.note("itmBurn")), forms::onClick("itmAsk", log.note("itmAsk")),
             forms::onClick("cmdGo", log.note("cmdGo")), forms::onClick("cmdStop", log.note("cmdStop"))}};
}

// The accessible events that name one of the surface's things, as "event name".
QStringList &announced()
{
    static QStringList log;
    return log;
}

// What was told focused, in order, by name: things, widgets and popup items alike.
QStringList &toldFocused()
{
    static QStringList log;
    return log;
}

// The surface watched, and whether its pane claimed the focus while a thing was on the path: by its
// state at any event told while it had the keyboard, or told focused itself.
QPointer<forms::Surface> &watchedSurface()
{
    static QPointer<forms::Surface> surface;
    return surface;
}

bool &paneClaimedFocus()
{
    static bool claimed = false;
    return claimed;
}

void recordUpdate(QAccessibleEvent *event)
{
    if (forms::Surface *surface = watchedSurface(); surface && surface->hasFocus()) {
        QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(surface);
        if (pane && pane->state().focused && !surface->keyboardPath().path().empty())
            paneClaimedFocus() = true;
    }
    QAccessibleInterface *iface = event->accessibleInterface();
    if (forms::Surface *surface = watchedSurface(); surface && event->type() == QAccessible::Focus &&
                                                    event->object() == surface && event->child() < 0 &&
                                                    !surface->keyboardPath().path().empty())
        paneClaimedFocus() = true;
    if (iface && event->type() == QAccessible::Focus)
        toldFocused() << iface->text(QAccessible::Name);
    if (!iface || iface->object())
        return;
    const char *kind = event->type() == QAccessible::ObjectCreated     ? "created"
                       : event->type() == QAccessible::ObjectDestroyed ? "destroyed"
                       : event->type() == QAccessible::ObjectShow      ? "shown"
                       : event->type() == QAccessible::ObjectHide      ? "hidden"
                       : event->type() == QAccessible::LocationChanged ? "moved"
                       : event->type() == QAccessible::Focus           ? "focused"
                                                                       : "other";
    announced() << QStringLiteral("%1 %2").arg(QLatin1String(kind), iface->text(QAccessible::Name));
}

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QStringList namesOf(QAccessibleInterface *parent)
{
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i)
        names << parent->child(i)->text(QAccessible::Name);
    return names;
}

QAccessibleInterface *childNamed(QAccessibleInterface *parent, const QString &name)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(QAccessible::Name) == name)
            return parent->child(i);
    return nullptr;
}

QStringList actionsOf(QAccessibleInterface *iface)
{
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList();
}

void press(QAccessibleInterface *iface)
{
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The popup's items a screen reader is offered: those that are not invisible.
QStringList shownItems(QAccessibleInterface *popup)
{
    QStringList items;
    for (int i = 0; i < popup->childCount(); ++i)
        if (!popup->child(i)->state().invisible)
            items << popup->child(i)->text(QAccessible::Name);
    return items;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void childrenAreShownNamedPictures();
    void framesOfOneNameAreOneThing();
    void hitTestFindsWhatAPressReaches_data();
    void hitTestFindsWhatAPressReaches();
    void pressOpensPopupAtMiddle();
    void pressRefusedWhileInputIsBlocked_data();
    void pressRefusedWhileInputIsBlocked();
    void popupItemChosenThroughItsInterface_data();
    void popupItemChosenThroughItsInterface();
    void changesAnnouncedOnceTheHandlerReturns();
    void boxReadsAsAlert();
    void buttonPressRefusedWhileBoxIsOpen();

    void tabStepsThroughThingsInReadingOrder();
    void focusedThingIsFramed();
    void keyOpensPopupWithFirstItemSelected_data();
    void keyOpensPopupWithFirstItemSelected();
    void mousePopupOpensWithFirstItemSelected();
    void focusFollowsTheThings_data();
    void focusFollowsTheThings();
    void focusComesBackAfterABox();
    void nothingToPressKeepsTabOnTheButtons();
    void dragWhoseReleaseIsLostEnds_data();
    void dragWhoseReleaseIsLostEnds();

private:
    forms::Form &form() const { return program_->form(QStringLiteral("Yard")); }
    QAccessibleInterface *surface() const { return accessible(&form().surface()); }
    QAccessibleInterface *thing(const QString &name) const { return childNamed(surface(), name); }
    // The name of what holds the keyboard: a thing of the surface, or a widget.
    QString focusName() const;
    // Tabs from the window's button onto the path until the named thing holds the focus.
    void tabTo(const QString &name);
    bool activate() const;

    Log log_;
    std::unique_ptr<forms::Program> program_;
};

void TestAccessibility::initTestCase()
{
    // Run on a live accessibility bus (tests/a11y/buses.sh), where the bridge is on; the events that
    // would go to the bus come here instead.
    QTRY_VERIFY2(QAccessible::isActive(), "the accessibility bridge is off");
    QAccessible::installUpdateHandler(recordUpdate);
}

void TestAccessibility::init()
{
    log_.clear();
    toldFocused().clear();
    announced().clear();
    program_ = std::make_unique<forms::Program>(application({yard(log_)}, "Yard"));
    program_->start();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    watchedSurface() = &form().surface();
    paneClaimedFocus() = false;
}

QString TestAccessibility::focusName() const
{
    QWidget *widget = QApplication::focusWidget();
    if (!widget)
        return QStringLiteral("(none)");
    if (widget != &form().surface())
        return widget->objectName();
    QStringList focused;
    for (int i = 0; i < surface()->childCount(); ++i)
        if (surface()->child(i)->state().focused)
            focused << surface()->child(i)->text(QAccessible::Name);
    return focused.size() == 1 ? focused.front() : QStringLiteral("surface: %1").arg(focused.join(','));
}

bool TestAccessibility::activate() const
{
    // No window manager gives it the keyboard here.
    form().activateWindow();
    return QTest::qWaitForWindowActive(&form());
}

void TestAccessibility::tabTo(const QString &name)
{
    if (!activate())
        QFAIL("the yard did not become active");
    for (int i = 0; i < 8 && focusName() != name; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(), name);
    // The focus is told from the event loop.
    QCoreApplication::processEvents();
}

void TestAccessibility::cleanup()
{
    // In no case is the plain pane focused while a thing can hold the focus.
    QVERIFY(!paneClaimedFocus());
    QTRY_VERIFY(!QApplication::activePopupWidget() && !QApplication::activeModalWidget());
    program_.reset();
    rearmEventLoops();
}

void TestAccessibility::childrenAreShownNamedPictures()
{
    QAccessibleInterface *window = accessible(&form());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Yard"));
    QCOMPARE(window->indexOfChild(surface()), 0);
    QCOMPARE(surface()->role(), QAccessible::Pane);

    // Top to bottom, then left to right; the hidden bird, the unnamed patch and the line are absent.
    QCOMPARE(namesOf(surface()), (QStringList{"Ground", "Lamp", "Crate", "Slot in the pack"}));
    struct Expected
    {
        const char *name;
        QAccessible::Role role;
        QRect place; // in the window
        QStringList actions;
        bool onPath; // acted on by a mouse player: a press reaches a handler, or it drags
    };
    const QStringList press{QAccessibleActionInterface::pressAction()};
    const Expected expected[] = {{"Ground", QAccessible::Graphic, {0, 0, 200, 150}, {}, false},
                                 {"Lamp", QAccessible::Button, {120, 20, 30, 30}, press, true},
                                 {"Crate", QAccessible::Button, {60, 60, 40, 40}, press, true},
                                 {"Slot in the pack", QAccessible::Graphic, {10, 110, 20, 20}, {}, true}};
    for (const Expected &e : expected) {
        QAccessibleInterface *iface = thing(e.name);
        QVERIFY2(iface, e.name);
        QCOMPARE(iface->role(), e.role);
        QCOMPARE(iface->rect(), QRect(form().mapToGlobal(e.place.topLeft()), e.place.size()));
        QCOMPARE(actionsOf(iface), e.actions);
        QCOMPARE(iface->parent(), surface());
        QCOMPARE(surface()->child(surface()->indexOfChild(iface)), iface);
        // With the bridge on, what a mouse player acts on takes the keyboard too.
        QCOMPARE(iface->state().focusable, e.onPath);
        QVERIFY(!iface->state().invisible);
    }

    form().image("imgBird").setVisible(true);
    QCOMPARE(namesOf(surface()), (QStringList{"Ground", "Lamp", "Bird", "Crate", "Slot in the pack"}));
    form().image("imgCrate").setVisible(false);
    form().image("imgBird").setVisible(false);
    QCOMPARE(namesOf(surface()), (QStringList{"Ground", "Lamp", "Slot in the pack"}));
}

void TestAccessibility::framesOfOneNameAreOneThing()
{
    QAccessibleInterface *lamp = thing("Lamp");
    QVERIFY(lamp);
    const QAccessible::Id id = QAccessible::uniqueId(lamp);
    form().image("imgLamp1").setVisible(false);
    form().image("imgLamp2").setVisible(true);
    QCOMPARE(thing("Lamp"), lamp);
    QCOMPARE(QAccessible::uniqueId(thing("Lamp")), id);
    QCOMPARE(surface()->childCount(), 4);
    QCOMPARE(lamp->rect(), QRect(form().mapToGlobal(QPoint(122, 20)), QSize(26, 30)));

    // Pressed, it presses the frame that is shown.
    press(lamp);
    QTRY_COMPARE(log_.presses.size(), size_t(1));
    QCOMPARE(log_.presses.front().element, QStringLiteral("imgLamp2"));

    // With both frames hidden the thing is gone, yet keeps its identity for when it comes back.
    form().image("imgLamp2").setVisible(false);
    QCOMPARE(thing("Lamp"), nullptr);
    QVERIFY(lamp->state().invisible);
    QCOMPARE(actionsOf(lamp), QStringList());
    form().image("imgLamp1").setVisible(true);
    QCOMPARE(thing("Lamp"), lamp);
}

void TestAccessibility::hitTestFindsWhatAPressReaches_data()
{
    QTest::addColumn<QPoint>("at"); // in the window
    QTest::addColumn<QString>("found");
    QTest::newRow("middle of the crate") << QPoint(80, 80) << "Crate";
    QTest::newRow("bottom-right pixel of the crate") << QPoint(99, 99) << "Crate";
    QTest::newRow("the unnamed patch over the crate") << QPoint(62, 62) << "";
    QTest::newRow("lamp, where only the first frame is") << QPoint(121, 30) << "Lamp";
    QTest::newRow("the hidden bird, over the ground") << QPoint(35, 35) << "Ground";
    QTest::newRow("the line, over the ground") << QPoint(50, 100) << "Ground";
    QTest::newRow("the slot") << QPoint(15, 115) << "Slot in the pack";
    QTest::newRow("the bare surface") << QPoint(210, 20) << "";
}

void TestAccessibility::hitTestFindsWhatAPressReaches()
{
    QFETCH(QPoint, at);
    QFETCH(QString, found);
    const QPoint global = form().mapToGlobal(at);
    QAccessibleInterface *hit = surface()->childAt(global.x(), global.y());
    QCOMPARE(hit ? hit->text(QAccessible::Name) : QString(), found);
}

void TestAccessibility::pressOpensPopupAtMiddle()
{
    QCursor::setPos(form().mapToGlobal(QPoint(210, 10))); // the pointer is elsewhere
    QPoint popupAt;
    QString popupName;
    QStringList items;
    WhenOpen watch(WhenOpen::Popup, [&](QWidget *popup) {
        popupAt = popup->geometry().topLeft();
        popupName = accessible(popup)->text(QAccessible::Name);
        items = shownItems(accessible(popup));
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    press(thing("Crate"));
    // The action returns at once: the press is made from the event loop.
    QVERIFY(log_.presses.empty());
    QCOMPARE(watch.opened(), 0);
    QTRY_COMPARE(watch.opened(), 1);
    QVERIFY(!watch.stuck());
    QCOMPARE(log_.presses.size(), size_t(1));
    const Press &p = log_.presses.front();
    // A left press without shift keys at the middle of the crate, (79, 79), in twips from its corner.
    QCOMPARE(p.element, QStringLiteral("imgCrate"));
    QCOMPARE(p.button, int(forms::LeftButton));
    QCOMPARE(p.shift, 0);
    QCOMPARE(QPointF(p.x, p.y), QPointF(tw(19), tw(19)));
    QCOMPARE(popupAt, form().mapToGlobal(QPoint(79, 79)));
    QCOMPARE(popupName, QStringLiteral("Box"));
    QCOMPARE(items, (QStringList{"Open", "Ask"}));
    QVERIFY(log_.heard.isEmpty());
}

void TestAccessibility::pressRefusedWhileInputIsBlocked_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::newRow("a popup is open") << "popup";
    QTest::newRow("a box is open") << "box";
    QTest::newRow("the window is hidden") << "hidden";
    QTest::newRow("the window is disabled") << "disabled";
    QTest::newRow("the window is minimized") << "minimized";
    QTest::newRow("the program has ended") << "ended";
    QTest::newRow("blocked between the action and its press") << "after";
}

void TestAccessibility::pressRefusedWhileInputIsBlocked()
{
    QFETCH(QString, blocker);
    QAccessibleInterface *crate = thing("Crate");
    QVERIFY(crate);
    QStringList offered{"not asked"};
    // Tries the press while blocked and lets the event loop run, so that a queued press would be made.
    auto attempt = [&] {
        offered = actionsOf(crate);
        press(crate);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    if (blocker == "popup" || blocker == "box") {
        WhenOpen watch(blocker == "popup" ? WhenOpen::Popup : WhenOpen::Modal, [&](QWidget *widget) {
            attempt();
            widget->close();
        });
        if (blocker == "popup")
            form().popupMenu("mnuCrate");
        else
            program_->msgBox(QStringLiteral("Wait."));
        QVERIFY(!watch.stuck());
        QCOMPARE(watch.opened(), 1);
    } else if (blocker == "after") {
        // Offered when asked; the window is disabled before the queued press comes.
        QCOMPARE(actionsOf(crate), QStringList{QAccessibleActionInterface::pressAction()});
        press(crate);
        form().setEnabled(false);
        offered = actionsOf(crate);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    } else {
        if (blocker == "hidden")
            form().hide();
        else if (blocker == "disabled")
            form().setEnabled(false);
        else if (blocker == "minimized")
            form().showMinimized();
        else
            program_->end();
        attempt();
    }
    QCOMPARE(offered, QStringList());
    // A refused press is not made later either.
    QCoreApplication::processEvents();
    QVERIFY(log_.presses.empty());
}

void TestAccessibility::popupItemChosenThroughItsInterface_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<bool>("closes");
    QTest::newRow("a listed item") << "Ask" << QStringList{"itmAsk"} << true;
    QTest::newRow("a hidden item") << "Burn" << QStringList() << false;
}

void TestAccessibility::popupItemChosenThroughItsInterface()
{
    QFETCH(QString, item);
    QFETCH(QStringList, ran);
    QFETCH(bool, closes);
    bool stillOpen = false;
    WhenOpen watch(WhenOpen::Popup, [&](QWidget *popup) {
        QAccessibleInterface *entry = childNamed(accessible(popup), item);
        if (!entry)
            return;
        press(entry);
        // A chosen item closes the popup at once, before the verb runs, as a click does.
        stillOpen = popup->isVisible();
        QVERIFY(log_.heard.isEmpty());
        if (stillOpen)
            QTest::keyClick(popup, Qt::Key_Escape);
    });
    form().popupMenu("mnuCrate");
    log_.heard << "returned";
    QVERIFY(!watch.stuck());
    QCOMPARE(watch.opened(), 1);
    QCOMPARE(stillOpen, !closes);
    QCOMPARE(log_.heard, ran + QStringList{"returned"});
}

void TestAccessibility::changesAnnouncedOnceTheHandlerReturns()
{
    QStringList duringBox, treeDuringBox;
    WhenOpen popup(WhenOpen::Popup, [&](QWidget *widget) { press(childNamed(accessible(widget), "Open")); });
    WhenOpen box(WhenOpen::Modal, [&](QWidget *widget) {
        duringBox = announced();
        treeDuringBox = namesOf(surface());
        widget->close();
    });
    announced().clear();
    press(thing("Crate"));
    QTRY_COMPARE(box.opened(), 1);
    QTRY_VERIFY(log_.heard.contains("itmOpen") && !QApplication::activeModalWidget());
    QVERIFY(!popup.stuck() && !box.stuck());
    // While the handler waits in its box the tree already holds the change, but nothing was told yet.
    QCOMPARE(treeDuringBox, (QStringList{"Ground", "Lamp", "Bird", "Slot in the pack"}));
    QCOMPARE(duringBox, QStringList());
    QStringList told = announced();
    std::sort(told.begin(), told.end());
    QCOMPARE(told,
             (QStringList{"created Bird", "destroyed Crate", "hidden Crate", "moved Lamp", "shown Bird"}));
    // A thing is told of as a new child before it shows, and hidden before it leaves.
    QVERIFY(announced().indexOf("created Bird") < announced().indexOf("shown Bird"));
    QVERIFY(announced().indexOf("hidden Crate") < announced().indexOf("destroyed Crate"));

    // A change made outside any handler is told from the event loop.
    announced().clear();
    form().image("imgBird").setVisible(false);
    form().image("imgCrate").setVisible(true);
    QCOMPARE(announced(), QStringList());
    QTRY_COMPARE(announced().size(), 4);
    told = announced();
    std::sort(told.begin(), told.end());
    QCOMPARE(told, (QStringList{"created Crate", "destroyed Bird", "hidden Bird", "shown Crate"}));

    // Hidden and shown again before anyone was told: nothing to tell.
    announced().clear();
    form().image("imgCrate").setVisible(false);
    form().image("imgCrate").setVisible(true);
    form().image("imgBird").setVisible(true);
    QTRY_COMPARE(announced().size(), 2);
    QCOMPARE(announced(), (QStringList{"created Bird", "shown Bird"}));
}

// Every interface beneath this one, depth first.
static void collect(QAccessibleInterface *iface, std::vector<QAccessibleInterface *> &all)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        all.push_back(iface->child(i));
        collect(iface->child(i), all);
    }
}

void TestAccessibility::boxReadsAsAlert()
{
    QAccessible::Role role = QAccessible::NoRole;
    QString title;
    QStringList texts, buttons;
    WhenOpen watch(WhenOpen::Modal, [&](QWidget *widget) {
        QAccessibleInterface *box = accessible(widget);
        role = box->role();
        title = box->text(QAccessible::Name);
        std::vector<QAccessibleInterface *> all;
        collect(box, all);
        QAccessibleInterface *ok = nullptr;
        for (QAccessibleInterface *iface : all) {
            if (iface->state().invisible)
                continue;
            if (QAccessibleTextInterface *text = iface->textInterface())
                texts << text->text(0, text->characterCount());
            if (iface->role() == QAccessible::Button) {
                buttons << iface->text(QAccessible::Name);
                ok = iface;
            }
        }
        if (ok)
            press(ok);
    });
    program_->msgBox(QStringLiteral("Shall we?"), QStringLiteral("Ask..."));
    QVERIFY(!watch.stuck());
    QCOMPARE(role, QAccessible::AlertMessage);
    QCOMPARE(title, QStringLiteral("Ask..."));
    QCOMPARE(texts, QStringList{"Shall we?"});
    QCOMPARE(buttons, QStringList{"OK"});
}

void TestAccessibility::buttonPressRefusedWhileBoxIsOpen()
{
    QPushButton &go = form().commandButton("cmdGo");
    WhenOpen watch(WhenOpen::Modal, [&](QWidget *widget) {
        press(accessible(&go));
        // The press animates, then clicks; only then is the box closed.
        QTRY_VERIFY(!go.isDown());
        QCoreApplication::processEvents();
        widget->close();
    });
    program_->msgBox(QStringLiteral("Wait."));
    QVERIFY(!watch.stuck());
    QCOMPARE(watch.opened(), 1);
    QVERIFY(log_.heard.isEmpty());
    // Once nothing blocks, the same press clicks.
    press(accessible(&go));
    QTRY_COMPARE(log_.heard, QStringList{"cmdGo"});
}

void TestAccessibility::tabStepsThroughThingsInReadingOrder()
{
    QVERIFY(activate());
    QCOMPARE(focusName(), QStringLiteral("cmdGo"));
    // The buttons in their order, then what a mouse player acts on, in reading order: the dragged
    // slot too, not the ground, not the hidden bird; and round again.
    const QStringList forward{"cmdStop", "Lamp", "Crate", "Slot in the pack", "cmdGo", "cmdStop"};
    const QMap<QString, QString> buttons{{"cmdGo", "Go"}, {"cmdStop", "Stop"}};
    for (const QString &expected : forward) {
        toldFocused().clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), expected);
        // Told once, and last, so that a screen reader ends on it; the pane claims no focus.
        QTRY_COMPARE(toldFocused().value(toldFocused().size() - 1), buttons.value(expected, expected));
        QCoreApplication::processEvents();
        QCOMPARE(toldFocused().count(buttons.value(expected, expected)), 1);
        QCOMPARE(surface()->state().focused, false);
    }
    const QStringList backward{"cmdGo", "Slot in the pack", "Crate", "Lamp", "cmdStop", "cmdGo"};
    for (const QString &expected : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(focusName(), expected);
    }
    // A thing that comes in joins the path at its place in reading order.
    form().image("imgBird").setVisible(true);
    const QStringList withBird{"cmdStop", "Lamp", "Bird", "Crate"};
    for (const QString &expected : withBird) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), expected);
    }
    QVERIFY(log_.heard.isEmpty() && log_.presses.empty());
    QVERIFY(!paneClaimedFocus());
}

void TestAccessibility::focusedThingIsFramed()
{
    const QColor frame = form().surface().palette().color(QPalette::Highlight);
    auto framed = [&](const QRect &place) {
        const QImage shot = form().surface().grab().toImage();
        const QPoint corners[] = {place.topLeft(),
                                  place.topRight(),
                                  place.bottomLeft(),
                                  place.bottomRight(),
                                  place.topLeft() + QPoint(1, 1),
                                  place.bottomRight() - QPoint(1, 1)};
        return std::all_of(std::begin(corners), std::end(corners),
                           [&](QPoint p) { return shot.pixelColor(p) == frame; });
    };
    const QRect lamp(120, 20, 30, 30), crate(60, 60, 40, 40);
    QVERIFY(!framed(lamp) && !framed(crate));
    tabTo("Lamp");
    QVERIFY(framed(lamp));
    QVERIFY(!framed(crate));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(framed(crate));
    QVERIFY(!framed(lamp));
    // The frame follows the lamp's other picture when it turns.
    tabTo("Lamp");
    form().image("imgLamp1").setVisible(false);
    form().image("imgLamp2").setVisible(true);
    QTRY_VERIFY(framed(QRect(122, 20, 26, 30)));
    // Back on a button, no thing is framed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusName(), QStringLiteral("cmdStop"));
    QVERIFY(!framed(QRect(122, 20, 26, 30)) && !framed(crate));
}

void TestAccessibility::keyOpensPopupWithFirstItemSelected_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("firstHidden");
    QTest::addColumn<QString>("selected");
    QTest::newRow("Return") << Qt::Key_Return << false << "Open";
    QTest::newRow("keypad Enter") << Qt::Key_Enter << false << "Open";
    QTest::newRow("Space") << Qt::Key_Space << false << "Open";
    // "Burn", second, is hidden too: the first listed item is the third.
    QTest::newRow("Return, the first item hidden") << Qt::Key_Return << true << "Ask";
}

void TestAccessibility::keyOpensPopupWithFirstItemSelected()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, firstHidden);
    QFETCH(QString, selected);
    if (firstHidden)
        form().menuItem("itmOpen").setVisible(false);
    QCursor::setPos(form().mapToGlobal(QPoint(210, 10))); // the pointer is elsewhere
    tabTo("Crate");
    QString active, toldWhileOpen;
    QPoint popupAt;
    WhenOpen watch(WhenOpen::Popup, [&](QWidget *widget) {
        auto *popup = qobject_cast<QMenu *>(widget);
        QTRY_VERIFY(popup->activeAction());
        active = popup->activeAction()->text();
        popupAt = popup->geometry().topLeft();
        QTRY_VERIFY(!toldFocused().isEmpty() && toldFocused().back() == active);
        toldWhileOpen = toldFocused().back();
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    toldFocused().clear();
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QTRY_COMPARE(watch.opened(), 1);
    QVERIFY(!watch.stuck());
    // The same press as a mouse player's at the thing's middle, the popup at that middle.
    QCOMPARE(log_.presses.size(), size_t(1));
    QCOMPARE(log_.presses.front().element, QStringLiteral("imgCrate"));
    QCOMPARE(QPointF(log_.presses.front().x, log_.presses.front().y), QPointF(tw(19), tw(19)));
    QCOMPARE(popupAt, form().mapToGlobal(QPoint(79, 79)));
    QCOMPARE(active, selected);
    QCOMPARE(toldWhileOpen, selected);
    // Escape: nothing chosen, and the focus is back on the thing, told last.
    QTRY_COMPARE(focusName(), QStringLiteral("Crate"));
    QTRY_VERIFY(!toldFocused().isEmpty() && toldFocused().back() == "Crate");
    QVERIFY(log_.heard.isEmpty());
}

void TestAccessibility::mousePopupOpensWithFirstItemSelected()
{
    // While a screen reader listens, a pointer press (its own click is one) opens the popup as a key
    // does; without one nothing is selected (tst_forms_modal).
    QString active;
    WhenOpen watch(WhenOpen::Popup, [&](QWidget *widget) {
        auto *popup = qobject_cast<QMenu *>(widget);
        QTRY_VERIFY(popup->activeAction());
        active = popup->activeAction()->text();
        QTRY_VERIFY(!toldFocused().isEmpty() && toldFocused().back() == active);
        QTest::keyClick(widget, Qt::Key_Escape);
    });
    QTest::mouseClick(&form().surface(), Qt::LeftButton, {}, QPoint(80, 80));
    QTRY_COMPARE(watch.opened(), 1);
    QVERIFY(!watch.stuck());
    QCOMPARE(active, QStringLiteral("Open"));
}

void TestAccessibility::focusFollowsTheThings_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("hide");
    QTest::addColumn<QStringList>("show");
    QTest::addColumn<QString>("to");
    QTest::newRow("the focused thing goes: the next one after it")
        << "Lamp" << QStringList{"imgLamp1"} << QStringList() << "Crate";
    QTest::newRow("the last one goes: the first")
        << "Slot in the pack" << QStringList{"imgSlot"} << QStringList() << "Lamp";
    QTest::newRow("one goes as another comes after it")
        << "Lamp" << QStringList{"imgLamp1"} << QStringList{"imgBird"} << "Bird";
    QTest::newRow("a frame turns: it keeps the focus")
        << "Lamp" << QStringList{"imgLamp1"} << QStringList{"imgLamp2"} << "Lamp";
    QTest::newRow("another goes: it keeps the focus")
        << "Crate" << QStringList{"imgLamp1"} << QStringList() << "Crate";
    QTest::newRow("none is left: the button")
        << "Crate" << QStringList{"imgLamp1", "imgCrate", "imgSlot"} << QStringList() << "cmdGo";
}

void TestAccessibility::focusFollowsTheThings()
{
    QFETCH(QString, from);
    QFETCH(QStringList, hide);
    QFETCH(QStringList, show);
    QFETCH(QString, to);
    tabTo(from);
    toldFocused().clear();
    // Changed by no handler: told, and followed, from the event loop.
    for (const QString &name : hide)
        form().image(name).setVisible(false);
    for (const QString &name : show)
        form().image(name).setVisible(true);
    QTRY_COMPARE(focusName(), to);
    const QString told = to == "cmdGo" ? QStringLiteral("Go") : to;
    if (to != from)
        QTRY_VERIFY(!toldFocused().isEmpty() && toldFocused().back() == told);
    QCoreApplication::processEvents();
    QCOMPARE(focusName(), to);
    // Straight to the new one, told once; the pane around it never claimed the focus between.
    QCOMPARE(toldFocused(), to != from ? QStringList{told} : QStringList());
    QVERIFY(!paneClaimedFocus());
    // Nothing hidden is ever focused.
    for (int i = 0; i < surface()->childCount(); ++i)
        QVERIFY(!surface()->child(i)->state().focused || !surface()->child(i)->state().invisible);
}

void TestAccessibility::focusComesBackAfterABox()
{
    tabTo("Crate");
    bool boxTookTheKeyboard = false;
    WhenOpen watch(WhenOpen::Modal, [&](QWidget *widget) {
        // The box takes the keyboard from the yard before it is answered.
        widget->activateWindow();
        QTRY_VERIFY(widget->isActiveWindow() && !form().surface().hasFocus());
        boxTookTheKeyboard = true;
        toldFocused().clear();
        widget->close();
    });
    program_->msgBox(QStringLiteral("Wait."));
    QVERIFY(!watch.stuck());
    QVERIFY(boxTookTheKeyboard);
    // The window gets the keyboard back, as a window manager gives it once the box is gone.
    QVERIFY(activate());
    QTRY_COMPARE(focusName(), QStringLiteral("Crate"));
    QTRY_VERIFY(!toldFocused().isEmpty() && toldFocused().back() == "Crate");
}

void TestAccessibility::nothingToPressKeepsTabOnTheButtons()
{
    using forms::Kind;
    // clang-format off
    forms::FormDef def{
        .name = "Porch",
        .caption = "Porch",
        .clientArea = rect(100, 100, 220, 160),
        .elements = {
            {.kind = Kind::CommandButton, .name = "cmdA", .place = rect(10, 130, 40, 20), .caption = "&A", .tabIndex = 0},
            {.kind = Kind::CommandButton, .name = "cmdB", .place = rect(60, 130, 40, 20), .caption = "&B", .tabIndex = 1},
            {.kind = Kind::Image, .name = "imgView", .accessibleName = "View", .place = rect(0, 0, 200, 120)},
            {.kind = Kind::Image, .name = "imgSlot", .accessibleName = "Slot", .place = rect(150, 130, 20, 20)},
            {.kind = Kind::Image, .name = "imgLatch", .place = rect(180, 130, 20, 20)},
        },
    };
    // clang-format on
    // The latch takes a press but is no thing a screen reader is told of.
    program_ = std::make_unique<forms::Program>(
        application({{def, {forms::onMouseDown("imgLatch", log_.press("imgLatch"))}}}, "Porch"));
    program_->start();
    forms::Form &porch = program_->form("Porch");
    porch.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&porch));
    QTRY_COMPARE(QApplication::focusWidget(), &porch.commandButton("cmdA"));
    // Its pictures are read, but no thing on it takes a press or drags: the surface is not on the path.
    QCOMPARE(porch.surface().focusPolicy(), Qt::NoFocus);
    toldFocused().clear();
    const char *const order[] = {"cmdB", "cmdA", "cmdB"};
    for (const char *expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(expected));
    }
    QCOMPARE(toldFocused(), (QStringList{"B", "A", "B"}));
}

// A drag of the slot whose release never comes to the window still ends: its outline goes, and the
// next press counts, from the mouse, a screen reader or the keyboard path alike.
void TestAccessibility::dragWhoseReleaseIsLostEnds_data()
{
    QTest::addColumn<QString>("cut");
    QTest::newRow("the window is minimised and restored") << "minimised";
    QTest::newRow("the window is hidden and shown") << "hidden";
    QTest::newRow("the focus goes with no button held") << "focus";
    QTest::newRow("the pointer leaves with no button held") << "leave";
    QTest::newRow("a move with no button held") << "move";
    QTest::newRow("a press with the button already up") << "press";
}

void TestAccessibility::dragWhoseReleaseIsLostEnds()
{
    QFETCH(QString, cut);
    forms::Surface &surface = form().surface();
    QVERIFY(activate());
    const QImage before = surface.grab().toImage();
    QTest::mousePress(&surface, Qt::LeftButton, {}, {15, 115});
    QTest::mouseMove(&surface, {160, 60});
    QCOMPARE(surface.dragOutline(), QRect(155, 55, 20, 20));
    QCOMPARE(actionsOf(thing("Lamp")), QStringList()); // refused while the outline is shown

    // The release goes to another window, as under a grab of another client.
    QWidget elsewhere;
    elsewhere.setGeometry(400, 100, 50, 50);
    if (cut != "minimised" && cut != "hidden") {
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, {10, 10});
        QCOMPARE(QGuiApplication::mouseButtons(), Qt::NoButton);
        QCOMPARE(surface.dragOutline(), QRect(155, 55, 20, 20));
    }
    if (cut == "minimised") {
        form().showMinimized();
        QTRY_VERIFY(form().isMinimized());
        form().showNormal();
    } else if (cut == "hidden") {
        form().hide();
        form().show();
        // Shown again, the window has the keyboard on its first stop, as a window manager gives it.
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        QApplication::setActiveWindow(&form());
        form().commandButton("cmdGo").setFocus();
    } else if (cut == "focus") {
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    } else if (cut == "leave") {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&surface, &leave);
    } else if (cut == "move") {
        QMouseEvent move(QEvent::MouseMove, QPointF(170, 70), surface.mapToGlobal(QPointF(170, 70)),
                         Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(&surface, &move);
    }
    if (cut != "press") {
        QCOMPARE(surface.dragOutline(), QRect());
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        QCOMPARE(surface.grab().toImage(), before);
    }

    // The next click counts.
    QTest::mouseClick(&surface, Qt::LeftButton, {}, {130, 30});
    QCOMPARE(surface.dragOutline(), QRect());
    QCOMPARE(log_.presses.size(), size_t(1));
    QCOMPARE(log_.presses.back().element, QStringLiteral("imgLamp1"));
    // A screen reader's press, at once.
    QCOMPARE(actionsOf(thing("Lamp")), QStringList{QAccessibleActionInterface::pressAction()});
    press(thing("Lamp"));
    QTRY_COMPARE(log_.presses.size(), size_t(2));
    // And the keyboard path.
    tabTo(QStringLiteral("Lamp"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(log_.presses.size(), size_t(3));
    QCOMPARE(log_.presses.back().element, QStringLiteral("imgLamp1"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
