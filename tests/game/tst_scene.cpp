// The scene window played through its real widgets: layout, hotspots and menus, every verb, the fire.
#include "player.h"

#include <application.h>
#include <scene/texts.h>

#include <QMenuBar>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

using game::Box;
using game::Player;
using game::SceneState;

namespace {

using Boxes = QList<QStringList>; // title, text, puzzle state while open

// Records the areas the surface is asked to repaint.
class PaintSpy : public QObject
{
public:
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

class SceneTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<forms::Program> program;
    std::unique_ptr<Player> player;

    forms::Form &scene() { return program->form("Form2"); }
    QString state() { return SceneState::of(scene()).name(); }

    // Plays from the start, through the real menus, to the given puzzle state.
    void reach(const QString &target)
    {
        if (target == "s1burning")
            return;
        player->pressOn("water", "Pick up");
        if (target == "s1carrying")
            return;
        player->pressOn("fire1", "Use water");
    }

    Boxes boxes()
    {
        Boxes seen;
        for (const Box &box : player->takeBoxes()) {
            seen << QStringList{box.title, box.text, box.state};
            // Every box has one OK button and no icon; anything else spoils the comparison.
            if (box.buttons != 1 || box.icon)
                seen << QStringList{"a box with other buttons or an icon"};
        }
        return seen;
    }

private slots:
    void init()
    {
        program = std::make_unique<forms::Program>(quib::application());
        program->start();
        program->form("Form1").commandButton("cmdIntro").click();
        QVERIFY(QTest::qWaitForWindowExposed(&scene()));
        player = std::make_unique<Player>(*program);
    }

    void cleanup()
    {
        const bool ended = program->hasEnded();
        player.reset();
        program.reset();
        if (ended)
            testsupport::rearmEventLoops();
    }

    void window()
    {
        forms::Form &form = scene();
        QCOMPARE(form.windowTitle(), "QUIB - The Quest for #419");
        QCOMPARE(form.geometry(), QRect(46, 80, 651, 455));
        QCOMPARE(form.windowState(), Qt::WindowNoState);
        QVERIFY(form.findChildren<QMenuBar *>().isEmpty());
        QCOMPARE(QApplication::focusWidget(), &form.commandButton("Command1"));
        QCOMPARE(state(), "s1burning");
        QCOMPARE(form.surface().grab().toImage().pixelColor(640, 30), QColor(Qt::white));
    }

    void images_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("quib") << "quib" << QRect(415, 370, 40, 44) << false << QSize(36, 40);
        QTest::newRow("out") << "out" << QRect(315, 380, 78, 64) << false << QSize(78, 64);
        QTest::newRow("s1item1") << "s1item1" << QRect(10, 10, 41, 32) << false << QSize(45, 37);
        QTest::newRow("water") << "water" << QRect(205, 255, 45, 37) << true << QSize(45, 37);
        QTest::newRow("fire2") << "fire2" << QRect(313, 339, 86, 106) << false << QSize(86, 106);
        QTest::newRow("fire1") << "fire1" << QRect(311, 339, 92, 106) << true << QSize(92, 106);
        QTest::newRow("sun") << "Image2" << QRect(209, 59, 41, 39) << true << QSize(41, 39);
        QTest::newRow("background") << "Image1" << QRect(5, 50, 640, 400) << true << QSize(640, 400);
    }

    void images()
    {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        QFETCH(bool, visible);
        QFETCH(QSize, picture);
        const forms::Image &image = scene().image(name);
        QCOMPARE(image.bounds(), bounds);
        QCOMPARE(image.isVisible(), visible);
        QCOMPARE(image.pictureSize(), picture);
    }

