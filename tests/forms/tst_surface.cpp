// Tests how a window definition becomes widgets and a drawn surface: places in twips, stacking, hit
// testing with transparent pixels, pointers, the delivery of real mouse presses and the drag outline.
#include "fixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace fixture;

namespace {

// All the colours differ from one another, so a single sampled pixel tells which element, line or
// background is in front at that point. A new fixture colour has to keep this up, and pure black
// must stay with the lines because nothingDrawnOutsideBounds counts it.
const QColor kBack(250, 240, 200);
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 160, 0);
const QColor kMagenta(255, 0, 255);
const QColor kCyan(0, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kBrown(128, 96, 64);
// Row by row order: top left, top right, bottom left, bottom right. initTestCase relies on it when
// it turns an index into a pixel position.
const QColor kQuarters[4] = {QColor(255, 128, 0), QColor(128, 0, 128), QColor(0, 128, 128),
                             QColor(160, 160, 160)};

// A pointer event as the windowing system delivers it, so that the widget under the pointer hears
// of its coming and going.
void pointer(QWindow *window, QEvent::Type type, QPoint global, Qt::MouseButtons held, Qt::MouseButton button)
{
    // Kept across calls, so each event is stamped later than the one before. The step of 1000 ms
    // is longer than Qt's default double-click interval, which keeps two presses in a row from
    // being joined into a double click.
    static int stamp = 0;
    stamp += 1000;
    // The held buttons describe the state after the event, while the other argument names the
    // button that caused it. A left press therefore passes LeftButton for both, a release passes
    // NoButton as held, and a plain move passes NoButton twice.
    qt_handleMouseEvent(window, window->mapFromGlobal(QPointF(global)), QPointF(global), held, button, type,
                        Qt::NoModifier, stamp);
}

// Comparing two QColor values also compares their colour spec, so the pixel is brought to plain
// RGB before it meets the constants above. The point counts in pixels of the grab, which are the
// surface's own coordinates at a device pixel ratio of 1.
QColor colourAt(const QImage &grab, QPoint at)
{
    return grab.pixelColor(at).toRgb();
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around every data row, so each row starts
// with a freshly started Yard program and an empty log. A case reads the window through form(),
// samples its pixels through grab(), and learns from log_ which handlers its mouse events reached.
// Cases that need another window first drop program_ and build a local program instead.
class TestSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placesFromDefinition_data();
    void placesFromDefinition();
    void textsFromDefinition();
    void linesFromDefinition_data();
    void linesFromDefinition();
    void nothingDrawnOutsideBounds();
    void framedPictureSitsInsideBorder();

    void stackingAndHits_data();
    void stackingAndHits();
    void hitTestWithoutWindow_data();
    void hitTestWithoutWindow();
    void hiddenImageNeitherDrawnNorHit();

    void pointers_data();
    void pointers();
    void pointerFollowsVisibility();
    void pointerAfterPopupOverChangedImage();

    void mouseDownArguments_data();
    void mouseDownArguments();
    void pressStopsAtImageWithoutHandler();

    void dragModeDragsOutline_data();
    void dragModeDragsOutline();

private:
    forms::WindowType yard();
    // Usable only while program_ holds a program; a case that has reset program_ must go through
    // its own program.
    forms::Form &form() const { return program_->form(QStringLiteral("Yard")); }
    // Renders the surface anew on each call. An image kept from an earlier call does not follow
    // later changes, so a case grabs again after it hides or moves something.
    QImage grab() const { return form().surface().grab().toImage(); }

    // Built once in initTestCase and then only read, so the cases can share them.
    QImage blue_, red_, green_, magenta_, cyan_, yellow_, quarters_, brown_;
    Log log_;
    // Declared last and so destroyed first, before the log and the pictures its window was built
    // from.
    std::unique_ptr<forms::Program> program_;
};

void TestSurface::initTestCase()
{
    blue_ = filled({40, 40}, kBlue);
    // The lid's upper left quarter is transparent. With the image placed at 20, 20, the point 22,
    // 22 falls on its pixel 2, 2 and lets the blue box show through, while 35, 35 falls on pixel
    // 15, 15 and is red.
    QImage lid = filled({20, 20}, kRed);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            lid.setPixelColor(x, y, Qt::transparent);
    red_ = lid;
    green_ = filled({20, 20}, kGreen);
    magenta_ = filled({30, 30}, kMagenta);
    cyan_ = filled({50, 50}, kCyan);
    yellow_ = filled({20, 20}, kYellow);
    // One pixel per colour: index 1 lands at 1, 0 and index 2 at 0, 1. Stretched to 40 by 20, each
    // of them should fill a block of 20 by 10.
    QImage quarters(2, 2, QImage::Format_ARGB32);
    for (int i = 0; i < 4; ++i)
        quarters.setPixelColor(i % 2, i / 2, kQuarters[i]);
    quarters_ = quarters;
    brown_ = filled({20, 20}, kBrown);
}

// The window every case but the pointer table uses; elements are front-most first.
forms::WindowType TestSurface::yard()
{
    using forms::Kind;
    // clang-format off
    forms::FormDef def{
        .name = "Yard",
        .caption = "Yard of Fixtures",
        .clientArea = rect(40, 60, 200, 150),
        .backColor = kBack,
        .mousePointer = forms::CustomPointer,
        .elements = {
            {.kind = Kind::CommandButton, .name = "cmdGo", .place = rect(150, 10, 40, 16), .caption = "&Go", .tabIndex = 0},
            {.kind = Kind::TextBox, .name = "txtNote", .place = rect(150, 30, 45, 40), .text = "Two\nlines", .multiLine = true, .tabIndex = 1},
            {.kind = Kind::Image, .name = "imgGhost", .place = rect(15, 15, 20, 20), .visible = false, .picture = green_, .mousePointer = forms::CrossPointer},
            {.kind = Kind::Image, .name = "imgLid", .place = rect(20, 20, 20, 20), .picture = red_, .mousePointer = forms::CrossPointer},
            {.kind = Kind::Line, .name = "lnCross", .place = segment(0, 45, 55, 45)},
            {.kind = Kind::Image, .name = "imgBox", .place = rect(10, 10, 40, 40), .picture = blue_},
            {.kind = Kind::Image, .name = "imgMat", .place = rect(70, 10, 30, 30), .picture = magenta_, .mousePointer = forms::CustomPointer},
            {.kind = Kind::Image, .name = "imgFloor", .place = rect(65, 5, 50, 50), .picture = cyan_},
            {.kind = Kind::Image, .name = "imgFramed", .place = rect(10, 70, 24, 24), .picture = yellow_, .borderStyle = forms::FixedSingle},
            {.kind = Kind::Image, .name = "imgStretch", .place = rect(40, 70, 40, 20), .picture = quarters_, .stretch = true},
            {.kind = Kind::Image, .name = "imgDrag", .place = rect(100, 70, 20, 20), .picture = brown_, .mousePointer = forms::CrossPointer, .dragMode = forms::AutomaticDrag},
            {.kind = Kind::Line, .name = "lnEdge", .place = segment(5, 110, 120, 110)},
            {.kind = Kind::Line, .name = "lnPost", .place = segment(130, 20, 130, 100)},
        },
    };
    // clang-format on
    std::vector<forms::Handler> handlers;
    // Left out on purpose of the cases are imgMat, imgFramed and imgStretch: a press on them has
    // to leave the log empty. imgDrag does have a handler, so that dragModeDragsOutline can tell a
    // press that was withheld from one that nobody listened to.
    for (const char *image : {"imgGhost", "imgLid", "imgBox", "imgFloor", "imgDrag"})
        handlers.push_back(forms::onMouseDown(image, log_.press(image)));
    return {def, handlers};
}

void TestSurface::init()
{
    // The log outlives the program, so presses from the previous row have to go before new ones
    // are counted.
    log_.clear();
    program_ = std::make_unique<forms::Program>(application({yard()}, "Yard"));
    program_->start();
    // Pixels and mouse events only mean something once the window is on screen. A failure here
    // makes Qt Test skip the case.
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
}

void TestSurface::cleanup()
{
    // Does nothing when the case has already dropped the program itself, as pointers does.
    program_.reset();
}

void TestSurface::placesFromDefinition_data()
{
    // Expected places are in pixels. The window's row gives its client area on the screen; the
    // others are relative to that client area.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("window client area") << "Yard" << QRect(40, 60, 200, 150);
    QTest::newRow("button") << "cmdGo" << QRect(150, 10, 40, 16);
    QTest::newRow("text box") << "txtNote" << QRect(150, 30, 45, 40);
    QTest::newRow("image") << "imgLid" << QRect(20, 20, 20, 20);
    QTest::newRow("framed image") << "imgFramed" << QRect(10, 70, 24, 24);
    QTest::newRow("stretched image") << "imgStretch" << QRect(40, 70, 40, 20);
}

// Images are not widgets, so their place comes from their bounds, and they are told apart by the
// "img" prefix. Any other name but the window's must belong to a child widget, since the result of
// findChild is dereferenced unchecked.
void TestSurface::placesFromDefinition()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QRect place;
    if (name == form().name())
        place = form().geometry();
    else if (name.startsWith("img"))
        place = form().image(name).bounds();
    else
        place = form().findChild<QWidget *>(name)->geometry();
    QCOMPARE(place, pixels);
}

