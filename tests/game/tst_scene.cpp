// The scene window played through its real widgets: layout, hotspots and menus, every verb, the fire.
#include "player.h"

#include <app/application.h>

#include <QAccessible>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

using game::Player;
using game::SeenBox;
using model::Flags;

namespace {

using Boxes = QList<QStringList>; // title, text, puzzle state while open

// Turns the model's run of a verb into the same three-string rows that SceneTest::boxes() makes
// from the real message boxes, so that QCOMPARE can set one list against the other.
Boxes expectedBoxes(const model::VerbRun &run)
{
    // `run.during` is read with the index of `run.boxes`, so the model must give a puzzle state
    // for each box it lists.
    Boxes boxes;
    for (qsizetype i = 0; i < run.boxes.size(); ++i)
        boxes << QStringList{run.boxes[i].title, run.boxes[i].text, model::name(run.during[i])};
    return boxes;
}

// Records the areas the surface is asked to repaint.
class PaintSpy : public QObject
{
public:
    // Grows with each paint event, so a test has to empty it just before the step whose repainting
    // it wants to see.
    QRegion painted;
    // Returns false for paint events too: the surface still gets them and paints as it would
    // unwatched.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for a data-driven one
// around each of its rows. Every row therefore starts on a new program with the fire burning, and
// nothing a row does to the puzzle carries over to the next.
class SceneTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<forms::Program> program;
    // Built from `*program`, hence declared after it and released before it, both here and in
    // cleanup().
    std::unique_ptr<Player> player;

    forms::Form &scene() { return program->form("Form2"); }
    // Worked out from the form's live flags at each call. The flags do not tell a won game from an
    // ended one: after the winning move this gives Won even where the model says Ended, which
    // verbs() allows for.
    model::State state() { return model::flagsOf(scene()).state(); }

    // Plays from the start, through the real menus, to the given puzzle state.
    void reach(model::State target)
    {
        // The steps build on each other: Burning needs none, Carrying the bucket picked up, and
        // any other target also the water used on the fire, so Doused is as far as this goes. The
        // boxes met on the way stay in the player's record until takeBoxes() is called.
        if (target == model::State::Burning)
            return;
        player->pressOn("water", model::kPickUp);
        if (target == model::State::Carrying)
            return;
        player->pressOn("fire1", model::kUseWater);
    }

    // The boxes shown since the record was last taken, in the order they opened. A box with other
    // buttons or an icon adds a second row of one string, so one such box gives two rows where one
    // was expected, and the lists cannot be equal.
    Boxes boxes()
    {
        Boxes seen;
        for (const SeenBox &box : player->takeBoxes()) {
            seen << QStringList{box.title, box.text, model::name(box.state)};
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
        // The button is clicked directly, since the ways of pressing it are tried in
        // tst_intro.cpp.
        program->form("Form1").commandButton("cmdIntro").click();
        // The player's presses and the grabs need a window that is on the display, so this comes
        // before the player is made.
        QVERIFY(QTest::qWaitForWindowExposed(&scene()));
        player = std::make_unique<Player>(*program);
    }

    void cleanup()
    {
        // Read before the program is destroyed, as the answer is needed after it. The event loops
        // are rearmed only when this row ended the program.
        const bool ended = program->hasEnded();
        player.reset();
        program.reset();
        if (ended)
            testsupport::rearmEventLoops();
    }

    void window()
    {
        forms::Form &form = scene();
        QCOMPARE(form.windowTitle(), model::kCaption);
        QCOMPARE(form.accessibleDescription(), model::kSceneDescription);
        QCOMPARE(form.geometry(), model::kSceneClientArea);
        QCOMPARE(form.windowState(), Qt::WindowNoState);
        // The forms' menus must come up as popups over the picture; a QMenuBar among the children
        // would also push the surface down from its place.
        QVERIFY(form.findChildren<QMenuBar *>().isEmpty());
        QCOMPARE(QApplication::focusWidget(), &form.commandButton(model::kSceneButtons.front().name));
        QCOMPARE(state(), model::State::Burning);
        // A point to the right of the inventory frame, where nothing is drawn and the form's own
        // white must show.
        QCOMPARE(form.surface().grab().toImage().pixelColor(640, 30), QColor(Qt::white));
    }

    // The scene holds the model's pictures and no other, in the model's stacking order, each in its
    // place: a picture added to the scene alone, or one left out, shows here.
    void exactlyTheModelsImages()
    {
        // Each picture becomes one string of name, place and size, so a failure prints the entry
        // that differs. Lines and other graphics are dropped by the dynamic_cast. Since the lists
        // are compared in order, two pictures swapped in the stacking fail as surely as one
        // missing.
        QStringList seen, expected;
        for (const auto &graphic : scene().surface().graphics())
            if (const auto *image = dynamic_cast<const forms::Image *>(graphic.get()))
                seen << QStringLiteral("%1 at %2,%3 %4x%5")
                            .arg(image->name())
                            .arg(image->bounds().left())
                            .arg(image->bounds().top())
                            .arg(image->bounds().width())
                            .arg(image->bounds().height());
        for (const model::Picture &p : model::kScenePictures)
            expected << QStringLiteral("%1 at %2,%3 %4x%5")
                            .arg(p.name)
                            .arg(p.rect.left())
                            .arg(p.rect.top())
                            .arg(p.rect.width())
                            .arg(p.rect.height());
        QCOMPARE(seen, expected);
    }

    void images_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QSize>("picture");
        // One row for each picture of the model, with the visibility it has before any move;
        // init() leaves the scene in just that state.
        for (const model::Picture &p : model::kScenePictures)
            QTest::newRow(p.name) << p.name << p.rect << p.visibleAtStart << p.pictureSize;
    }