    void frameAndButtons()
    {
        const QList<QLine> sides = {QLine(565, 5, 5, 5), QLine(565, 5, 565, 45), QLine(5, 45, 565, 45),
                                    QLine(5, 5, 5, 45)};
        for (int i = 0; i < 4; ++i) {
            const forms::Line &line = scene().line(QStringLiteral("Line%1").arg(4 - i));
            QCOMPARE(QLine(line.from(), line.to()), sides[i]);
        }
        const QImage shown = scene().surface().grab().toImage();
        for (QPoint p : {QPoint(5, 5), QPoint(300, 5), QPoint(565, 30), QPoint(300, 45), QPoint(5, 30)})
            QCOMPARE(shown.pixelColor(p), QColor(Qt::black));
        QCOMPARE(scene().commandButton("Command1").geometry(), QRect(570, 5, 61, 16));
        QCOMPARE(scene().commandButton("Command1").text(), "&Quit");
        QCOMPARE(scene().commandButton("Command2").geometry(), QRect(570, 25, 61, 16));
        QCOMPARE(scene().commandButton("Command2").text(), "&About");
        QTest::keyClick(&scene(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &scene().commandButton("Command2"));
        QTest::keyClick(&scene(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &scene().commandButton("Command1"));
    }

    // What a press reaches and the pointer shown there, where images overlap.
    void hitTest_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("secondFrame");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("hit");
        QTest::addColumn<int>("pointer");
        const QPoint inOut(350, 420), fireCorner(311, 339), fire2Edge(313, 400);
        QTest::newRow("out hidden: first frame beneath")
            << "s1burning" << false << inOut << "fire1" << int(Qt::ArrowCursor);
        QTest::newRow("out hidden: second frame beneath")
            << "s1burning" << true << inOut << "fire2" << int(Qt::CrossCursor);
        QTest::newRow("first frame's left column")
            << "s1burning" << false << fireCorner << "fire1" << int(Qt::ArrowCursor);
        QTest::newRow("left of the second frame: background")
            << "s1burning" << true << QPoint(312, 400) << "Image1" << int(Qt::ArrowCursor);
        QTest::newRow("second frame's left edge")
            << "s1burning" << true << fire2Edge << "fire2" << int(Qt::CrossCursor);
        QTest::newRow("doused: out over nothing")
            << "s1doused" << false << inOut << "out" << int(Qt::CrossCursor);
        QTest::newRow("doused: old fire rectangle")
            << "s1doused" << false << fireCorner << "Image1" << int(Qt::ArrowCursor);
        QTest::newRow("bucket") << "s1burning" << false << QPoint(205, 255) << "water"
                                << int(Qt::CrossCursor);
        QTest::newRow("bucket taken")
            << "s1carrying" << false << QPoint(205, 255) << "Image1" << int(Qt::ArrowCursor);
        QTest::newRow("sun corner") << "s1burning" << false << QPoint(249, 97) << "Image2"
                                    << int(Qt::CrossCursor);
        QTest::newRow("slot, carried")
            << "s1carrying" << false << QPoint(10, 10) << "s1item1" << int(Qt::CrossCursor);
        QTest::newRow("slot, empty") << "s1burning" << false << QPoint(10, 10) << "" << int(Qt::ArrowCursor);
        QTest::newRow("frame line") << "s1burning" << false << QPoint(5, 5) << "" << int(Qt::ArrowCursor);
        QTest::newRow("background") << "s1burning" << false << QPoint(100, 300) << "Image1"
                                    << int(Qt::ArrowCursor);
        QTest::newRow("white below the background")
            << "s1burning" << false << QPoint(100, 452) << "" << int(Qt::ArrowCursor);
    }

    void hitTest()
    {
        QFETCH(QString, state);
        QFETCH(bool, secondFrame);
        QFETCH(QPoint, at);
        QFETCH(QString, hit);
        QFETCH(int, pointer);
        reach(state);
        if (secondFrame)
            scene().timer("timefire1").elapse();
        const forms::Image *image = scene().surface().imageAt(at);
        QCOMPARE(image ? image->name() : QString(), hit);
        QCOMPARE(int(scene().surface().pointerAt(at)), pointer);
        QTest::mouseMove(&scene().surface(), at);
        QCOMPARE(int(scene().surface().cursor().shape()), pointer);
    }

    void menusByState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("hotspot");
        QTest::addColumn<QStringList>("listed");
        const QStringList lookPick{"Look at", "Pick up"}, fire{"Look at", "Search"},
            fireWater{"Look at", "Search", "Use water"}, none;
        QTest::newRow("burning: sun") << "s1burning"
                                      << "Image2" << lookPick;
        QTest::newRow("burning: fire") << "s1burning"
                                       << "fire1" << fire;
        QTest::newRow("burning: bucket") << "s1burning"
                                         << "water" << lookPick;
        QTest::newRow("burning: out hidden, the fire beneath") << "s1burning"
                                                               << "out" << fire;
        QTest::newRow("carrying: sun") << "s1carrying"
                                       << "Image2" << lookPick;
        QTest::newRow("carrying: fire") << "s1carrying"
                                        << "fire1" << fireWater;
        QTest::newRow("carrying: bucket gone") << "s1carrying"
                                               << "water" << none;
        QTest::newRow("carrying: out hidden, the fire beneath") << "s1carrying"
                                                                << "out" << fireWater;
        QTest::newRow("doused: sun") << "s1doused"
                                     << "Image2" << lookPick;
        QTest::newRow("doused: fire gone, out in its place") << "s1doused"
                                                             << "fire1" << lookPick;
        QTest::newRow("doused: beside out, where only fire was") << "s1doused"
                                                                 << "fire1 corner" << none;
        QTest::newRow("doused: bucket gone") << "s1doused"
                                             << "water" << none;
        QTest::newRow("doused: out") << "s1doused"
                                     << "out" << lookPick;
    }