void TestSurface::textsFromDefinition()
{
    QCOMPARE(form().windowTitle(), QStringLiteral("Yard of Fixtures"));
    // The ampersand that marks the shortcut key stays part of the button's text.
    QCOMPARE(form().commandButton("cmdGo").text(), QStringLiteral("&Go"));
    QCOMPARE(form().textBox("txtNote").toPlainText(), QStringLiteral("Two\nlines"));
    // The surface covers the whole client area, so every element's place is on it.
    QCOMPARE(form().surface().geometry(), QRect(0, 0, 200, 150));
}

void TestSurface::linesFromDefinition_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("horizontal on the surface") << "lnEdge" << QPoint(5, 110) << QPoint(120, 110);
    QTest::newRow("vertical on the surface") << "lnPost" << QPoint(130, 20) << QPoint(130, 100);
    QTest::newRow("across an image") << "lnCross" << QPoint(0, 45) << QPoint(55, 45);
}

void TestSurface::linesFromDefinition()
{
    QFETCH(QString, name);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const forms::Line &drawn = form().line(name);
    QCOMPARE(drawn.from(), from);
    QCOMPARE(drawn.to(), to);
    // Both end points belong to the line, so the bounds have to include them: lnEdge spans x 5 to
    // 120, which is 116 pixels and not 115.
    QVERIFY(drawn.bounds().contains(from));
    QVERIFY(drawn.bounds().contains(to));
    const QImage picture = grab();
    // QPoint division rounds to the nearest pixel, so the middle of lnCross, 55 / 2 by 90 / 2, is
    // taken at 28, 45.
    QCOMPARE(colourAt(picture, from), kBlack);
    QCOMPARE(colourAt(picture, (from + to) / 2), kBlack);
    // One pixel wide: the neighbours across the line keep what lies beneath.
    const QPoint across = from.y() == to.y() ? QPoint(0, 1) : QPoint(1, 0);
    QVERIFY(colourAt(picture, (from + to) / 2 + across) != kBlack);
    QVERIFY(colourAt(picture, (from + to) / 2 - across) != kBlack);
}