    // The creature, once shown, stands unscaled inside a border two pixels wide on every side, drawn
    // over the grass, and nothing around it changes. Looked at from inside the box that finds it.
    void creatureInItsBorder()
    {
        reach(model::State::Doused);
        // Grabbed with the fire out, when neither timer changes the picture any more, so whatever
        // differs in `during` comes from the creature.
        const QImage before = scene().surface().grab().toImage();
        QImage during;
        // Set before the press, because the boxes open and close while pressOn() runs, and the
        // game is over when it returns. Picking up the creature shows two boxes, hence the check
        // of the text: the grab is taken from the box in which the creature is found.
        player->whileBoxOpen([&](QMessageBox &box) {
            if (box.text() == model::kOutPickUp)
                during = scene().surface().grab().toImage();
        });
        player->pressOn("out", model::kPickUp);
        QVERIFY(program->hasEnded());
        // Still null if no box had the expected text; without this check the comparisons below
        // would work on an empty image.
        QVERIFY(!during.isNull());

        const QRect outer = model::picture("quib").rect;
        const int width = model::kCreatureBorder;
        // The model's rectangle includes the border. With a border of 2 the picture inside is 4
        // pixels narrower and 4 lower than the rectangle.
        const QRect inner = outer.adjusted(width, width, -width, -width);
        // QImage's comparison takes images of different formats as different, so the file's
        // picture is first brought to the format of the grab.
        const QImage creature = QImage(model::kCreaturePicture).convertToFormat(during.format());
        QCOMPARE(creature.size(), model::picture("quib").pictureSize);
        QCOMPARE(inner.size(), creature.size());
        QVERIFY2(during.copy(inner) == creature,
                 "the creature is not its picture, unscaled, inside the border");
        // Each ring of the border is drawn in one colour along each side, over the grass.
        for (int ring = 0; ring < width; ++ring) {
            // Ring 0 is the outermost line of pixels, ring 1 the one just inside it.
            const QRect r = outer.adjusted(ring, ring, -ring, -ring);
            // The sides leave out the ring's four corner pixels, from left + 1 to right - 1 and
            // likewise downwards. A corner belongs to two sides, which may have different colours,
            // so it could not be held to either.
            const QList<QLine> sides = {QLine(r.left() + 1, r.top(), r.right() - 1, r.top()),
                                        QLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom()),
                                        QLine(r.left(), r.top() + 1, r.left(), r.bottom() - 1),
                                        QLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1)};
            for (const QLine &side : sides) {
                // A side runs straight across or straight down, so dividing it by its length gives
                // a step of one pixel: (37, 0) / 37 is (1, 0). This needs a side of at least two
                // pixels, as a length of 0 cannot be divided by.
                const QPoint along = side.p2() - side.p1();
                const QPoint step = along / along.manhattanLength();
                const QColor colour = during.pixelColor(side.p1());
                // Stops one step past p2, so that the last pixel is looked at too. The test for
                // inequality is enough because steps of one pixel along a straight side land
                // exactly on that point.
                for (QPoint p = side.p1(); p != side.p2() + step; p += step) {
                    QVERIFY2(during.pixelColor(p) == colour, qPrintable(QStringLiteral("border at %1,%2 is "
                                                                                       "not one colour")
                                                                            .arg(p.x())
                                                                            .arg(p.y())));
                    // One colour alone would also be true of a plain patch of grass with no
                    // border; the pixel must have changed as well.
                    QVERIFY2(during.pixelColor(p) != before.pixelColor(p),
                             qPrintable(QStringLiteral("no border at %1,%2").arg(p.x()).arg(p.y())));
                }
            }
        }
        // Just around it the grass is as it was.
        const QRect around = outer.adjusted(-1, -1, 1, 1);
        // The rows just above and just below the border, one pixel out, corners included.
        for (int x = around.left(); x <= around.right(); ++x)
            for (int y : {around.top(), around.bottom()})
                QCOMPARE(during.pixelColor(x, y), before.pixelColor(x, y));
        // The columns just left and just right of it.
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x : {around.left(), around.right()})
                QCOMPARE(during.pixelColor(x, y), before.pixelColor(x, y));
    }

    // The bucket in the slot is its picture squeezed into the slot's 41 x 32 pixels, width and height
    // each on its own: its drawing reaches as far into the slot as into the picture. Nothing beyond the
    // slot is painted: the white around it stays white and the inventory frame stays whole.
    void bucketSqueezedIntoTheSlot()
    {
        // Taken while the slot is still empty, so that the frame and its surroundings can be
        // compared with the bucket in it.
        const QImage before = scene().surface().grab().toImage();
        reach(model::State::Carrying);
        const QImage shown = scene().surface().grab().toImage();
        const QRect slot = model::picture("s1item1").rect;
        const QImage picture(model::kSlotPicture);
        QCOMPARE(picture.size(), model::picture("s1item1").pictureSize);

        // The drawing: every pixel that is not the picture's white surround.
        auto drawingIn = [](const QImage &image, const QRect &area) {
            // Starts null; uniting a null QRect with a pixel gives that pixel, so the first one
            // found sets the rectangle and the later ones stretch it. An area that is all white
            // gives an empty rectangle.
            QRect found;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (image.pixelColor(x, y) != QColor(Qt::white))
                        found |= QRect(x, y, 1, 1);
            return found;
        };
        const QRect inPicture = drawingIn(picture, picture.rect());
        // Columns 6 to 564 and rows 6 to 44, just inside the frame's lines. A black line of the
        // frame within the area would count as part of the drawing and spoil its edges.
        const QRect frameInside(6, 6, 559, 39);
        const QRect drawn = drawingIn(shown, frameInside);
        QVERIFY(!inPicture.isEmpty());
        // Two separate scales, as the picture's proportions are not kept.
        const double sx = double(slot.width()) / picture.width(),
                     sy = double(slot.height()) / picture.height();
        // QRect's right and bottom are the last pixels inside, so they are scaled from the pixel
        // after and then brought back by one. In a picture 82 wide, scaled by 0.5 into 41, a
        // drawing over columns 10 to 71 is due from slot column 5 to 72 * 0.5 - 1 = 35.
        const double expected[] = {slot.left() + inPicture.left() * sx, slot.top() + inPicture.top() * sy,
                                   slot.left() + (inPicture.right() + 1) * sx - 1,
                                   slot.top() + (inPicture.bottom() + 1) * sy - 1};
        const int edges[] = {drawn.left(), drawn.top(), drawn.right(), drawn.bottom()};
        // One pixel of leeway on each edge, for the rounding when the scaled drawing falls between
        // pixels. The index in the message tells which edge it was.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(
                std::abs(edges[i] - expected[i]) <= 1,
                qPrintable(QStringLiteral("the bucket reaches %1 in the slot where %2 was due (left, top, "
                                          "right, bottom: %3)")
                               .arg(edges[i])
                               .arg(expected[i])
                               .arg(i)));
        // Outside the slot, the frame and what it holds are as before.
        for (int y = 5; y <= 45; ++y)
            for (int x = 5; x <= 565; ++x)
                if (!slot.contains(x, y) && shown.pixelColor(x, y) != before.pixelColor(x, y))
                    QFAIL(qPrintable(QStringLiteral("the slot painted %1,%2 outside its %3 x %4 pixels")
                                         .arg(x)
                                         .arg(y)
                                         .arg(slot.width())
                                         .arg(slot.height())));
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
        const QImage shown = scene().surface().grab().toImage();
        for (const model::Segment &side : model::kInventoryFrame) {
            const forms::Line &line = scene().line(side.name);
            // The line's ends are checked here as data, and its pixels below, since a line may
            // have the right ends and yet be covered or not drawn.
            QCOMPARE(QLine(line.from(), line.to()), side.ends);
            // Drawn whole, end to end.
            const QPoint along = side.ends.p2() - side.ends.p1();
            // The frame's lines are straight across or straight down, so this is a step of one
            // pixel, and the loop takes in both ends.
            const QPoint step = along / along.manhattanLength();
            for (QPoint p = side.ends.p1(); p != side.ends.p2() + step; p += step)
                QCOMPARE(shown.pixelColor(p), QColor(Qt::black));
        }
        // First in the tab order first; neither is the window's default button.
        const auto &[first, second] = model::kSceneButtons;
        for (const model::Button &expected : model::kSceneButtons) {
            forms::CommandButton &button = scene().commandButton(expected.name);
            QCOMPARE(button.geometry(), expected.rect);
            QCOMPARE(button.text(), expected.caption);
            QVERIFY2(!button.isDefault() && !button.autoDefault(), expected.name);
        }
        // The focus starts on the first button, as window() checks; one Tab goes to the second and
        // another comes round to the first, so nothing else in the form stops it.
        QTest::keyClick(&scene(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &scene().commandButton(second.name));
        QTest::keyClick(&scene(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &scene().commandButton(first.name));
    }

    // What a press reaches and the pointer shown there, where images overlap.
    // Without a screen reader the things take no focus: Tab and Shift+Tab go between the two buttons
    // alone, in every puzzle state, and Enter or Space opens nothing.
    void withoutScreenReaderTabStaysOnTheButtons_data()
    {
        QTest::addColumn<model::State>("state");
        for (const model::State state : model::kStates)
            QTest::newRow(qPrintable(model::name(state))) << state;
    }

    void withoutScreenReaderTabStaysOnTheButtons()
    {
        QFETCH(model::State, state);
        // A precondition of the whole test: an active assistive technology on the machine running
        // it would change what takes the focus, and the failure would look like a fault of the
        // scene.
        QVERIFY2(!QAccessible::isActive(), "an assistive technology is active");
        reach(state);
        // `this->` is needed because the fetched `state` hides the member function of the same
        // name. The check makes sure that reach() got to the state the row is about.
        QCOMPARE(this->state(), state);
        // A popup or box left from reach() would take the keys sent below, so the test waits until
        // both are gone.
        QTRY_VERIFY(!QApplication::activePopupWidget() && !QApplication::activeModalWidget());
        // QApplication::focusWidget() is null while no window of the application is active.
        scene().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&scene()));
        const auto &[first, second] = model::kSceneButtons;
        QWidget *firstButton = &scene().commandButton(first.name);
        QWidget *secondButton = &scene().commandButton(second.name);
        // Given outright, as the moves made in reach() may have left the focus elsewhere.
        firstButton->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), firstButton);
        // Twice round from the first button, so that a further stop anywhere in the chain would
        // break the sequence.
        QWidget *const forward[] = {secondButton, firstButton, secondButton, firstButton};
        for (QWidget *expected : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), expected);
        }
        // The forward round ended on the first button, so going back leads to the second. With two
        // stops both directions alternate alike, and a third one would show in either.
        QWidget *const backward[] = {secondButton, firstButton, secondButton};
        for (QWidget *expected : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QTRY_COMPARE(QApplication::focusWidget(), expected);
        }
        QCOMPARE(scene().surface().focusPolicy(), Qt::NoFocus);
        // Sent straight to the surface, though the focus is on a button, to show that the surface
        // itself does not act on these keys.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space})
            QTest::keyClick(&scene().surface(), key);
        // Lets anything the keys may have queued happen before looking for a popup.
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(this->state(), state);
    }

    void hitTest_data()
    {
        // `secondFrame` asks for one turn of the fire after the state is reached. An empty `hit`
        // means that no picture lies there, and `pointer` holds a Qt::CursorShape as an int.
        QTest::addColumn<model::State>("state");
        QTest::addColumn<bool>("secondFrame");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("hit");
        QTest::addColumn<int>("pointer");
        // `inOut` lies within "out", which is hidden until the fire is doused; until then a press
        // there must fall through to the flame beneath.
        const QPoint inOut(350, 420), fireCorner = model::picture("fire1").rect.topLeft();
        const QPoint fire2Edge(model::picture("fire2").rect.left(), 400);
        const QPoint slotCorner = model::picture("s1item1").rect.topLeft();
        QTest::newRow("out hidden: first frame beneath")
            << model::State::Burning << false << inOut << "fire1" << int(Qt::ArrowCursor);
        QTest::newRow("out hidden: second frame beneath")
            << model::State::Burning << true << inOut << "fire2" << int(Qt::CrossCursor);
        QTest::newRow("first frame's left column")
            << model::State::Burning << false << fireCorner << "fire1" << int(Qt::ArrowCursor);
        // One pixel left of the second frame there is still the first frame's rectangle. That
        // frame is hidden after the turn, so the background is what a press reaches.
        QTest::newRow("left of the second frame: background")
            << model::State::Burning << true << fire2Edge - QPoint(1, 0) << "Image1" << int(Qt::ArrowCursor);
        QTest::newRow("second frame's left edge")
            << model::State::Burning << true << fire2Edge << "fire2" << int(Qt::CrossCursor);
        QTest::newRow("doused: out over nothing")
            << model::State::Doused << false << inOut << "out" << int(Qt::CrossCursor);
        QTest::newRow("doused: old fire rectangle")
            << model::State::Doused << false << fireCorner << "Image1" << int(Qt::ArrowCursor);
        const QPoint bucketCorner = model::picture("water").rect.topLeft();
        QTest::newRow("bucket") << model::State::Burning << false << bucketCorner << "water"
                                << int(Qt::CrossCursor);
        QTest::newRow("bucket taken")
            << model::State::Carrying << false << bucketCorner << "Image1" << int(Qt::ArrowCursor);
        QTest::newRow("sun corner") << model::State::Burning << false
                                    << model::picture("Image2").rect.bottomRight() << "Image2"
                                    << int(Qt::CrossCursor);
        QTest::newRow("slot, carried")
            << model::State::Carrying << false << slotCorner << "s1item1" << int(Qt::CrossCursor);
        // The hidden bucket in the slot catches nothing, and no background picture lies under the
        // inventory.
        QTest::newRow("slot, empty") << model::State::Burning << false << slotCorner << ""
                                     << int(Qt::ArrowCursor);
        QTest::newRow("frame line") << model::State::Burning << false
                                    << model::kInventoryFrame.front().ends.p1() << "" << int(Qt::ArrowCursor);
        QTest::newRow("background") << model::State::Burning << false << QPoint(100, 300) << "Image1"
                                    << int(Qt::ArrowCursor);
        QTest::newRow("white below the background")
            << model::State::Burning << false << QPoint(100, 452) << "" << int(Qt::ArrowCursor);
    }

    void hitTest()
    {
        QFETCH(model::State, state);
        QFETCH(bool, secondFrame);
        QFETCH(QPoint, at);
        QFETCH(QString, hit);
        QFETCH(int, pointer);
        reach(state);
        // Turns the fire at once instead of waiting for the timer's interval.
        if (secondFrame)
            scene().timer("timefire1").elapse();
        // The surface's own answers come first, then a real mouse move, which shows that the
        // widget's cursor follows them.
        const forms::Image *image = scene().surface().imageAt(at);
        QCOMPARE(image ? image->name() : QString(), hit);
        QCOMPARE(int(scene().surface().pointerAt(at)), pointer);
        QTest::mouseMove(&scene().surface(), at);
        QCOMPARE(int(scene().surface().cursor().shape()), pointer);
    }

    // Every hotspot's middle, and a corner of the fire where only the fire lies, in every state.
    void menusByState_data()
    {
        QTest::addColumn<model::State>("state");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QStringList>("listed");
        QList<std::pair<QString, QPoint>> spots;
        // The rows take in the middles of pictures that are hidden in a state, such as "out" while
        // the fire burns. There the model says which visible picture lies under the point.
        for (const char *hotspot : {"Image2", "fire1", "water", "out"})
            spots.append({QString::fromLatin1(hotspot), model::picture(hotspot).rect.center()});
        spots.append({"fire1 corner", model::picture("fire1").rect.topLeft()});
        for (const model::State state : model::kStates)
            for (const auto &[name, at] : spots) {
                const model::Picture *reached = model::pictureAt(at, model::flagsIn(state));
                // Nothing there and a picture without a menu come to the same: an empty list, for
                // which menusByState() expects no popup at all.
                const QStringList listed =
                    reached && reached->menu ? model::listing(reached->menu, state) : QStringList();
                // The tag names the state, the spot and the picture reached. newRow() copies it,
                // so the temporary string may go at the end of the statement.
                QTest::newRow(
                    qPrintable(QStringLiteral("%1: %2 (%3)")
                                   .arg(model::name(state), name, reached ? reached->name : "nothing")))
                    << state << at << listed;
            }
    }

    // A press at each hotspot's place, in every state, lists exactly the verbs on offer there;
    // dismissing the popup changes nothing.
    void menusByState()
    {
        QFETCH(model::State, state);
        QFETCH(QPoint, at);
        QFETCH(QStringList, listed);
        reach(state);
        // Drops the boxes that reach() met, so that the last check sees only those the presses
        // below might open.
        player->takeBoxes();
        QCOMPARE(player->press(at), listed);
        // An empty list could also come from a popup with no entries, so the popup's absence is
        // checked by itself.
        QCOMPARE(player->popupOpened(), !listed.isEmpty());
        QCOMPARE(this->state(), state);
        // The second frame, where it lies, opens the same menu.
        if (model::picture("fire2").rect.contains(at) && model::flagsIn(state).fire1) {
            // Burning and Carrying both start on the first frame; the turn puts the second one
            // under the same point.
            scene().timer("timefire1").elapse();
            QCOMPARE(player->press(at), listed);
        }
        QVERIFY(player->takeBoxes().empty());
    }

    void popupAtPointer()
    {
        // A few pixels off the picture's corner, by different amounts across and down, so that a
        // popup placed at the corner, or with the two mixed up, does not pass.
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
        // A verb is named as well, so if a menu did open, a box would follow and the second check
        // would catch it too.
        player->pressOn(hotspot, model::kLookAt, Qt::MouseButton(button));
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
        // No verb is chosen; the list must be the one a plain left press gives.
        QCOMPARE(player->pressOn("water", {}, Qt::LeftButton, Qt::KeyboardModifiers(modifiers)),
                 model::listing("s1water", model::State::Burning));
    }

    // Every verb on offer in every state, with the boxes it shows and the state while each is open.
    void verbs_data()
    {
        QTest::addColumn<model::State>("state");
        QTest::addColumn<QString>("hotspot");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<Boxes>("expected");
        QTest::addColumn<model::State>("after");
        for (const model::State state : model::kStates)
            for (const model::Menu &menu : model::kMenus)
                for (const model::Item &item : menu.items) {
                    // A run without an `after` state means that the verb is not on offer in this
                    // state, so it gets no row.
                    const model::VerbRun run = model::verbRun(item.name, state);
                    if (!run.after)
                        continue;
                    // Finds a picture to press: one that carries this menu and is visible in the
                    // state. Both frames of the fire may carry the same menu, and the visibility
                    // check picks the one that is showing.
                    QString hotspot;
                    for (const model::Picture &p : model::kScenePictures)
                        if (p.menu && menu.name == QLatin1String(p.menu) &&
                            model::flagsIn(state).shows(p.name))
                            hotspot = p.name;
                    QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(model::name(state), item.name)))
                        << state << hotspot << item.caption << expectedBoxes(run) << *run.after;
                }
    }

    void verbs()
    {
        QFETCH(model::State, state);
        QFETCH(QString, hotspot);
        QFETCH(QString, verb);
        QFETCH(Boxes, expected);
        QFETCH(model::State, after);
        reach(state);
        // Without this the boxes from reach() would stand before the verb's own.
        player->takeBoxes();
        // An empty list would mean that no menu opened, and a verb expected to show no box would
        // then pass without having been chosen.
        QVERIFY(!player->pressOn(hotspot, verb).isEmpty());
        QCOMPARE(boxes(), expected);
        // The end of the game is checked in two halves: the program must have ended exactly when
        // the model says Ended, and the flags, which cannot show an end, must then read as Won.
        QCOMPARE(program->hasEnded(), after == model::State::Ended);
        QCOMPARE(this->state(), after == model::State::Ended ? model::State::Won : after);
        // An answer is the same every time it is asked for.
        if (after == state && !expected.isEmpty()) {
            // Asked again only if the verb left the state as it was; after a change it may be off
            // the menu, and after the end there is no scene to press.
            player->pressOn(hotspot, verb);
            QCOMPARE(boxes(), expected);
        }
    }

    // Between the bucket's two boxes, seen from inside the second: the bucket has left the scene for
    // the slot, and "Use water" is not yet listed; it is once the box is closed.
    void pickedUpBucketInSlotDuringSecondBox()
    {
        player->pressOn("water", model::kPickUp);
        // The player notes the flags while each box is open, so the moments between the two boxes
        // can be looked at afterwards.
        const std::vector<SeenBox> seen = player->takeBoxes();
        // Ends the test on a wrong count, before seen[0] and seen[1] are read.
        QCOMPARE(seen.size(), size_t(2));
        QCOMPARE(seen[0].text, model::kWaterPickUp);
        QVERIFY(seen[0].flags.water && !seen[0].flags.item && !seen[0].flags.useWater);
        QCOMPARE(seen[1].text, model::kWaterPickedUp);
        QVERIFY2(!seen[1].flags.water, "the bucket is still in the scene");
        QVERIFY2(seen[1].flags.item, "the bucket is not in the slot");
        QVERIFY2(!seen[1].flags.useWater, "\"Use water\" is listed before the box is closed");
        QVERIFY(seen[1].flags.burning());
        QVERIFY(model::flagsOf(scene()).useWater);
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
        reach(model::State::Doused);
        player->takeBoxes();
        // Has to be set before the press, since the boxes are closed while pressOn() runs.
        player->closeBoxesBy(Player::Close(how));
        player->pressOn("out", model::kPickUp);
        // Both boxes must have come up however the first was closed: Escape or the frame's close
        // box must not cut the ending short.
        QCOMPARE(player->takeBoxes().size(), size_t(2));
        QVERIFY(program->hasEnded());
        QVERIFY(!scene().isVisible());
        QVERIFY(!program->form("Form1").isVisible());
        QVERIFY(!scene().timer("timefire1").isEnabled() && !scene().timer("timefire2").isEnabled());
    }

    void fireTurns()
    {
        // The two timers take turns: timefire1 runs while the first frame shows and timefire2
        // while the second does.
        forms::Timer &t1 = scene().timer("timefire1"), &t2 = scene().timer("timefire2");
        QCOMPARE(t1.interval(), model::kFireInterval);
        QCOMPARE(t2.interval(), model::kFireInterval);
        // Four turns are two full rounds: timefire1 hides the first frame, timefire2 brings it
        // back, and again. After each turn the timer that has just elapsed is fired once more, and
        // it must change nothing.
        for (int turn = 0; turn < 4; ++turn) {
            const Flags before = model::flagsOf(scene());
            QVERIFY(before.burning());
            (before.fire1 ? t1 : t2).elapse();
            const Flags after = model::flagsOf(scene());
            QVERIFY(after.burning());
            QCOMPARE(after.fire1, !before.fire1);
            // A timer that is not enabled delivers nothing.
            (after.fire1 ? t2 : t1).elapse();
            QCOMPARE(model::flagsOf(scene()), after);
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
        reach(model::State::Carrying);
        if (secondFrame)
            scene().timer("timefire1").elapse();
        // The frame that is showing is the one pressed, as a hidden one cannot be reached.
        player->pressOn(secondFrame ? "fire2" : "fire1", model::kUseWater);
        QCOMPARE(state(), model::State::Doused);
        // Either timer, if still enabled, would bring a flame back over the doused fire, and the
        // comparison of all the flags below would show it.
        scene().timer("timefire1").elapse();
        scene().timer("timefire2").elapse();
        QCOMPARE(model::flagsOf(scene()), model::flagsIn(model::State::Doused));
    }

    // A turn repaints the fire alone, not the window.
    void turnRepaintsOnlyTheFire()
    {
        PaintSpy spy;
        scene().surface().installEventFilter(&spy);
        // Delivers the paint events still waiting from the window's opening, which cover more than
        // the fire; what they recorded is then thrown away.
        QApplication::processEvents();
        spy.painted = {};
        scene().timer("timefire1").elapse();
        // A repaint is queued rather than done at once, so without this the spy would see nothing.
        QApplication::processEvents();
        scene().surface().removeEventFilter(&spy);
        // Both frames count, as a turn clears the one and draws the other, and their rectangles
        // are not the same.
        const QRect fire = scene().image("fire1").bounds() | scene().image("fire2").bounds();
        QVERIFY(!spy.painted.isEmpty());
        QVERIFY2(fire.contains(spy.painted.boundingRect()), "a turn repainted outside the fire");
    }

    void quitAndAboutDoNothing_data()
    {
        QTest::addColumn<int>("button"); // index in the tab order
        QTest::addColumn<QString>("how");
        for (int button : {0, 1})
            for (const char *how : {"click", "enter", "space", "alt"})
                QTest::newRow(qPrintable(QString("%1 by %2").arg(model::kSceneButtons[button].name, how)))
                    << button << how;
    }

    // A button clicks, by mouse or key, and nothing else happens; the other button stays unclicked.
    void quitAndAboutDoNothing()
    {
        QFETCH(int, button);
        QFETCH(QString, how);
        const model::Button &expected = model::kSceneButtons[button];
        forms::CommandButton &target = scene().commandButton(expected.name);
        // The buttons have the indices 0 and 1, so 1 - button is the other one.
        forms::CommandButton &other = scene().commandButton(model::kSceneButtons[1 - button].name);
        QSignalSpy clicked(&target, &QPushButton::clicked);
        // Watches the press rather than the click, because with a key the click follows only when
        // the press ends and could come too late to be seen.
        QSignalSpy otherPressed(&other, &QPushButton::pressed);
        if (how == "click") {
            QTest::mouseClick(&target, Qt::LeftButton);
        } else if (how == "alt") {
            // Sent to the window and not to the button, as the access key must work wherever the
            // focus is.
            QTest::keyClick(&scene(), expected.accessKey, Qt::AltModifier);
        } else {
            target.setFocus();
            QTest::keyClick(&target, how == "enter" ? Qt::Key_Return : Qt::Key_Space);
        }
        // Waits for the click for the same reason: after a key the button may still be held down
        // when keyClick() returns.
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(otherPressed.count(), 0);
        QVERIFY(!program->hasEnded());
        QVERIFY(scene().isVisible());
        QCOMPARE(state(), model::State::Burning);
        QVERIFY(player->takeBoxes().empty());
    }

    // The bucket dragged from the slot and dropped on the fire, or anywhere, changes nothing.
    void dragFromTheSlot()
    {
        reach(model::State::Carrying);
        forms::Surface &surface = scene().surface();
        // A point inside the bucket in the slot, but not its corner, so that the distance from the
        // pointer to the outline's corner matters below.
        const QPoint grip(20, 20);
        // Counted after reach(), whose own menus are included; the drag must add none, neither on
        // the press nor on the release.
        const int popups = player->popups();
        QTest::mousePress(&surface, Qt::LeftButton, {}, grip);
        QCOMPARE(player->popups(), popups);
        QCOMPARE(surface.dragOutline(), scene().image("s1item1").bounds());
        const QPoint fire = scene().image("fire1").bounds().center();
        // Made by hand so that it says the left button is held during the move, which is what
        // makes it a drag.
        QMouseEvent move(QEvent::MouseMove, fire, surface.mapToGlobal(fire), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(&surface, &move);
        // The outline keeps its place under the pointer: it moves by as much as the pointer did
        // from the grip. With the slot's corner at (8, 9) and the fire's middle at (300, 350), it
        // would stand at (288, 339).
        QCOMPARE(surface.dragOutline().topLeft(), fire - grip + scene().image("s1item1").bounds().topLeft());
        QTest::mouseRelease(&surface, Qt::LeftButton, {}, fire);
        QVERIFY(surface.dragOutline().isNull());
        QCOMPARE(state(), model::State::Carrying);
        // Only the outline travels; the picture itself stays in the slot.
        QCOMPARE(scene().image("s1item1").bounds(), model::picture("s1item1").rect);
        QCOMPARE(player->popups(), popups);
    }

    void enlargingMovesNothing()
    {
        const QImage before = scene().surface().grab().toImage();
        scene().resize(900, 700);
        // The surface follows the form's new size through events, so the test waits for it before
        // grabbing.
        QTRY_COMPARE(scene().surface().size(), QSize(900, 700));
        const QImage after = scene().surface().grab().toImage();
        // The first 651 x 455 pixels are the whole of the earlier window, so this compares
        // everything that was there.
        QCOMPARE(after.copy(0, 0, 651, 455), before);
        QCOMPARE(after.pixelColor(800, 600), QColor(Qt::white));
        QCOMPARE(scene().commandButton("Command1").geometry(), model::kSceneButtons.front().rect);
    }

    void closingTheSceneEnds()
    {
        QVERIFY(scene().close());
        QVERIFY(program->hasEnded());
        QVERIFY(!program->form("Form1").isVisible());
    }

    void wholeGame()
    {
        // Each move is the picture to press and the menu item's name; the model gives the caption
        // to choose. The moves go through looking, taking the bucket and dousing the fire to the
        // win, and their order matters, as the later items are not on offer at the start.
        const QList<std::pair<QString, QString>> moves = {{"Image2", "s1sunl"}, {"water", "s1waterp"},
                                                          {"fire1", "s1fires"}, {"fire1", "s1fireuse"},
                                                          {"out", "looky"},     {"out", "pickupy"}};
        Boxes expected;
        model::State now = model::State::Burning;
        for (const auto &[hotspot, item] : moves) {
            QVERIFY(!program->hasEnded());
            player->pressOn(hotspot, model::captionOf(item));
            // The model plays along: the run is looked up in the state before the move, and `now`
            // then goes on to the state after it. A move that is not on offer at that point has no
            // `after` and fails on the next line.
            const model::VerbRun run = model::verbRun(item, now);
            QVERIFY(run.after);
            expected << expectedBoxes(run);
            now = *run.after;
        }
        QCOMPARE(now, model::State::Ended);
        // Taken once for the whole game, so this also checks the order of the boxes from one move
        // to the next and that no extra one came between.
        QCOMPARE(boxes(), expected);
        QVERIFY(program->hasEnded());
    }
};

// Supplies main() with a QApplication. The test class with its Q_OBJECT stands in this source file
// and not in a header, so the generated moc code has to be included after it.
QTEST_MAIN(SceneTest)
#include "tst_scene.moc"