    // A press at each hotspot's place, in every state, lists exactly the verbs on offer there;
    // dismissing the popup changes nothing.
    void menusByState()
    {
        QFETCH(QString, state);
        QFETCH(QString, hotspot);
        QFETCH(QStringList, listed);
        reach(state);
        player->takeBoxes();
        const QPoint at = hotspot == "fire1 corner" ? scene().image("fire1").bounds().topLeft()
                                                    : scene().image(hotspot).bounds().center();
        QCOMPARE(player->press(at), listed);
        QCOMPARE(player->popupOpened(), !listed.isEmpty());
        QCOMPARE(this->state(), state);
        // The second frame opens the same menu.
        if (hotspot == "fire1" && state != "s1doused") {
            scene().timer("timefire1").elapse();
            QCOMPARE(player->pressOn("fire2"), listed);
        }
        QVERIFY(player->takeBoxes().empty());
    }

    void popupAtPointer()
    {
        const QPoint at = scene().image("Image2").bounds().topLeft() + QPoint(3, 4);
        player->press(at);
        QVERIFY(player->popupOpened());
        QCOMPARE(player->popupAt(), scene().surface().mapToGlobal(at));
    }

    void pressesThatOpenNothing_data()
    {
        QTest::addColumn<QString>("hotspot");
        QTest::addColumn<int>("button");
        for (const char *hotspot : {"Image2", "fire1", "water"}) {
            QTest::newRow(qPrintable(QString("%1 right").arg(hotspot))) << hotspot << int(Qt::RightButton);
            QTest::newRow(qPrintable(QString("%1 middle").arg(hotspot))) << hotspot << int(Qt::MiddleButton);
        }
    }

    void pressesThatOpenNothing()
    {
        QFETCH(QString, hotspot);
        QFETCH(int, button);
        player->pressOn(hotspot, "Look at", Qt::MouseButton(button));
        QVERIFY(!player->popupOpened());
        QVERIFY(player->takeBoxes().empty());
    }