// A repaint of a line's bounds must be able to redraw all of it.
void TestSurface::nothingDrawnOutsideBounds()
{
    // Scans the whole surface, and each pixel of pure black has to lie within the bounds of at
    // least one line. The message names the first pixel that does not.
    const QImage picture = grab();
    const QStringList lines = {"lnCross", "lnEdge", "lnPost"};
    int black = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (colourAt(picture, {x, y}) != kBlack)
                continue;
            ++black;
            const bool inside = std::any_of(lines.begin(), lines.end(), [&](const QString &name) {
                return form().line(name).bounds().contains(x, y);
            });
            QVERIFY2(inside, qPrintable(QStringLiteral("black at %1,%2").arg(x).arg(y)));
        }
    }
    // Keeps the scan from passing on a surface where no line was drawn. The long lnEdge alone has
    // 116 pixels, so this does not prove that all three are there; linesFromDefinition looks at
    // each of them.
    QVERIFY(black > 100);
}

void TestSurface::framedPictureSitsInsideBorder()
{
    const QImage picture = grab();
    // The 20-pixel picture fills the 24-pixel control less a two-pixel border, unscaled.
    QCOMPARE(colourAt(picture, {12, 72}), kYellow);
    QCOMPARE(colourAt(picture, {31, 91}), kYellow);
    // Both pixels of the border's thickness are tried at two opposite corners, and one more on the
    // left side.
    for (QPoint border : {QPoint(10, 70), QPoint(11, 71), QPoint(32, 92), QPoint(33, 93), QPoint(11, 80)}) {
        QVERIFY2(colourAt(picture, border) != kYellow,
                 qPrintable(QStringLiteral("%1,%2").arg(border.x()).arg(border.y())));
        // Not yellow alone would also fit a border that was never painted, so the background
        // colour is ruled out too.
        QVERIFY(colourAt(picture, border) != kBack);
    }
}

void TestSurface::stackingAndHits_data()
{
    // The hit and the receiver are separate columns because an image without a handler is still
    // the one that is hit.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("hit");      // Surface::imageAt, "" for none
    QTest::addColumn<QString>("receiver"); // whose handler a real press reaches, "" for none
    QTest::addColumn<QColor>("colour");    // what the surface shows there
    QTest::newRow("opaque part of the top image") << QPoint(35, 35) << "imgLid"
                                                  << "imgLid" << kRed;
    // Hits go by the image's rectangle and not by its pixels: the lid takes the press although the
    // blue box is what shows.
    QTest::newRow("transparent corner of the top image") << QPoint(22, 22) << "imgLid"
                                                         << "imgLid" << kBlue;
    QTest::newRow("image beneath, beside the top one") << QPoint(12, 12) << "imgBox"
                                                       << "imgBox" << kBlue;
    // The hidden imgGhost covers 15 to 34 both ways and is in front of the box, yet the point
    // belongs to the box. The lid only begins at 20.
    QTest::newRow("hidden image over another") << QPoint(16, 16) << "imgBox"
                                               << "imgBox" << kBlue;
    // A line takes no part in hit testing, so the box gets the press although black is drawn
    // there.
    QTest::newRow("line drawn over an image") << QPoint(30, 45) << "imgBox"
                                              << "imgBox" << kBlack;
    // imgFloor lies beneath this point and has a handler, which must stay silent.
    QTest::newRow("image without handler over one with") << QPoint(80, 20) << "imgMat"
                                                         << "" << kMagenta;
    QTest::newRow("image with handler beside it") << QPoint(110, 50) << "imgFloor"
                                                  << "imgFloor" << kCyan;
    QTest::newRow("framed image without handler") << QPoint(20, 80) << "imgFramed"
                                                  << "" << kYellow;
    QTest::newRow("stretched, top left") << QPoint(45, 72) << "imgStretch"
                                         << "" << kQuarters[0];
    // Relative to the image the point is 38, 8. Divided by blocks of 20 by 10 that gives column 1,
    // row 0, hence quarter 1.
    QTest::newRow("stretched, top right") << QPoint(78, 78) << "imgStretch"
                                          << "" << kQuarters[1];
    QTest::newRow("stretched, bottom left") << QPoint(41, 81) << "imgStretch"
                                            << "" << kQuarters[2];
    // The last pixel of the image, which covers x 40 to 79 and y 70 to 89.
    QTest::newRow("stretched, bottom right") << QPoint(79, 89) << "imgStretch"
                                             << "" << kQuarters[3];
    QTest::newRow("bare surface") << QPoint(150, 130) << ""
                                  << "" << kBack;
    QTest::newRow("line on the bare surface") << QPoint(60, 110) << ""
                                              << "" << kBlack;
}