    void leftPressWithModifiers_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("shift") << int(Qt::ShiftModifier);
        QTest::newRow("ctrl") << int(Qt::ControlModifier);
        QTest::newRow("alt") << int(Qt::AltModifier);
        QTest::newRow("all three") << int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    }

    void leftPressWithModifiers()
    {
        QFETCH(int, modifiers);
        QCOMPARE(player->pressOn("water", {}, Qt::LeftButton, Qt::KeyboardModifiers(modifiers)),
                 QStringList({"Look at", "Pick up"}));
    }

    void verbs_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("hotspot");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<Boxes>("expected");
        QTest::addColumn<QString>("after");
        using namespace scene;
        for (const char *state : {"s1burning", "s1carrying", "s1doused"}) {
            QTest::newRow(qPrintable(QString("%1: look at the sun").arg(state)))
                << state << "Image2"
                << "Look at" << Boxes{{kLookAtTitle, kSunLook, state}} << state;
            QTest::newRow(qPrintable(QString("%1: pick up the sun").arg(state)))
                << state << "Image2"
                << "Pick up" << Boxes{{kPickUpTitle, kSunPickUp, state}} << state;
        }
        for (const char *state : {"s1burning", "s1carrying"}) {
            QTest::newRow(qPrintable(QString("%1: look at the fire").arg(state)))
                << state << "fire1"
                << "Look at" << Boxes{{kLookAtTitle, kFireLook, state}} << state;
            QTest::newRow(qPrintable(QString("%1: search the fire").arg(state)))
                << state << "fire1"
                << "Search" << Boxes{{kSearchTitle, kFireSearch, state}} << state;
        }
        QTest::newRow("look at the bucket")
            << "s1burning"
            << "water"
            << "Look at" << Boxes{{kLookAtTitle, kWaterLook, "s1burning"}} << "s1burning";
        // While the second box is open the bucket is in the slot but "Use water" is not yet offered.
        QTest::newRow("pick up the bucket")
            << "s1burning"
            << "water"
            << "Pick up"
            << Boxes{{kPickUpTitle, kWaterPickUp, "s1burning"}, {kPickUpTitle, kWaterPickedUp, "invalid"}}
            << "s1carrying";
        QTest::newRow("use water") << "s1carrying"
                                   << "fire1"
                                   << "Use water" << Boxes{} << "s1doused";
        QTest::newRow("look at the washed-out campfire")
            << "s1doused"
            << "out"
            << "Look at" << Boxes{{kLookAtTitle, kOutLook, "s1doused"}} << "s1doused";
        QTest::newRow("pick up from the washed-out campfire")
            << "s1doused"
            << "out"
            << "Pick up" << Boxes{{kPickUpTitle, kOutPickUp, "s1won"}, {"Quib Game", kWin, "s1won"}}
            << "s1won";
    }

    void verbs()
    {
        QFETCH(QString, state);
        QFETCH(QString, hotspot);
        QFETCH(QString, verb);
        QFETCH(Boxes, expected);
        QFETCH(QString, after);
        reach(state);
        player->takeBoxes();
        QVERIFY(!player->pressOn(hotspot, verb).isEmpty());
        QCOMPARE(boxes(), expected);
        QCOMPARE(this->state(), after);
        QCOMPARE(program->hasEnded(), after == "s1won");
        // An answer is the same every time it is asked for.
        if (after == state && !expected.isEmpty()) {
            player->pressOn(hotspot, verb);
            QCOMPARE(boxes(), expected);
        }
    }

    void pickedUpBucketInSlotDuringSecondBox()
    {
        QStringList itemDuring, useWaterDuring;
        player->pressOn("water", "Pick up");
        const auto seen = player->takeBoxes();
        QCOMPARE(seen.size(), size_t(2));
        // In the "invalid" state between the boxes: bucket gone, slot shown, "Use water" not yet listed.
        QCOMPARE(seen[1].state, "invalid");
        QVERIFY(!scene().image("water").isVisible());
        QVERIFY(scene().image("s1item1").isVisible());
    }

    void winEndsTheProgram_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("OK") << int(Player::Close::Ok);
        QTest::newRow("Escape") << int(Player::Close::Escape);
        QTest::newRow("Enter") << int(Player::Close::Enter);
        QTest::newRow("close box") << int(Player::Close::Frame);
    }

    void winEndsTheProgram()
    {
        QFETCH(int, how);
        reach("s1doused");
        player->takeBoxes();
        player->closeBoxesBy(Player::Close(how));
        player->pressOn("out", "Pick up");
        QCOMPARE(player->takeBoxes().size(), size_t(2));
        QVERIFY(program->hasEnded());
        QVERIFY(!scene().isVisible());
        QVERIFY(!program->form("Form1").isVisible());
        QVERIFY(!scene().timer("timefire1").isEnabled() && !scene().timer("timefire2").isEnabled());
    }

    void fireTurns()
    {
        forms::Timer &t1 = scene().timer("timefire1"), &t2 = scene().timer("timefire2");
        QCOMPARE(t1.interval(), 2500);
        QCOMPARE(t2.interval(), 2500);
        for (int turn = 0; turn < 4; ++turn) {
            const SceneState before = SceneState::of(scene());
            QVERIFY(before.burning());
            (before.fire1 ? t1 : t2).elapse();
            const SceneState after = SceneState::of(scene());
            QVERIFY(after.burning());
            QCOMPARE(after.fire1, !before.fire1);
            // A timer that is not enabled delivers nothing.
            (after.fire1 ? t2 : t1).elapse();
            QCOMPARE(SceneState::of(scene()).fire1, after.fire1);
        }
    }

    void useWaterOnEitherFrame_data()
    {
        QTest::addColumn<bool>("secondFrame");
        QTest::newRow("first frame showing") << false;
        QTest::newRow("second frame showing") << true;
    }

    void useWaterOnEitherFrame()
    {
        QFETCH(bool, secondFrame);
        reach("s1carrying");
        if (secondFrame)
            scene().timer("timefire1").elapse();
        player->pressOn(secondFrame ? "fire2" : "fire1", "Use water");
        QCOMPARE(state(), "s1doused");
        scene().timer("timefire1").elapse();
        scene().timer("timefire2").elapse();
        QVERIFY(SceneState::of(scene()).fireOut());
    }

    // A turn repaints the fire alone, not the window.
    void turnRepaintsOnlyTheFire()
    {
        PaintSpy spy;
        scene().surface().installEventFilter(&spy);
        QApplication::processEvents();
        spy.painted = {};
        scene().timer("timefire1").elapse();
        QApplication::processEvents();
        scene().surface().removeEventFilter(&spy);
        const QRect fire = scene().image("fire1").bounds() | scene().image("fire2").bounds();
        QVERIFY(!spy.painted.isEmpty());
        QVERIFY2(fire.contains(spy.painted.boundingRect()), "a turn repainted outside the fire");
    }

    void quitAndAboutDoNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("how");
        for (const char *button : {"Command1", "Command2"})
            for (const char *how : {"click", "enter", "space", "alt"})
                QTest::newRow(qPrintable(QString("%1 by %2").arg(button, how))) << button << how;
    }

    void quitAndAboutDoNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, how);
        forms::CommandButton &target = scene().commandButton(button);
        QSignalSpy clicked(&target, &QPushButton::clicked);
        if (how == "click") {
            QTest::mouseClick(&target, Qt::LeftButton);
        } else if (how == "alt") {
            QTest::keyClick(&scene(), button == "Command1" ? Qt::Key_Q : Qt::Key_A, Qt::AltModifier);
        } else {
            target.setFocus();
            QTest::keyClick(&target, how == "enter" ? Qt::Key_Return : Qt::Key_Space);
        }
        QTRY_COMPARE(clicked.count(), 1);
        QVERIFY(!program->hasEnded());
        QVERIFY(scene().isVisible());
        QCOMPARE(state(), "s1burning");
        QVERIFY(player->takeBoxes().empty());
    }

    // The bucket dragged from the slot and dropped on the fire, or anywhere, changes nothing.
    void dragFromTheSlot()
    {
        reach("s1carrying");
        forms::Surface &surface = scene().surface();
        const QPoint grip(20, 20);
        const int popups = player->popups();
        QTest::mousePress(&surface, Qt::LeftButton, {}, grip);
        QCOMPARE(player->popups(), popups);
        QCOMPARE(surface.dragOutline(), scene().image("s1item1").bounds());
        const QPoint fire = scene().image("fire1").bounds().center();
        QMouseEvent move(QEvent::MouseMove, fire, surface.mapToGlobal(fire), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(&surface, &move);
        QCOMPARE(surface.dragOutline().topLeft(), fire - grip + scene().image("s1item1").bounds().topLeft());
        QTest::mouseRelease(&surface, Qt::LeftButton, {}, fire);
        QVERIFY(surface.dragOutline().isNull());
        QCOMPARE(state(), "s1carrying");
        QCOMPARE(scene().image("s1item1").bounds(), QRect(10, 10, 41, 32));
        QCOMPARE(player->popups(), popups);
    }

    void enlargingMovesNothing()
    {
        const QImage before = scene().surface().grab().toImage();
        scene().resize(900, 700);
        QTRY_COMPARE(scene().surface().size(), QSize(900, 700));
        const QImage after = scene().surface().grab().toImage();
        QCOMPARE(after.copy(0, 0, 651, 455), before);
        QCOMPARE(after.pixelColor(800, 600), QColor(Qt::white));
        QCOMPARE(scene().commandButton("Command1").geometry(), QRect(570, 5, 61, 16));
    }

    void closingTheSceneEnds()
    {
        QVERIFY(scene().close());
        QVERIFY(program->hasEnded());
        QVERIFY(!program->form("Form1").isVisible());
    }

    void wholeGame()
    {
        player->pressOn("Image2", "Look at");
        player->pressOn("water", "Pick up");
        player->pressOn("fire1", "Search");
        player->pressOn("fire1", "Use water");
        player->pressOn("out", "Look at");
        QVERIFY(!program->hasEnded());
        player->pressOn("out", "Pick up");
        QCOMPARE(boxes(), (Boxes{{"Look at...", scene::kSunLook, "s1burning"},
                                 {"Pick up...", scene::kWaterPickUp, "s1burning"},
                                 {"Pick up...", scene::kWaterPickedUp, "invalid"},
                                 {"Search...", scene::kFireSearch, "s1carrying"},
                                 {"Look at...", scene::kOutLook, "s1doused"},
                                 {"Pick up...", scene::kOutPickUp, "s1won"},
                                 {"Quib Game", scene::kWin, "s1won"}}));
        QVERIFY(program->hasEnded());
    }
};

QTEST_MAIN(SceneTest)
#include "tst_scene.moc"