void TestSurface::stackingAndHits()
{
    QFETCH(QPoint, at);
    QFETCH(QString, hit);
    QFETCH(QString, receiver);
    QFETCH(QColor, colour);
    const forms::Image *top = form().surface().imageAt(at);
    QCOMPARE(top ? top->name() : QString(), hit);
    QCOMPARE(colourAt(grab(), at), colour);

    QTest::mousePress(&form().surface(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(&form().surface(), Qt::LeftButton, {}, at);
    QStringList reached;
    // Collects every press and not just the first, so a second delivery, or one passed on to an
    // image beneath, fails the comparison as well.
    for (const Press &press : log_.presses)
        reached << press.element;
    QCOMPARE(reached, receiver.isEmpty() ? QStringList() : QStringList{receiver});
}

void TestSurface::hitTestWithoutWindow_data()
{
    // The places used by the test are squares: the front covers 20 to 39, the middle 30 to 49 and
    // the back 0 to 59 both ways. The line runs along y 30 in front of them all.
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("hit"); // "" for none
    const QStringList none;
    QTest::newRow("back alone") << none << QPoint(5, 5) << "imgBack";
    QTest::newRow("front over back") << none << QPoint(25, 25) << "imgFront";
    QTest::newRow("front over middle and back") << none << QPoint(35, 35) << "imgFront";
    QTest::newRow("middle where front is not") << none << QPoint(45, 45) << "imgMiddle";
    // A rectangle of 20 pixels from 20 ends at 39. The middle image covers this pixel too, so the
    // order decides.
    QTest::newRow("last pixel of front") << none << QPoint(39, 39) << "imgFront";
    // One step past the front's right edge. The middle begins only at y 30, so the back is what
    // remains; the next row does the same below the front.
    QTest::newRow("first pixel right of front") << none << QPoint(40, 25) << "imgBack";
    QTest::newRow("first pixel below front") << none << QPoint(25, 40) << "imgBack";
    QTest::newRow("first pixel of front") << none << QPoint(20, 20) << "imgFront";
    QTest::newRow("line in front of an image") << none << QPoint(10, 30) << "imgBack";
    QTest::newRow("line on nothing") << none << QPoint(65, 30) << "";
    // Column 60 is the first one outside the back, while row 59 is still its last.
    QTest::newRow("past the back") << none << QPoint(60, 59) << "";
    QTest::newRow("front hidden: middle beneath") << QStringList{"imgFront"} << QPoint(35, 35) << "imgMiddle";
    QTest::newRow("front hidden: back beneath") << QStringList{"imgFront"} << QPoint(25, 25) << "imgBack";
    QTest::newRow("middle hidden, front still on top")
        << QStringList{"imgMiddle"} << QPoint(35, 35) << "imgFront";
    QTest::newRow("front and middle hidden")
        << QStringList{"imgFront", "imgMiddle"} << QPoint(35, 35) << "imgBack";
    QTest::newRow("every image hidden")
        << QStringList{"imgFront", "imgMiddle", "imgBack"} << QPoint(35, 35) << "";
}

// The hit test is a question about the ordered graphics alone: no window, no surface, no pictures.
void TestSurface::hitTestWithoutWindow()
{
    QFETCH(QStringList, hidden);
    QFETCH(QPoint, at);
    QFETCH(QString, hit);
    forms::Graphics graphics;
    auto place = [&graphics](const QString &name, forms::Place where) {
        forms::ElementDef def;
        // The kind follows from which alternative the place holds: a segment makes a line,
        // anything else an image.
        def.kind = std::holds_alternative<forms::Segment>(where) ? forms::Kind::Line : forms::Kind::Image;
        def.name = name;
        def.place = where;
        if (def.kind == forms::Kind::Line)
            graphics.push_back(std::make_unique<forms::Line>(def));
        else
            graphics.push_back(std::make_unique<forms::Image>(def));
    };
    // Front-most first.
    place("lnAcross", segment(0, 30, 70, 30));
    place("imgFront", rect(20, 20, 20, 20));
    place("imgMiddle", rect(30, 30, 20, 20));
    place("imgBack", rect(0, 0, 60, 60));
    // Visibility is changed only after all graphics are in the list, so hiding one leaves the
    // order of the others as it was.
    for (const auto &graphic : graphics)
        if (hidden.contains(graphic->name()))
            graphic->setVisible(false);
    const forms::Image *top = forms::imageAt(graphics, at);
    QCOMPARE(top ? top->name() : QString(), hit);
}

void TestSurface::hiddenImageNeitherDrawnNorHit()
{
    forms::Surface &surface = form().surface();
    // Within the ghost and the box but outside the lid, so showing or hiding the ghost alone
    // decides the result here.
    const QPoint onGhost(16, 16);
    form().image("imgGhost").setVisible(true);
    QCOMPARE(surface.imageAt(onGhost)->name(), QStringLiteral("imgGhost"));
    QCOMPARE(colourAt(grab(), onGhost), kGreen);
    // Ghost and lid overlap from 20 to 34. At 33, 33 the lid's own pixel is 13, 13, which is
    // opaque, so green can only come from the ghost being in front.
    QCOMPARE(colourAt(grab(), {33, 33}), kGreen); // in front of the lid as well

    form().image("imgLid").setVisible(false);
    form().image("imgGhost").setVisible(false);
    QCOMPARE(surface.imageAt(onGhost)->name(), QStringLiteral("imgBox"));
    // The ghost ends at 34, so this point was the lid's and passes to the box once the lid is
    // hidden.
    QCOMPARE(surface.imageAt({35, 35})->name(), QStringLiteral("imgBox"));
    QCOMPARE(colourAt(grab(), {35, 35}), kBlue);
    QTest::mouseClick(&surface, Qt::LeftButton, {}, {35, 35});
    QCOMPARE(log_.presses.size(), size_t(1));
    QCOMPARE(log_.presses.front().element, QStringLiteral("imgBox"));

    form().image("imgBox").setVisible(false);
    QCOMPARE(surface.imageAt({35, 35}), nullptr);
    QCOMPARE(colourAt(grab(), {35, 35}), kBack);
    QCOMPARE(colourAt(grab(), {30, 45}), kBlack); // the line stays
    QTest::mouseClick(&surface, Qt::LeftButton, {}, {35, 35});
    // Still the one press from before: with the lid and the box hidden, the second click had no
    // image to reach.
    QCOMPARE(log_.presses.size(), size_t(1));
}

void TestSurface::pointers_data()
{
    // The pointer numbers are cast straight to forms::Pointer. An image with 0 takes the window's
    // pointer, so a cross window gives a cross over it. An image with 99 does not: in these
    // windows it shows the arrow even where the window has the cross.
    QTest::addColumn<int>("windowPointer");
    QTest::addColumn<int>("imagePointer");
    QTest::addColumn<int>("overImage"); // Qt::CursorShape
    QTest::addColumn<int>("overSurface");
    QTest::newRow("default window, default image") << 0 << 0 << int(Qt::ArrowCursor) << int(Qt::ArrowCursor);
    QTest::newRow("cross window, default image") << 2 << 0 << int(Qt::CrossCursor) << int(Qt::CrossCursor);
    QTest::newRow("custom window, default image") << 99 << 0 << int(Qt::ArrowCursor) << int(Qt::ArrowCursor);
    QTest::newRow("custom window, cross image") << 99 << 2 << int(Qt::CrossCursor) << int(Qt::ArrowCursor);
    QTest::newRow("cross window, custom image") << 2 << 99 << int(Qt::ArrowCursor) << int(Qt::CrossCursor);
    QTest::newRow("default window, cross image") << 0 << 2 << int(Qt::CrossCursor) << int(Qt::ArrowCursor);
}

void TestSurface::pointers()
{
    QFETCH(int, windowPointer);
    QFETCH(int, imagePointer);
    QFETCH(int, overImage);
    QFETCH(int, overSurface);
    program_.reset(); // this case needs a window of its own
    forms::FormDef def;
    def.name = QStringLiteral("Pane");
    def.clientArea = rect(300, 100, 120, 80);
    def.mousePointer = forms::Pointer(windowPointer);
    // The tile covers 10 to 49 both ways: 30, 30 is on it, while 100, 60 and 80, 20 are on the
    // bare surface.
    def.elements = {{.kind = forms::Kind::Image,
                     .name = "imgTile",
                     .place = rect(10, 10, 40, 40),
                     .picture = blue_,
                     .mousePointer = forms::Pointer(imagePointer)}};
    forms::Program program(application({forms::WindowType{def, {}}}, "Pane"));
    program.start();
    forms::Form &pane = program.form("Pane");
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    forms::Surface &surface = pane.surface();

    // First the computed answer, which needs no mouse. The moves below then check that the surface
    // really puts it on as its cursor.
    QCOMPARE(int(surface.pointerAt({30, 30})), overImage);
    QCOMPARE(int(surface.pointerAt({100, 60})), overSurface);
    // The real cursor follows the pointer's moves, there and back.
    QTest::mouseMove(&surface, {100, 60});
    QCOMPARE(int(surface.cursor().shape()), overSurface);
    QTest::mouseMove(&surface, {30, 30});
    QCOMPARE(int(surface.cursor().shape()), overImage);
    QTest::mouseMove(&surface, {80, 20});
    QCOMPARE(int(surface.cursor().shape()), overSurface);
}

void TestSurface::pointerFollowsVisibility()
{
    forms::Surface &surface = form().surface();
    QTest::mouseMove(&surface, {35, 35});
    QCOMPARE(surface.cursor().shape(), Qt::CrossCursor); // the lid's
    // Hiding the lid under a still pointer shows the pointer of the box beneath: the window's arrow.
    form().image("imgLid").setVisible(false);
    // No mouse event comes between the change and these checks, so setVisible itself has to bring
    // the cursor up to date. The same goes for showing the lid again.
    QCOMPARE(surface.pointerAt({35, 35}), Qt::ArrowCursor);
    QCOMPARE(surface.cursor().shape(), Qt::ArrowCursor);
    form().image("imgLid").setVisible(true);
    QCOMPARE(surface.cursor().shape(), Qt::CrossCursor);
}

void TestSurface::mouseDownArguments_data()
{
    // Expected buttons are 1 for left, 2 for right and 4 for middle. The shift value adds 1 for
    // Shift, 2 for Ctrl and 4 for Alt, so Ctrl with Alt gives 6 and all three give 7. The points
    // are all on imgBox and clear of the lid, which covers 20 to 39.
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expectedButton");
    QTest::addColumn<int>("expectedShift");
    const Qt::KeyboardModifiers none;
    QTest::newRow("left") << Qt::LeftButton << none << QPoint(11, 13) << 1 << 0;
    QTest::newRow("right with shift")
        << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << QPoint(14, 18) << 2 << 1;
    QTest::newRow("middle with ctrl")
        << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ControlModifier) << QPoint(48, 11) << 4 << 2;
    QTest::newRow("left with alt") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::AltModifier)
                                   << QPoint(12, 48) << 1 << 4;
    QTest::newRow("left with shift, ctrl and alt")
        << Qt::LeftButton << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << QPoint(45, 25)
        << 1 << 7;
    QTest::newRow("right with ctrl and alt")
        << Qt::RightButton << (Qt::ControlModifier | Qt::AltModifier) << QPoint(10, 10) << 2 << 6;
}

void TestSurface::mouseDownArguments()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, at);
    QFETCH(int, expectedButton);
    QFETCH(int, expectedShift);
    QTest::mousePress(&form().surface(), button, modifiers, at);
    QCOMPARE(log_.presses.size(), size_t(1)); // on the press, before any release
    QTest::mouseRelease(&form().surface(), button, modifiers, at);
    QCOMPARE(log_.presses.size(), size_t(1));
    // There is a first press to refer to only because the size check above ends the case
    // otherwise.
    const Press &press = log_.presses.front();
    QCOMPARE(press.element, QStringLiteral("imgBox"));
    QCOMPARE(press.button, expectedButton);
    QCOMPARE(press.shift, expectedShift);
    // Twips from the element's top-left corner, which lies at 10, 10 pixels.
    QCOMPARE(press.x, float(tw(at.x() - 10)));
    QCOMPARE(press.y, float(tw(at.y() - 10)));
}

// A press on an element without a handler is taken by it, not passed to what lies beneath.
void TestSurface::pressStopsAtImageWithoutHandler()
{
    // With the floor hidden, the first click meets only imgMat, which has no handler, and the
    // second only the hidden floor. Neither may be logged.
    form().image("imgFloor").setVisible(false);
    QTest::mouseClick(&form().surface(), Qt::LeftButton, {}, {80, 20});
    QTest::mouseClick(&form().surface(), Qt::LeftButton, {}, {110, 50});
    QVERIFY(log_.presses.empty());
    form().image("imgFloor").setVisible(true);
    // The roles are swapped now, and the same point that was silent reaches the floor. The floor's
    // left edge is at 65, so the handler gets the twips of 15 pixels.
    form().image("imgMat").setVisible(false);
    QTest::mouseClick(&form().surface(), Qt::LeftButton, {}, {80, 20});
    QCOMPARE(log_.presses.size(), size_t(1));
    QCOMPARE(log_.presses.front().element, QStringLiteral("imgFloor"));
    QCOMPARE(log_.presses.front().x, float(tw(80 - 65)));
}

void TestSurface::dragModeDragsOutline_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("drags");
    QTest::newRow("left press drags") << Qt::LeftButton << true;
    QTest::newRow("right press does not") << Qt::RightButton << false;
    QTest::newRow("middle press does not") << Qt::MiddleButton << false;
}

void TestSurface::dragModeDragsOutline()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, drags);
    forms::Surface &surface = form().surface();
    const QRect place(100, 70, 20, 20);
    // The button goes down 5 pixels inside the image's corner. The outline starts exactly on the
    // image and then keeps that distance to the pointer. For the buttons that do not drag, it has
    // to stay empty throughout.
    QTest::mousePress(&surface, button, {}, {105, 75});
    QCOMPARE(surface.dragOutline(), drags ? place : QRect());

    QTest::mouseMove(&surface, {135, 100});
    // The pointer went from 105, 75 to 135, 100, so the outline moves by 30, 25 and its corner is
    // at 130, 95.
    QCOMPARE(surface.dragOutline(), drags ? place.translated(30, 25) : QRect());
    if (drags) {
        // The outline is drawn where it is now, over the bare surface.
        const QImage during = grab();
        // Samples the outline's top edge. Some changed pixels are enough, so a dotted outline
        // passes as well as a solid one.
        int outline = 0;
        for (int x = 131; x < 150; ++x) // x 130 is on a line
            outline += colourAt(during, {x, 95}) != kBack;
        QVERIFY(outline > 0);
        QCOMPARE(colourAt(during, {140, 105}), kBack); // the inside stays clear
    }
    QTest::mouseMove(&surface, {60, 130});
    // Measured from the press and not from the last move: 60 - 105 and 130 - 75 give -45, 55,
    // which puts the corner at 55, 125.
    QCOMPARE(surface.dragOutline(), drags ? place.translated(-45, 55) : QRect());

    QTest::mouseRelease(&surface, button, {}, {60, 130});
    QCOMPARE(surface.dragOutline(), QRect());
    QVERIFY(log_.presses.empty()); // the element got no mouse event
    // Only the outline travelled. The image keeps its place, can still be hit there and is still
    // drawn there.
    QCOMPARE(form().image("imgDrag").bounds(), place);
    QCOMPARE(surface.imageAt({105, 75})->name(), QStringLiteral("imgDrag"));
    const QImage after = grab();
    QCOMPARE(colourAt(after, {105, 75}), kBrown);
    // The top edge of the last outline, x 55 to 74 at y 125, has to be wiped by the release.
    for (int x = 55; x < 75; ++x) // where the outline was released
        QCOMPARE(colourAt(after, {x, 125}), kBack);
}

// The image under a pointer at rest changes while a popup holds the pointer; once the popup has
// closed, the surface shows the pointer of the image now there, not of the one it had before.
void TestSurface::pointerAfterPopupOverChangedImage()
{
    program_.reset(); // this case needs a window of its own
    using forms::Kind;
    // clang-format off
    forms::FormDef def{
        .name = "Hearth",
        .clientArea = rect(300, 100, 120, 100),
        .elements = {
            {.kind = Kind::Image, .name = "imgEmber2", .place = rect(22, 20, 36, 40), .visible = false, .picture = green_, .mousePointer = forms::CrossPointer},
            {.kind = Kind::Image, .name = "imgEmber1", .place = rect(20, 20, 40, 40), .picture = blue_},
            {.kind = Kind::Timer, .name = "tmrTurn", .interval = 100000},
            {.kind = Kind::Menu, .name = "mnuEmber", .visible = false, .items = {{"itmPoke", "Poke", true}}},
        },
    };
    // clang-format on
    auto turn = [](forms::Form &me) {
        // Swaps which of the two overlapping images is visible without moving either, so only the
        // image under the pointer changes.
        me.image("imgEmber1").setVisible(false);
        me.image("imgEmber2").setVisible(true);
    };
    // Runs inside the press handler, so the popup opens while that press is being delivered.
    auto open = [](forms::Form &me, std::int16_t, std::int16_t, float, float) { me.popupMenu("mnuEmber"); };
    forms::Program program(application(
        {{def, {forms::onTimer("tmrTurn", turn), forms::onMouseDown("imgEmber1", open)}}}, "Hearth"));
    program.start();
    forms::Form &hearth = program.form("Hearth");
    QVERIFY(QTest::qWaitForWindowExposed(&hearth));
    forms::Surface &surface = hearth.surface();
    QWindow *window = hearth.windowHandle();
    // Over both images, at rest: the pointer of the first, the window's arrow.
    const QPoint over = surface.mapToGlobal(QPoint(40, 40));
    // The system's cursor is placed as well as the event sent, so that code asking for the global
    // position gets the same point as code reading the event.
    QCursor::setPos(over);
    QCoreApplication::processEvents();
    pointer(window, QEvent::MouseMove, over, Qt::NoButton, Qt::NoButton);
    QCOMPARE(surface.cursor().shape(), Qt::ArrowCursor);

    // The press opens the popup; while it is open the images change; Escape dismisses it.
    bool turned = false;
    // Set up before the press, because the callback has to run while the popup which that press
    // opens is still up.
    WhenOpen popup(WhenOpen::Popup, [&](QWidget *widget) {
        // Runs the timer's handler by hand. Its interval of 100000 is far too long to elapse
        // during the case, so the images change at exactly this moment.
        hearth.timer("tmrTurn").elapse();
        turned = true;
        QTest::keyClick(widget, Qt::Key_Escape);
    });
    pointer(window, QEvent::MouseButtonPress, over, Qt::LeftButton, Qt::LeftButton);
    pointer(window, QEvent::MouseButtonRelease, over, Qt::NoButton, Qt::LeftButton);
    QVERIFY(!popup.stuck());
    // Shows that the callback really ran, so the swap took place with the popup open.
    QVERIFY(turned);
    QVERIFY(hearth.image("imgEmber2").isVisible());

    // The pointer rests where it was, unmoved: over the second image, whose pointer is the crosshair.
    QCoreApplication::processEvents();
    QCOMPARE(surface.cursor().shape(), Qt::CrossCursor);
}

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSurface)
#include "tst_surface.moc"
