#include "storm.h"

#include <app/application.h>
#include <support/eventloops.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>

namespace storm {

using namespace model;

namespace {

struct Spot
{
    QPoint at;
    QString label;
};

// The middle, corners and edges of a rectangle, inside and one pixel outside.
void addRect(QList<Spot> &spots, const QRect &r, const QString &name)
{
    const QPoint c = r.center();
    spots << Spot{c, name + " middle"} << Spot{r.topLeft(), name + " top-left corner"}
          << Spot{r.topRight(), name + " top-right corner"}
          << Spot{r.bottomLeft(), name + " bottom-left corner"}
          << Spot{r.bottomRight(), name + " bottom-right corner"}
          << Spot{r.topLeft() - QPoint(1, 1), name + " just outside its top-left corner"}
          << Spot{r.bottomRight() + QPoint(1, 1), name + " just outside its bottom-right corner"}
          << Spot{QPoint(r.left(), c.y()), name + " left edge"}
          << Spot{QPoint(r.right(), c.y()), name + " right edge"}
          << Spot{QPoint(c.x(), r.top()), name + " top edge"}
          << Spot{QPoint(c.x(), r.bottom()), name + " bottom edge"}
          << Spot{QPoint(r.left() - 1, c.y()), name + " just left of it"}
          << Spot{QPoint(r.right() + 1, c.y()), name + " just right of it"}
          << Spot{QPoint(c.x(), r.bottom() + 1), name + " just below it"};
}

// Points of the scene's client area worth pressing, in its own pixels.
const QList<Spot> &sceneSpots()
{
    static const QList<Spot> spots = [] {
        QList<Spot> s;
        for (const Picture &picture : kScenePictures)
            addRect(s, picture.rect, QString::fromLatin1(picture.name));
        for (const Button &button : kSceneButtons)
            addRect(s, button.rect, QString::fromLatin1(button.name));
        for (QPoint p : {QPoint(5, 5), QPoint(565, 5), QPoint(5, 45), QPoint(565, 45), QPoint(300, 5),
                         QPoint(300, 45), QPoint(5, 25), QPoint(565, 25)})
            s << Spot{p, "inventory frame line"};
        s << Spot{QPoint(300, 4), "just above the frame"} << Spot{QPoint(300, 6), "inside the frame"}
          << Spot{QPoint(566, 25), "just right of the frame"}
          << Spot{QPoint(300, 25), "inside the frame, empty"};
        for (QPoint p : {QPoint(600, 100), QPoint(647, 300), QPoint(640, 47), QPoint(3, 3), QPoint(650, 454),
                         QPoint(300, 452), QPoint(620, 48), QPoint(568, 15)})
            s << Spot{p, "white surface"};
        return s;
    }();
    return spots;
}

const QList<Spot> &introSpots()
{
    static const QList<Spot> spots = [] {
        QList<Spot> s;
        addRect(s, kStoryBox, "story");
        addRect(s, kBeginButton.rect, "BEGIN button");
        addRect(s, kTitlePicture, "title picture");
        for (QPoint p : {kSeparator.ends.p1(), QPoint(120, 75), kSeparator.ends.p2()})
            s << Spot{p, "separator line"};
        for (QPoint p : {QPoint(120, 74), QPoint(120, 76), QPoint(240, 5), QPoint(10, 250), QPoint(240, 265),
                         QPoint(100, 238)})
            s << Spot{p, "white surface"};
        return s;
    }();
    return spots;
}

QString describe(QPoint p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

QString buttonName(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("left");
    case Qt::RightButton:
        return QStringLiteral("right");
    default:
        return QStringLiteral("middle");
    }
}

QString modifierNames(Qt::KeyboardModifiers modifiers)
{
    QString names;
    if (modifiers & Qt::ShiftModifier)
        names += QStringLiteral("Shift+");
    if (modifiers & Qt::ControlModifier)
        names += QStringLiteral("Ctrl+");
    if (modifiers & Qt::AltModifier)
        names += QStringLiteral("Alt+");
    return names;
}

struct KeyChoice
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
};

QString visibleItems(const QMenu &menu, QStringList *names = nullptr)
{
    QStringList captions;
    for (QAction *action : menu.actions())
        if (action->isVisible()) {
            captions << action->text();
            if (names)
                *names << action->objectName();
        }
    return captions.join(QStringLiteral(", "));
}

// The game as it is, with its handler of BEGIN counted in `begun`: the hand-over runs once, at the
// first click.
forms::AppDescription countedGame(int &begun)
{
    forms::AppDescription description = quib::application();
    for (forms::WindowType &window : description.windows)
        for (forms::Handler &handler : window.handlers)
            if (window.definition.name == "Form1" && handler.element == "cmdIntro" &&
                handler.event == forms::Event::Click)
                handler.plain = [&begun, game = handler.plain](forms::Form &me) {
                    ++begun;
                    game(me);
                };
    return description;
}

} // namespace

Storm::Storm(quint32 seed, int budget, bool clockWait, int runSteps)
    : seed_(seed), budget_(budget), runSteps_(runSteps), clockWait_(clockWait),
      log_(qEnvironmentVariableIsSet("QUIB_STORM_LOG")), rng_(seed), watchdog_(std::chrono::seconds(10))
{
    clock_.start();
    // Answers popups and boxes from inside their own event loops; at the top it finds nothing to do.
    poll_.setInterval(0);
    connect(&poll_, &QTimer::timeout, this, &Storm::tick);
    qApp->installEventFilter(this);
}

Storm::~Storm()
{
    qApp->removeEventFilter(this);
}

void Storm::take(const std::vector<Step> &steps)
{
    std::vector<int> weights;
    for (const Step &step : steps)
        weights.push_back(step.weight);
    steps[size_t(weighted(weights))].take();
}

int Storm::weighted(const std::vector<int> &weights)
{
    int total = 0;
    for (int w : weights)
        total += w;
    int draw = pick(total);
    int index = 0;
    for (int w : weights) {
        if (draw < w)
            return index;
        draw -= w;
        ++index;
    }
    return index - 1;
}

void Storm::fail(const QString &what)
{
    if (!failure_.isEmpty())
        return;
    QString report = QStringLiteral("seed %1, %2: %3\n  puzzle: %4\n  last steps, oldest first:")
                         .arg(seed_)
                         .arg(step_, what, scene_ ? flagsOf(*scene_).describe() : QStringLiteral("no scene"));
    for (const QString &step : recent_)
        report += QStringLiteral("\n    ") + step;
    report += QStringLiteral(
                  "\n  Rerun this seed alone: QUIB_STORM_SEED=%1 (add QUIB_STORM_LOG=1 to print every step).")
                  .arg(seed_);
    if (tally_.clockTurns > 0)
        report +=
            QStringLiteral(
                "\n  The fire's real clock turned %1 time(s) in this storm; a rerun may differ after such "
                "a turn.")
                .arg(tally_.clockTurns);
    failure_ = report;
}

// ---- Runs -------------------------------------------------------------------------------------------

bool Storm::play()
{
    playing_ = true;
    poll_.start();
    while (tally_.steps < budget_ && failure_.isEmpty()) {
        startRun();
        while (failure_.isEmpty() && !program_->hasEnded())
            topStep();
        finishRun();
    }
    poll_.stop();
    playing_ = false;
    return failure_.isEmpty();
}

void Storm::startRun()
{
    ++tally_.runs;
    runStep_ = 0;
    handedOver_ = false;
    closing_ = false;
    verb_.reset();
    press_.reset();
    thingsSeen_.clear();
    settled_ = State::Burning;
    reached_ = Reached::Nothing;
    frame_ = Fire::First;
    // Some players aim at what they see, some press anywhere.
    aim_ = QList<int>{8, 30, 55}[pick(3)];
    chosen_.clear();
    step_ = QStringLiteral("run %1, start").arg(tally_.runs);
    begun_ = 0;
    program_ = std::make_unique<forms::Program>(countedGame(begun_));
    program_->start();
    intro_ = program_->loaded("Form1");
    scene_ = nullptr;
    flush();
    if (!intro_ || !intro_->isVisible())
        fail(QStringLiteral("the intro window is not shown at start"));
    check();
}

void Storm::finishRun()
{
    if (failure_.isEmpty() && program_->hasEnded()) {
        finishVerb();
        checkEnded();
        probeAfterEnd();
    }
    const bool ended = program_->hasEnded();
    held_ = Qt::NoButton;
    grab_ = nullptr;
    program_.reset();
    if (ended)
        testsupport::rearmEventLoops();
}

// Once the game has ended nothing may run: no timer turn, no press, no click of the button that begins.
void Storm::probeAfterEnd()
{
    step_ = QStringLiteral("run %1, after the end").arg(tally_.runs);
    const quint64 shows = shows_;
    const bool sceneLoaded = program_->loaded("Form2") != nullptr;
    std::optional<Flags> before;
    if (scene_)
        before = flagsOf(*scene_);
    if (scene_) {
        scene_->timer("timefire1").elapse();
        scene_->timer("timefire2").elapse();
        forms::Surface &surface = scene_->surface();
        for (const Picture &picture : kScenePictures) {
            const QPoint at = picture.rect.center();
            QMouseEvent press(QEvent::MouseButtonPress, at, surface.mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, {});
            QApplication::sendEvent(&surface, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, surface.mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, {});
            QApplication::sendEvent(&surface, &release);
        }
    }
    if (intro_)
        emit intro_->commandButton("cmdIntro").clicked(false);
    // The end stops the application's event loops: a loop started now returns before it runs anything.
    bool ran = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        ran = true;
        loop.quit();
    });
    loop.exec();
    if (ran)
        fail(QStringLiteral("the program has ended, yet its event loop runs on"));
    if (before && *before != flagsOf(*scene_))
        fail(QStringLiteral("the scene changed after the end: %1").arg(flagsOf(*scene_).describe()));
    if (shows_ != shows)
        fail(QStringLiteral("a popup or box was shown after the end"));
    if ((program_->loaded("Form2") != nullptr) != sceneLoaded)
        fail(QStringLiteral("the scene window was created after the end"));
    checkWindows();
}

void Storm::flush()
{
    QCoreApplication::processEvents();
}

// ---- Steps ------------------------------------------------------------------------------------------

void Storm::beginStep(const QString &what)
{
    ++tally_.steps;
    ++runStep_;
    step_ = QStringLiteral("run %1, step %2 (run step %3): %4")
                .arg(tally_.runs)
                .arg(tally_.steps)
                .arg(runStep_)
                .arg(what);
    recent_.push_back(step_);
    if (recent_.size() > 12)
        recent_.pop_front();
    // Straight to the standard error: QtTest stops printing messages after a couple of thousand.
    if (log_)
        std::fprintf(stderr, "storm %u: %s\n", seed_, qPrintable(step_));
    watchdog_.beat(QStringLiteral("seed %1, %2").arg(seed_).arg(step_).toUtf8());
}

void Storm::topStep()
{
    longWait_ = false;
    if (QWidget *modal = openModal()) {
        // A popup that opened without a loop of its own, such as the story's edit menu, has the input.
        notice(modal);
        check();
        if (!failure_.isEmpty()) {
            windDown(modal);
            return;
        }
        act(modal);
        flush();
        check();
        return;
    }
    nestedSteps_ = 0;
    forms::Form *window = handedOver_ ? scene_.data() : intro_.data();
    if (!window) {
        fail(QStringLiteral("no game window is left, yet the program has not ended"));
        return;
    }
    // What a window manager does and the offscreen platform does not: the game's one window on show
    // is the active one again once a box or popup over it has closed, or once it is restored.
    if (!window->isMinimized() && QApplication::activeWindow() != window) {
        window->activateWindow();
        flush();
    }
    if (runStep_ >= runSteps_ || tally_.steps >= budget_) {
        // The run has had its share: it ends by closing the window through its frame.
        ++tally_.budgetCloses;
        beginStep(QStringLiteral("close the %1 window through its frame (end of the run's steps)")
                      .arg(handedOver_ ? "scene" : "intro"));
        closing_ = true;
        window->close();
        flush();
        check();
        if (!program_->hasEnded())
            fail(QStringLiteral("closing the %1 window did not end the program")
                     .arg(handedOver_ ? "scene" : "intro"));
        return;
    }
    const bool scene = handedOver_;
    const bool minimized = window->isMinimized();

    // What a player may do with no popup or box open, and how often, in thousandths: closing is rare,
    // so that most runs play on to the win or their limit; a step weighing 0 cannot be taken now.
    // Keys, turns of the fire and waits leave the pointer where it rests; all else may move it.
    // A new kind of input is a new row.
    const std::vector<TopStep> steps = {
        {400, false, [&] { clickStep(*window); }},
        {scene ? 60 : 0, false, [&] { dragStep(); }},
        {30, false, [&] { doubleClickStep(*window); }},
        {50, false, [&] { moveStep(); }},
        {200, true, [&] { keyStep(); }},
        {scene ? 100 : 0, true, [&] { turnStep(); }},
        {30, true, [&] { waitStep(false); }},
        {30, false, [&] { resizeStep(*window); }},
        {10, false,
         [&] {
             beginStep(QStringLiteral("minimise the window"));
             window->showMinimized();
         }},
        {10, false,
         [&] {
             beginStep(QStringLiteral("maximise the window"));
             window->showMaximized();
         }},
        {minimized ? 300 : 20, false,
         [&] {
             beginStep(QStringLiteral("restore the window to its normal state"));
             window->showNormal();
         }},
        {scene ? 2 : 6, false, [&] { closeStep(*window); }},
        {scene ? 60 : 0, true, [&] { accessiblePressStep(); }},
    };
    std::vector<int> weights;
    for (const TopStep &step : steps)
        weights.push_back(step.weight);
    const TopStep &step = steps[weighted(weights)];
    if (!step.keepsPointer)
        resting_ = false;
    step.take();
    flush();
    // Back at the top, every handler has returned.
    finishVerb();
    check();
    // A press that should have opened a menu has returned without one.
    if (press_ && !press_->consumed && !program_->hasEnded())
        fail(QStringLiteral("a left press on %1 opened no menu (expected %2)")
                 .arg(press_->where, press_->menu));
}

// The pointer moved onto the scene or the intro, or onto a thing of the scene.
void Storm::moveStep()
{
    const bool scene = handedOver_;
    // Players rest the pointer on things as often as anywhere.
    Target t = scene ? sceneTarget() : introTarget();
    if (scene && chance(50)) {
        const Picture &p = kScenePictures[pick(int(kScenePictures.size()))];
        const QPoint at = p.rect.topLeft() + QPoint(pick(p.rect.width()), pick(p.rect.height()));
        t = {scene_->surface().mapToGlobal(at), QStringLiteral("%1 at %2").arg(p.name, describe(at)), {}};
    }
    beginStep(QStringLiteral("move the pointer to %1 %2").arg(t.label, describe(t.global)));
    mouse(QEvent::MouseMove, t.global, Qt::NoButton, modifiers());
    // The pointer there is that of the topmost picture under it, or the window's own.
    // (A window that grew under a pointer at rest hears of it only once the pointer moves.)
    resting_ = scene && windowAt(t.global) == scene_->windowHandle() &&
               scene_->childAt(scene_->mapFromGlobal(t.global)) == &scene_->surface() &&
               scene_->surface().underMouse();
    if (resting_)
        checkPointer(QStringLiteral("moved"));
}

// A turn of the fire asked for by the storm; the pointer resting over the fire changes with the frame
// under it.
void Storm::turnStep()
{
    timerStep();
    if (resting_ && failure_.isEmpty()) {
        ++tally_.restingChecks;
        checkPointer(QStringLiteral("left resting while the fire turned"));
    }
}

void Storm::resizeStep(forms::Form &window)
{
    const QSize size(80 + pick(820), 60 + pick(620));
    beginStep(QStringLiteral("resize the window to %1x%2").arg(size.width()).arg(size.height()));
    window.resize(size);
}

// The window shown closed through its frame: the program ends, whichever window it is.
void Storm::closeStep(forms::Form &window)
{
    const bool scene = handedOver_;
    beginStep(QStringLiteral("close the %1 window through its frame").arg(scene ? "scene" : "intro"));
    closing_ = true;
    const bool loadedScene = program_->loaded("Form2") != nullptr;
    window.close();
    flush();
    if (scene)
        ++tally_.sceneCloses;
    else
        ++tally_.introCloses;
    if (!program_->hasEnded())
        fail(QStringLiteral("closing the %1 window did not end the program").arg(scene ? "scene" : "intro"));
    else if (!scene && !loadedScene && program_->loaded("Form2"))
        fail(QStringLiteral("closing the intro window created the scene window"));
    else if (scene && program_->loaded("Form2"))
        fail(QStringLiteral("the scene window closed through its frame is still loaded"));
}

void Storm::clickStep(forms::Form &window)
{
    const Target t = handedOver_ ? sceneTarget() : introTarget();
    // A player who aims at a thing mostly presses the button that plays.
    const Qt::MouseButton b = t.aimed && chance(85) ? Qt::LeftButton : button();
    const Qt::KeyboardModifiers m = modifiers();
    beginStep(QStringLiteral("%1%2 click on %3 %4")
                  .arg(modifierNames(m), buttonName(b), t.label, describe(t.global)));
    Q_UNUSED(window);
    mouse(QEvent::MouseButtonPress, t.global, b, m);
    // The release follows where the pointer is now, unless the player let go inside a popup.
    if (held_ & b)
        mouse(QEvent::MouseButtonRelease, pointer_, b, m);
}

void Storm::doubleClickStep(forms::Form &window)
{
    const Target t = handedOver_ ? sceneTarget() : introTarget();
    const Qt::MouseButton b = button();
    const Qt::KeyboardModifiers m = modifiers();
    beginStep(QStringLiteral("%1%2 double click on %3 %4")
                  .arg(modifierNames(m), buttonName(b), t.label, describe(t.global)));
    Q_UNUSED(window);
    mouse(QEvent::MouseButtonPress, t.global, b, m);
    if (held_ & b)
        mouse(QEvent::MouseButtonRelease, t.global, b, m, 30);
    if (program_->hasEnded())
        return;
    mouse(QEvent::MouseButtonPress, t.global, b, m, 30);
    if (held_ & b)
        mouse(QEvent::MouseButtonRelease, pointer_, b, m, 30);
}

// A screen reader's user presses a thing of the scene through its accessible Press: now and then one
// shown earlier in the run and hidden since. It opens the thing's menu at its middle, like a left press
// there, but only once the event loop runs; a thing that offers no Press opens nothing.
void Storm::accessiblePressStep()
{
    QAccessibleInterface *surface = QAccessible::queryAccessibleInterface(&scene_->surface());
    QAccessibleInterface *thing = nullptr;
    if (chance(25) && !thingsSeen_.isEmpty())
        thing = QAccessible::accessibleInterface(thingsSeen_[pick(thingsSeen_.size())]);
    if (!thing && surface->childCount() > 0)
        thing = surface->child(pick(surface->childCount()));
    if (!thing)
        return;
    QAccessibleActionInterface *actions = thing->actionInterface();
    const QStringList offered = actions ? actions->actionNames() : QStringList();
    const QString name = thing->text(QAccessible::Name);
    beginStep(QStringLiteral("accessible Press on %1 (%2; offers \"%3\")")
                  .arg(name, thing->state().invisible ? "hidden" : "shown", offered.join(", ")));
    ++tally_.accessiblePresses;
    if (!offered.isEmpty()) {
        const QPoint middle = thing->rect().center();
        const Picture *hit = pictureAt(*scene_, scene_->surface().mapFromGlobal(middle));
        if (!hit || !hit->menu) {
            fail(QStringLiteral("%1 offers Press where a press opens no menu").arg(name));
            return;
        }
        press_ = Press{QString::fromLatin1(hit->menu), QStringLiteral("the accessible Press on %1").arg(name),
                       false, middle};
    }
    const quint64 shows = shows_;
    if (actions)
        actions->doAction(QAccessibleActionInterface::pressAction());
    // It returns at once: the popup opens from the event loop, when the step is flushed.
    if (shows_ != shows)
        fail(QStringLiteral("the accessible Press on %1 waited for its popup").arg(name));
}

// A popup item chosen through its accessible interface, as a screen reader does: a listed one runs
// its verb as a click on it would; one left out of the popup chooses nothing and leaves it open.
void Storm::accessibleItemStep(QMenu *menu)
{
    QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(menu);
    QAccessibleInterface *item = popup->child(pick(popup->childCount()));
    const QString caption = item->text(QAccessible::Name);
    QAction *action = nullptr;
    for (QAction *a : menu->actions())
        if (a->iconText() == caption)
            action = a;
    const bool listed = action && action->isVisible();
    const QString what = QStringLiteral("choose %1 %2 through its accessible interface")
                             .arg(listed ? "the item" : "the hidden item", caption);
    beginStep(what);
    ++tally_.accessibleItems;
    // The popup is named after its menu.
    if (action && popup->text(QAccessible::Name) != menuOf(action->objectName()).caption)
        fail(QStringLiteral("the %1 popup is called \"%2\" by a screen reader")
                 .arg(menuName(menu), popup->text(QAccessible::Name)));
    if (QAccessibleActionInterface *actions = item->actionInterface())
        actions->doAction(QAccessibleActionInterface::pressAction());
    const bool chose = chosenAt_ == tally_.steps;
    if (listed && (!chose || chosen_ != action->objectName()))
        fail(QStringLiteral("%1 chose %2").arg(what, chose ? chosen_ : QStringLiteral("nothing")));
    else if (listed && menu->isVisible())
        fail(QStringLiteral("%1 left the popup open").arg(what));
    else if (!listed && chose)
        fail(QStringLiteral("%1 chose %2").arg(what, chosen_));
    else if (!listed && !menu->isVisible())
        fail(QStringLiteral("%1 closed the popup").arg(what));
}

// The box's OK pressed through its accessible interface: like a key's press, it shows the button
// down at once and clicks once the press animation has run, when real time passes.
void Storm::accessibleOkStep(QMessageBox *box)
{
    QAbstractButton *ok = box->buttons().isEmpty() ? nullptr : box->buttons().front();
    QAccessibleInterface *iface = ok ? QAccessible::queryAccessibleInterface(ok) : nullptr;
    QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(box);
    beginStep(QStringLiteral("press the box's OK through its accessible interface"));
    ++tally_.accessibleOks;
    if (alert->role() != QAccessible::AlertMessage || alert->text(QAccessible::Name) != box->windowTitle())
        fail(QStringLiteral("the box \"%1\" reads as \"%2\", not as an alert titled with its title")
                 .arg(box->text(), alert->text(QAccessible::Name)));
    if (!iface || !iface->actionInterface() || iface->text(QAccessible::Name) != QLatin1String("OK")) {
        fail(QStringLiteral("the box \"%1\" has no OK a screen reader can press").arg(box->text()));
        return;
    }
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    if (!ok->isDown() && box->isVisible())
        fail(QStringLiteral("the accessible press of OK did not take"));
}

// The bucket dragged out of the inventory slot and let go anywhere; nothing takes a drop.
void Storm::dragStep()
{
    forms::Surface &surface = scene_->surface();
    const QRect slot = picture("s1item1").rect;
    const QPoint grip = slot.topLeft() + QPoint(pick(slot.width()), pick(slot.height()));
    // The slot can be reached unless the window is minimised.
    const bool carried =
        scene_->image("s1item1").isVisible() && windowAt(surface.mapToGlobal(grip)) == scene_->windowHandle();
    const Qt::KeyboardModifiers m = chance(70) ? Qt::NoModifier : modifiers();
    const int moves = pick(4);
    beginStep(QStringLiteral("%1drag from the inventory slot at %2 (bucket %3), %4 move(s)")
                  .arg(modifierNames(m), describe(grip),
                       scene_->image("s1item1").isVisible() ? "in it" : "not in it")
                  .arg(moves));
    const quint64 shows = shows_;
    mouse(QEvent::MouseButtonPress, surface.mapToGlobal(grip), Qt::LeftButton, m);
    if (carried) {
        ++tally_.drags;
        if (surface.dragOutline() != slot)
            fail(QStringLiteral("a left press on the carried bucket started no drag of its outline"));
    }
    QPoint at = grip;
    for (int i = 0; i < moves && failure_.isEmpty(); ++i) {
        const Target t = chance(70) ? sceneTarget() : screenPoint();
        at = surface.mapFromGlobal(t.global);
        if (log_)
            std::fprintf(stderr, "storm %u:     drag over %s %s\n", seed_, qPrintable(t.label),
                         qPrintable(describe(t.global)));
        mouse(QEvent::MouseMove, t.global, Qt::NoButton, m);
        if (carried && surface.dragOutline().topLeft() != slot.topLeft() + (at - grip))
            fail(QStringLiteral("the dragged outline does not follow the pointer to %1").arg(describe(at)));
        // The fire may turn while the bucket is dragged.
        if (chance(10)) {
            forms::Timer &timer = scene_->timer(chance(50) ? "timefire1" : "timefire2");
            const bool enabled = timer.isEnabled();
            const qint64 started = clock_.elapsed();
            timer.elapse();
            if (enabled) {
                frame_ = flagsOf(*scene_).fire1 ? Fire::First : Fire::Second;
                turnStartedBy_ = started;
                ++tally_.turns;
            }
        }
    }
    if (chance(20)) {
        // Another button pressed and let go while the left one is held changes nothing either.
        const Qt::MouseButton other = chance(50) ? Qt::RightButton : Qt::MiddleButton;
        mouse(QEvent::MouseButtonPress, surface.mapToGlobal(at), other, m);
        mouse(QEvent::MouseButtonRelease, surface.mapToGlobal(at), other, m);
    }
    mouse(QEvent::MouseButtonRelease, surface.mapToGlobal(at), Qt::LeftButton, m);
    if (!surface.dragOutline().isNull())
        fail(QStringLiteral("the drag outline stays after the release"));
    if (shows_ != shows)
        fail(QStringLiteral("a drag from the inventory slot opened a popup or box"));
}

void Storm::timerStep()
{
    if (!scene_) {
        // Before the hand-over there is no fire: the moment passes.
        waitStep(!acting_.empty());
        return;
    }
    // Mostly the timer that is due; the other one now and then, which must deliver nothing.
    const bool firstDue = scene_->timer("timefire1").isEnabled();
    const char *name = chance(70) == firstDue ? "timefire1" : "timefire2";
    forms::Timer &timer = scene_->timer(name);
    const bool enabled = timer.isEnabled();
    beginStep(QStringLiteral("%1 elapses (%2)").arg(name, enabled ? "enabled" : "disabled"));
    const Flags before = flagsOf(*scene_);
    const qint64 started = clock_.elapsed();
    timer.elapse();
    const Flags after = flagsOf(*scene_);
    Flags unchangedFire = after;
    unchangedFire.fire1 = before.fire1;
    unchangedFire.fire2 = before.fire2;
    unchangedFire.timer1 = before.timer1;
    unchangedFire.timer2 = before.timer2;
    if (unchangedFire != before)
        fail(QStringLiteral("a turn of the fire changed more than the fire: %1").arg(after.describe()));
    if (!enabled) {
        if (after != before)
            fail(QStringLiteral("%1 was not enabled, yet its elapsing changed the fire").arg(name));
        return;
    }
    ++tally_.turns;
    const bool ownFrame = QString::fromLatin1(name) == "timefire1" ? before.fire1 : before.fire2;
    if (!ownFrame || !after.burning() || after.fire1 == before.fire1)
        fail(QStringLiteral("%1's turn did not hand the fire to the other frame: %2")
                 .arg(name, after.describe()));
    frame_ = after.fire1 ? Fire::First : Fire::Second;
    turnStartedBy_ = started;
}

void Storm::waitStep(bool nested)
{
    // Mostly a moment; now and then long enough for a button's click animation to end; once, in the
    // second half of a storm that asks for it, long enough for the fire's real clock to turn.
    int ms = chance(85) ? 1 + pick(20) : 110 + pick(40);
    if (clockWait_ && scene_ && tally_.steps > budget_ / 2) {
        clockWait_ = false;
        ms = 2600;
    }
    beginStep(QStringLiteral("let %1 ms of real time pass").arg(ms));
    longWait_ = ms > 100;
    if (nested) {
        waitUntil_ = clock_.elapsed() + ms; // the popup's or box's own loop keeps running meanwhile
    } else {
        QTest::qWait(ms);
        longWait_ = false;
    }
}

void Storm::keyStep()
{
    static const QList<KeyChoice> keys = {
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},       {Qt::Key_Tab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},  {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
        {Qt::Key_Space, Qt::NoModifier, "Space"},   {Qt::Key_Escape, Qt::NoModifier, "Escape"},
        {Qt::Key_B, Qt::AltModifier, "Alt+B"},      {Qt::Key_Q, Qt::AltModifier, "Alt+Q"},
        {Qt::Key_A, Qt::AltModifier, "Alt+A"},      {Qt::Key_O, Qt::AltModifier, "Alt+O"},
        {Qt::Key_L, Qt::AltModifier, "Alt+L"},      {Qt::Key_P, Qt::AltModifier, "Alt+P"},
        {Qt::Key_Up, Qt::NoModifier, "Up"},         {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},     {Qt::Key_Home, Qt::NoModifier, "Home"},
        {Qt::Key_End, Qt::NoModifier, "End"},       {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"}, {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
        {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"}, {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
    };
    static const QStringList words = {"l", "p", "s", "u", "hello", "Quib", "b q", "x"};
    QWidget *target = keyTarget();
    const QString where =
        target ? QString::fromLatin1(target->metaObject()->className()) : QStringLiteral("nothing");
    if (chance(20)) {
        const QString word = words[pick(words.size())];
        beginStep(QStringLiteral("type \"%1\" (focus: %2)").arg(word, where));
        // Each key goes where the keyboard is now: a space may have begun the game meanwhile.
        for (QChar c : word)
            if (QWidget *now = keyTarget())
                QTest::keyClick(now, c.toLatin1());
        return;
    }
    const KeyChoice &k = keys[pick(keys.size())];
    beginStep(QStringLiteral("press %1 (focus: %2)").arg(k.name, where));
    key(k.key, k.modifiers);
}

void Storm::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWidget *target = keyTarget())
        QTest::keyClick(target, key, modifiers);
}

// ---- Popups and boxes, from inside their event loops ------------------------------------------------

void Storm::tick()
{
    if (!playing_ || !program_)
        return;
    QWidget *modal = openModal();
    if (!modal)
        return;
    // One step at a time on each popup or box; a nested loop of the same one waits for it.
    if (std::find(acting_.begin(), acting_.end(), modal) != acting_.end())
        return;
    notice(modal);
    check();
    if (!failure_.isEmpty()) {
        windDown(modal);
        return;
    }
    if (clock_.elapsed() < waitUntil_)
        return;
    longWait_ = false;
    act(modal);
    check();
}

QWidget *Storm::openModal() const
{
    QWidget *modal = QApplication::activePopupWidget();
    if (!modal)
        modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : nullptr;
}

void Storm::act(QWidget *modal)
{
    acting_.push_back(modal);
    if (auto *menu = qobject_cast<QMenu *>(modal))
        popupStep(menu);
    else if (auto *box = qobject_cast<QMessageBox *>(modal))
        boxStep(box);
    else
        windDown(modal);
    acting_.pop_back();
}

// The story's own edit menu, the standard one of a read-only text box: Copy and Select All.
bool Storm::isEditMenu(const QWidget *popup) const
{
    return popup && intro_ && popup->parentWidget() &&
           popup->parentWidget() == intro_->textBox("txtIntro").viewport();
}

void Storm::windDown(QWidget *modal)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        box->done(QMessageBox::Ok);
    else
        modal->close();
}

void Storm::popupStep(QMenu *menu)
{
    ++nestedSteps_;
    const QList<Target> targets = popupTargets(menu);
    QList<Target> items, outside;
    for (const Target &t : targets)
        if (!t.item.isEmpty())
            items << t;
        else if (!t.onPopup)
            outside << t;
    QString active = menu->activeAction() ? menu->activeAction()->objectName() : QString();
    // A popup left open too long is dismissed, as a player would in the end.
    const bool force = nestedSteps_ > 40;

    // A button still held from the press that opened the popup is let go: where the pointer is, or
    // after moving it onto an item or elsewhere.
    auto letGo = [&] {
        QAction *under = menu->actionAt(menu->mapFromGlobal(pointer_));
        const Target here{pointer_, QStringLiteral("where the pointer is"),
                          under && under->isVisible() && !under->isSeparator() ? under->objectName()
                                                                               : QString()};
        const Target t = chance(40)                       ? here
                         : chance(60) && !items.isEmpty() ? items[pick(items.size())]
                                                          : targets[pick(targets.size())];
        const Qt::MouseButton b = held_ & Qt::LeftButton    ? Qt::LeftButton
                                  : held_ & Qt::RightButton ? Qt::RightButton
                                                            : Qt::MiddleButton;
        const QString what = QStringLiteral("let go of the %1 button over %2 %3")
                                 .arg(buttonName(b), t.label, describe(t.global));
        beginStep(what);
        mouse(QEvent::MouseButtonRelease, t.global, b, Qt::NoModifier);
        afterPopupStep(menu, b == Qt::LeftButton && !t.item.isEmpty() ? Act::ReleaseOnItem : Act::Other,
                       t.item, active, what);
    };
    // A click with the left button, or with another, on an item or elsewhere.
    auto click = [&](bool left) {
        const Target t = items.isEmpty() ? targets[pick(targets.size())] : items[pick(items.size())];
        const Qt::MouseButton b = left ? Qt::LeftButton : (chance(60) ? Qt::RightButton : Qt::MiddleButton);
        const Qt::KeyboardModifiers m = chance(70) ? Qt::NoModifier : modifiers();
        const QString what = QStringLiteral("%1%2 click on %3 %4")
                                 .arg(modifierNames(m), buttonName(b), t.label, describe(t.global));
        beginStep(what);
        mouse(QEvent::MouseButtonPress, t.global, b, m);
        mouse(QEvent::MouseButtonRelease, t.global, b, m);
        afterPopupStep(menu, b == Qt::LeftButton && !t.item.isEmpty() ? Act::ClickItem : Act::Other, t.item,
                       active, what);
    };
    // Escape, or a press outside the popup.
    auto dismiss = [&] {
        const bool escape = force || chance(60);
        if (escape) {
            const QString what = QStringLiteral("press Escape on the popup");
            beginStep(what);
            key(Qt::Key_Escape);
            afterPopupStep(menu, Act::Dismiss, {}, active, what);
            return;
        }
        const Target t =
            outside.isEmpty() ? screenPoint(menu->frameGeometry()) : outside[pick(outside.size())];
        const Qt::MouseButton b = button();
        const QString outsideWhat = QStringLiteral("%1 click outside the popup on %2 %3")
                                        .arg(buttonName(b), t.label, describe(t.global));
        beginStep(outsideWhat);
        mouse(QEvent::MouseButtonPress, t.global, b, {});
        afterPopupStep(menu, Act::PressOutside, {}, active, outsideWhat);
        if (held_ & b)
            mouse(QEvent::MouseButtonRelease, t.global, b, {});
    };
    // Keys: moving through the items, choosing the highlighted one, typing.
    auto press = [&] {
        static const QList<KeyChoice> keys = {
            {Qt::Key_Down, Qt::NoModifier, "Down"},    {Qt::Key_Up, Qt::NoModifier, "Up"},
            {Qt::Key_Return, Qt::NoModifier, "Enter"}, {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
            {Qt::Key_Space, Qt::NoModifier, "Space"},  {Qt::Key_Tab, Qt::NoModifier, "Tab"},
            {Qt::Key_Home, Qt::NoModifier, "Home"},    {Qt::Key_End, Qt::NoModifier, "End"},
            {Qt::Key_L, Qt::NoModifier, "L"},          {Qt::Key_P, Qt::NoModifier, "P"},
            {Qt::Key_S, Qt::NoModifier, "S"},          {Qt::Key_U, Qt::NoModifier, "U"},
            {Qt::Key_L, Qt::AltModifier, "Alt+L"},     {Qt::Key_P, Qt::AltModifier, "Alt+P"},
            {Qt::Key_B, Qt::AltModifier, "Alt+B"},     {Qt::Key_Q, Qt::AltModifier, "Alt+Q"},
            {Qt::Key_Down, Qt::NoModifier, "Down"},    {Qt::Key_Return, Qt::NoModifier, "Enter"},
        };
        const KeyChoice &k = keys[pick(keys.size())];
        const QString what = QStringLiteral("press %1 on the popup (highlighted: %2)")
                                 .arg(k.name, active.isEmpty() ? QStringLiteral("none") : active);
        beginStep(what);
        key(k.key, k.modifiers);
        const bool accept = k.key == Qt::Key_Return || k.key == Qt::Key_Enter || k.key == Qt::Key_Space;
        afterPopupStep(menu, accept ? Act::Accept : Act::Other, {}, active, what);
    };
    if (held_) {
        letGo();
        return;
    }
    if (force) {
        dismiss();
        return;
    }
    // What a player may do while a popup is open, and how often. A new kind of input is a new row.
    const std::vector<Step> steps = {
        {15 + aim_, [&] { click(true); }},
        {10, [&] { click(false); }},
        {15, [&] { dismiss(); }},
        {30, [&] { chance(35) ? dismiss() : press(); }},
        {5,
         [&] {
             const Target t = items.isEmpty() ? targets[pick(targets.size())] : items[pick(items.size())];
             const QString what =
                 QStringLiteral("move the pointer over %1 %2").arg(t.label, describe(t.global));
             beginStep(what);
             mouse(QEvent::MouseMove, t.global, Qt::NoButton, {});
             afterPopupStep(menu, Act::Other, {}, active, what);
         }},
        {8, [&] { timerStep(); }},
        {3, [&] { waitStep(true); }},
        // The story's edit menu is Qt's own; a screen reader chooses from the scene's verb menus.
        {12, [&] { menuName(menu).isEmpty() ? waitStep(true) : accessibleItemStep(menu); }},
    };
    take(steps);
}

// A verb runs only when its item is chosen: by a left click on it, by letting go of the left button
// over it, or by Enter or Space while it is highlighted.
void Storm::afterPopupStep(QMenu *menu, Act act, const QString &item, const QString &active,
                           const QString &what)
{
    const bool chose = chosenAt_ == tally_.steps;
    const QString chosen = chose ? chosen_ : QString();
    switch (act) {
    case Act::ClickItem:
        // Qt's popups take a click that comes before the pointer has moved off the spot where the
        // popup opened for the end of the opening press: they close without choosing.
        if (isEditMenu(menu))
            break;
        if (chose ? chosen != item
                  : menu->isVisible() ||
                        (pointer_ - popupOpenedAt_).manhattanLength() > QApplication::startDragDistance())
            fail(QStringLiteral("a left click on %1 chose %2")
                     .arg(item, chose ? chosen : QStringLiteral("nothing")));
        break;
    case Act::ReleaseOnItem:
        if (chose && chosen != item)
            fail(QStringLiteral("letting go over %1 chose %2").arg(item, chosen));
        break;
    case Act::Accept:
        if (chose && chosen != active)
            fail(QStringLiteral("%1 chose %2 while %3 was highlighted").arg(what, chosen, active));
        break;
    case Act::Dismiss:
    case Act::PressOutside:
        if (chose)
            fail(QStringLiteral("%1 chose %2").arg(what, chosen));
        if (menu->isVisible())
            fail(QStringLiteral("%1 left the popup open").arg(what));
        break;
    case Act::Other:
        if (chose)
            fail(QStringLiteral("%1 chose %2").arg(what, chosen));
        break;
    }
}

void Storm::boxStep(QMessageBox *box)
{
    ++nestedSteps_;
    QAbstractButton *ok = box->buttons().isEmpty() ? nullptr : box->buttons().front();
    const bool force = nestedSteps_ > 40;
    bool shouldClose = false;
    QString what;
    auto clickOk = [&](Qt::MouseButton b) {
        const QPoint at =
            ok ? ok->mapToGlobal(chance(70) ? ok->rect().center() : QPoint(1, 1)) : box->geometry().center();
        what = QStringLiteral("%1 click on the box's OK button %2").arg(buttonName(b), describe(at));
        beginStep(what);
        mouse(QEvent::MouseButtonPress, at, b, {});
        mouse(QEvent::MouseButtonRelease, at, b, {});
        shouldClose = b == Qt::LeftButton && ok;
    };
    auto clickElsewhere = [&] {
        const QList<Target> targets = boxTargets(box);
        const Target t = targets[pick(targets.size())];
        const Qt::MouseButton b = button();
        what = QStringLiteral("%1 click on %2 %3").arg(buttonName(b), t.label, describe(t.global));
        beginStep(what);
        mouse(QEvent::MouseButtonPress, t.global, b, modifiers());
        mouse(QEvent::MouseButtonRelease, t.global, b, {});
    };
    auto press = [&] {
        static const QList<KeyChoice> keys = {
            {Qt::Key_Return, Qt::NoModifier, "Enter"},  {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
            {Qt::Key_Escape, Qt::NoModifier, "Escape"}, {Qt::Key_Space, Qt::NoModifier, "Space"},
            {Qt::Key_Tab, Qt::NoModifier, "Tab"},       {Qt::Key_Tab, Qt::ShiftModifier, "Shift+Tab"},
            {Qt::Key_B, Qt::AltModifier, "Alt+B"},      {Qt::Key_Q, Qt::AltModifier, "Alt+Q"},
            {Qt::Key_O, Qt::AltModifier, "Alt+O"},      {Qt::Key_X, Qt::NoModifier, "X"},
            {Qt::Key_Left, Qt::NoModifier, "Left"},
        };
        const KeyChoice &k = keys[pick(keys.size())];
        QWidget *focus = keyTarget();
        what = QStringLiteral("press %1 on the box (focus: %2)")
                   .arg(k.name, focus ? QString::fromLatin1(focus->metaObject()->className())
                                      : QStringLiteral("none"));
        // Escape on a button held down (by a press through the accessibility interface) lets it up
        // instead; its click follows when its press animation ends.
        const bool heldDown = ok && focus == ok && ok->isDown();
        beginStep(what);
        key(k.key, k.modifiers);
        shouldClose = k.key == Qt::Key_Return || k.key == Qt::Key_Enter ||
                      (k.key == Qt::Key_Escape && !heldDown) || (k.key == Qt::Key_Space && focus == ok);
    };
    if (force) {
        // A box left open too long is closed with its OK button, as a player would in the end.
        clickOk(Qt::LeftButton);
    } else {
        // What a player may do while a box is open, and how often. A new kind of input is a new row.
        const std::vector<Step> steps = {
            {25, [&] { clickOk(Qt::LeftButton); }},
            {5, [&] { clickOk(chance(50) ? Qt::RightButton : Qt::MiddleButton); }},
            {15, [&] { clickElsewhere(); }},
            {30, [&] { press(); }},
            {8,
             [&] {
                 what = QStringLiteral("close the box through its frame");
                 beginStep(what);
                 box->close();
                 shouldClose = true;
             }},
            {8, [&] { timerStep(); }},
            {3, [&] { waitStep(true); }},
            {10, [&] { accessibleOkStep(box); }},
        };
        take(steps);
    }
    if (shouldClose && box->isVisible())
        fail(QStringLiteral("%1 left the box open").arg(what));
    if (!shouldClose && !what.isEmpty() && !box->isVisible())
        fail(QStringLiteral("%1 closed the box").arg(what));
}

// The pointer at the storm's pointer position is that of the topmost picture there, or the window's.
void Storm::checkPointer(const QString &how)
{
    const QPoint at = scene_->surface().mapFromGlobal(pointer_);
    const Picture *picture = pictureAt(*scene_, at);
    const Qt::CursorShape expected = picture ? picture->pointer : Qt::ArrowCursor;
    if (scene_->surface().cursor().shape() != expected)
        fail(QStringLiteral("the pointer %1 over %2 %3 is shape %4 instead of %5")
                 .arg(how, picture ? picture->name : "the white surface", describe(at))
                 .arg(int(scene_->surface().cursor().shape()))
                 .arg(int(expected)));
}

// ---- Input ------------------------------------------------------------------------------------------

// The window a real pointer event at that point reaches: an open popup has the pointer grabbed; a held
// button keeps it with the window it went down in; else the topmost window of the game under it.
QWindow *Storm::windowAt(QPoint global) const
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    if (held_ && grab_)
        return grab_;
    if (QWidget *modal = QApplication::activeModalWidget();
        modal && modal->isVisible() && modal->frameGeometry().contains(global))
        return modal->windowHandle();
    for (forms::Form *form : {scene_.data(), intro_.data()})
        if (form && form->isVisible() && !form->isMinimized() && form->geometry().contains(global))
            return form->windowHandle();
    return nullptr;
}

void Storm::mouse(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                  int gap)
{
    pointer_ = global;
    if (!held_ && QCursor::pos() != global) {
        // The offscreen platform follows a new pointer position with a move of its own; it is taken
        // now, before the event at that position, or it would come later from where the pointer was.
        // While a button is held it is left out: that move would miss the window holding the pointer.
        QCursor::setPos(global);
        QCoreApplication::processEvents();
    }
    QWindow *target = windowAt(global);
    if (type == QEvent::MouseButtonPress) {
        if (!held_)
            grab_ = target;
        held_ |= button;
    } else if (type == QEvent::MouseButtonRelease) {
        held_ &= ~button;
    }
    stamp_ += gap;
    if (target) {
        const QPointF local = target->mapFromGlobal(QPointF(global));
        qt_handleMouseEvent(target, local, QPointF(global), held_, button, type, modifiers, stamp_);
    }
    if (!held_)
        grab_ = nullptr;
}

// The widget a real keyboard reaches: the open popup, else the open box, else the focus in the
// active window of the game. Keys typed while no window of the game is active go elsewhere.
QWidget *Storm::keyTarget() const
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget *focus = QApplication::focusWidget();
    if (QWidget *modal = QApplication::activeModalWidget())
        return focus && focus->window() == modal ? focus : modal;
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->isVisible() || active->isMinimized() || (active != intro_ && active != scene_))
        return nullptr;
    return focus && focus->window() == active ? focus : active;
}

Qt::MouseButton Storm::button()
{
    switch (weighted({55, 25, 20})) {
    case 0:
        return Qt::LeftButton;
    case 1:
        return Qt::RightButton;
    default:
        return Qt::MiddleButton;
    }
}

Qt::KeyboardModifiers Storm::modifiers()
{
    if (chance(55))
        return Qt::NoModifier;
    Qt::KeyboardModifiers m;
    if (chance(50))
        m |= Qt::ShiftModifier;
    if (chance(40))
        m |= Qt::ControlModifier;
    if (chance(40))
        m |= Qt::AltModifier;
    return m;
}

Storm::Target Storm::sceneTarget()
{
    forms::Surface &surface = scene_->surface();
    const int kind = weighted({aim_, 84 - aim_, 12, 4});
    if (kind == 0) {
        // A player who plays: the middle of a hotspot on show.
        QList<const Picture *> shown;
        for (const Picture &picture : kScenePictures)
            if (picture.menu && scene_->image(picture.name).isVisible())
                shown << &picture;
        const Picture *p = shown[pick(shown.size())];
        return {
            surface.mapToGlobal(p->rect.center()), QString::fromLatin1(p->name) + " middle", {}, false, true};
    }
    if (kind == 1) {
        const Spot &s = sceneSpots()[pick(sceneSpots().size())];
        return {surface.mapToGlobal(s.at), s.label, {}};
    }
    if (kind == 2) {
        const QPoint at(pick(scene_->width()), pick(scene_->height()));
        return {surface.mapToGlobal(at), QStringLiteral("the scene at ") + describe(at), {}};
    }
    return screenPoint();
}

Storm::Target Storm::introTarget()
{
    const int kind = weighted({10, 70, 14, 6});
    if (kind == 0)
        return {intro_->mapToGlobal(kBeginButton.rect.center()),
                QStringLiteral("BEGIN button middle"),
                {},
                false,
                true};
    if (kind == 1) {
        const Spot &s = introSpots()[pick(introSpots().size())];
        return {intro_->mapToGlobal(s.at), s.label, {}};
    }
    if (kind == 2) {
        const QPoint at(pick(intro_->width()), pick(intro_->height()));
        return {intro_->mapToGlobal(at), QStringLiteral("the intro at ") + describe(at), {}};
    }
    return screenPoint();
}

Storm::Target Storm::screenPoint(const QRect &avoid)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (;;) {
        const QPoint at(screen.left() + pick(screen.width()), screen.top() + pick(screen.height()));
        if (!avoid.contains(at))
            return {at, QStringLiteral("the screen"), {}};
    }
}

QList<Storm::Target> Storm::popupTargets(QMenu *menu)
{
    QList<Target> targets;
    for (QAction *action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        const QRect r = menu->actionGeometry(action);
        const QString name = action->objectName().isEmpty() ? action->text() : action->objectName();
        targets << Target{menu->mapToGlobal(r.center()), QStringLiteral("item %1").arg(name), name, true}
                << Target{menu->mapToGlobal(r.topLeft()),
                          QStringLiteral("item %1's top-left corner").arg(name), name, true}
                << Target{menu->mapToGlobal(r.bottomRight()),
                          QStringLiteral("item %1's bottom-right corner").arg(name), name, true};
    }
    targets << Target{menu->mapToGlobal(QPoint(0, 0)), QStringLiteral("the popup's frame"), {}, true};
    const QRect popup = menu->frameGeometry();
    auto outside = [&](const QPoint &global, const QString &label) {
        if (!popup.contains(global))
            targets << Target{global, label, {}};
    };
    if (scene_)
        for (const Picture &picture : kScenePictures)
            if (picture.menu)
                outside(scene_->surface().mapToGlobal(picture.rect.center()),
                        QString::fromLatin1(picture.name) + " middle, beside the popup");
    outside(popup.topLeft() - QPoint(1, 1), QStringLiteral("just outside the popup"));
    outside(popup.bottomRight() + QPoint(1, 1), QStringLiteral("just below the popup"));
    const Target far = screenPoint(popup);
    targets << far;
    return targets;
}

QList<Storm::Target> Storm::boxTargets(QMessageBox *box)
{
    QList<Target> targets;
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        targets << Target{label->mapToGlobal(label->rect().center()), QStringLiteral("the box's text"), {}};
    targets << Target{box->mapToGlobal(QPoint(3, 3)), QStringLiteral("the box's corner"), {}};
    const QRect frame = box->frameGeometry();
    if (scene_)
        for (const Picture &picture : kScenePictures)
            if (picture.menu) {
                const QPoint at = scene_->surface().mapToGlobal(picture.rect.center());
                if (!frame.contains(at))
                    targets << Target{at, QString::fromLatin1(picture.name) + " middle, behind the box", {}};
            }
    targets << screenPoint(frame);
    return targets;
}

// ---- Checks -----------------------------------------------------------------------------------------

bool Storm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow()) {
            if (program_ && program_->hasEnded())
                fail(QStringLiteral("a window was shown after the end: %1")
                         .arg(widget->metaObject()->className()));
            if (qobject_cast<QMenu *>(widget) || qobject_cast<QMessageBox *>(widget))
                widget->setProperty("stormShow", ++shows_);
            else if (program_ && program_->loaded("Form2") == widget && !scene_)
                adoptScene();
            else if (program_ && !isGameForm(widget))
                fail(QStringLiteral("a window that is not the game's was shown: %1 \"%2\"")
                         .arg(widget->metaObject()->className(), widget->windowTitle()));
        }
        break;
    case QEvent::Timer:
        // A button pressed by a key clicks once its press animation ends, a tenth of a second later.
        // That end comes only while the storm lets real time pass on purpose, so that a seed plays
        // the same steps however fast the machine runs them.
        if (!longWait_ && qobject_cast<QAbstractButton *>(watched))
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (scene_ && watched == &scene_->surface() && program_ && !program_->hasEnded())
            surfacePressed(*static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
    return false;
}

// A press reaches the topmost visible picture under the pointer; only a left press on a hotspot
// opens a menu, the hotspot's own.
void Storm::surfacePressed(const QMouseEvent &event)
{
    if (press_ && !press_->consumed)
        fail(QStringLiteral("a left press on %1 opened no menu (expected %2)")
                 .arg(press_->where, press_->menu));
    press_.reset();
    const QPoint at = event.position().toPoint();
    const Picture *picture = pictureAt(*scene_, at);
    if (event.button() == Qt::LeftButton && picture && picture->menu)
        press_ = Press{QString::fromLatin1(picture->menu),
                       QString::fromLatin1(picture->name) + " at " + describe(at)};
}

void Storm::notice(QWidget *modal)
{
    resting_ = false;
    const quint64 serial = modal->property("stormShow").toULongLong();
    if (serial <= noticed_)
        return;
    noticed_ = serial;
    nestedSteps_ = 0;
    if (auto *menu = qobject_cast<QMenu *>(modal))
        noticePopup(menu);
    else if (auto *box = qobject_cast<QMessageBox *>(modal))
        noticeBox(box);
    else
        fail(QStringLiteral("a modal window that is not the game's opened: %1")
                 .arg(modal->metaObject()->className()));
}

// The scene window, from the moment it is shown: presses may reach it within the step of the hand-over.
void Storm::adoptScene()
{
    if (scene_)
        return;
    scene_ = program_->loaded("Form2");
    for (const QString &name : menuNames())
        connect(scene_->menu(name).popup(), &QMenu::triggered, this, &Storm::triggered);
}

bool Storm::isGameForm(const QWidget *widget) const
{
    return widget && (widget == program_->loaded("Form1") || widget == program_->loaded("Form2") ||
                      widget == intro_ || widget == scene_);
}

QString Storm::menuName(const QWidget *popup) const
{
    if (!scene_)
        return {};
    for (const QString &name : menuNames())
        if (scene_->menu(name).popup() == popup)
            return name;
    return {};
}

void Storm::noticePopup(QMenu *menu)
{
    // The verb before has returned by now: popups open only from presses between verbs.
    finishVerb();
    ++tally_.popups;
    if (isEditMenu(menu)) {
        ++tally_.editMenus;
        for (QAction *action : menu->actions())
            for (const char *changer : {"edit-undo", "edit-redo", "edit-cut", "edit-paste", "edit-delete"})
                if (action->objectName() == QLatin1String(changer) && action->isVisible() &&
                    action->isEnabled())
                    fail(QStringLiteral("the story's edit menu offers %1").arg(action->text()));
        return;
    }
    const QString name = menuName(menu);
    if (name.isEmpty()) {
        fail(QStringLiteral("a popup that is none of the scene's menus opened"));
        return;
    }
    tally_.menusOpened.insert(name);
    if (!press_ || press_->consumed)
        fail(QStringLiteral("the %1 menu opened with no left press on a hotspot").arg(name));
    else if (press_->menu != name)
        fail(QStringLiteral("a left press on %1 opened %2 instead of %3")
                 .arg(press_->where, name, press_->menu));
    if (press_)
        press_->consumed = true;
    // Every item enabled, none checkable, none bold; and the window has no menu bar.
    for (QAction *action : menu->actions())
        if (action->isVisible() &&
            (!action->isEnabled() || action->isCheckable() || !action->shortcut().isEmpty()))
            fail(QStringLiteral("the %1 menu's item %2 is disabled, checkable or has a shortcut")
                     .arg(name, action->text()));
    if (menu->defaultAction())
        fail(QStringLiteral("the %1 menu draws an item bold").arg(name));
    if (!scene_->findChildren<QMenuBar *>().isEmpty())
        fail(QStringLiteral("the scene window has a menu bar"));
    const State state = sceneState();
    const QString listed = visibleItems(*menu);
    const QString expected = listing(name, state).join(QStringLiteral(", "));
    if (expected.isEmpty())
        fail(QStringLiteral("the %1 menu opened in %2, where nothing can open it")
                 .arg(name, model::name(state)));
    else if (listed != expected)
        fail(QStringLiteral("the %1 menu lists \"%2\" in %3 instead of \"%4\"")
                 .arg(name, listed, model::name(state), expected));
    // Its left edge stands at the pointer (after an accessible Press, at the thing's middle), unless
    // the screen has no room for it there; a click that comes before the pointer has moved off that
    // spot is taken for the end of the opening press.
    popupOpenedAt_ = press_ && press_->opensAt ? *press_->opensAt : QCursor::pos();
    const QPoint pointer = popupOpenedAt_;
    const QRect screen = menu->screen()->geometry();
    if (pointer.x() + menu->width() <= screen.right() && menu->geometry().left() != pointer.x())
        fail(QStringLiteral("the %1 menu opened at x %2, not at the pointer's %3")
                 .arg(name)
                 .arg(menu->geometry().left())
                 .arg(pointer.x()));
}

void Storm::noticeBox(QMessageBox *box)
{
    ++tally_.boxes;
    const BoxText shown{box->windowTitle(), box->text()};
    const QList<QAbstractButton *> buttons = box->buttons();
    if (buttons.size() != 1 || box->standardButton(buttons.front()) != QMessageBox::Ok)
        fail(QStringLiteral("the box \"%1\" does not have one OK button alone").arg(shown.text));
    if (box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull())
        fail(QStringLiteral("the box \"%1\" shows an icon").arg(shown.text));
    if (!box->isModal())
        fail(QStringLiteral("the box \"%1\" is not modal").arg(shown.text));
    if (!isGameBox(shown))
        fail(QStringLiteral("a box that is not the game's: \"%1\" titled \"%2\"")
                 .arg(shown.text, shown.title));
    if (!verb_) {
        fail(QStringLiteral("the box \"%1\" opened while no verb was running").arg(shown.text));
        return;
    }
    if (verb_->shown >= verb_->run.boxes.size()) {
        fail(QStringLiteral("%1 showed the extra box \"%2\"").arg(verb_->item, shown.text));
        return;
    }
    const BoxText expected = verb_->run.boxes[verb_->shown];
    const State during = verb_->run.during[verb_->shown];
    ++verb_->shown;
    if (!(shown == expected))
        fail(QStringLiteral("%1 showed \"%2\" titled \"%3\" where \"%4\" titled \"%5\" was due")
                 .arg(verb_->item, shown.text, shown.title, expected.text, expected.title));
    else if (sceneState() != during)
        fail(QStringLiteral("while \"%1\" is open the scene is in %2 instead of %3")
                 .arg(shown.text, model::name(sceneState()), model::name(during)));
}

void Storm::triggered(QAction *action)
{
    const QString item = action->objectName();
    if (program_->hasEnded()) {
        fail(QStringLiteral("%1 was chosen after the end").arg(item));
        return;
    }
    chosen_ = item;
    chosenAt_ = tally_.steps;
    if (verb_)
        fail(QStringLiteral("%1 was chosen while %2 was still running").arg(item, verb_->item));
    const State state = sceneState();
    const VerbRun run = verbRun(item, state);
    if (!run.after)
        fail(QStringLiteral("%1 was chosen in %2, where it is not on offer").arg(item, model::name(state)));
    ++tally_.verbs;
    tally_.verbsChosen.insert(item);
    verb_ = Verb{item, state, run};
}

// A verb has returned: every box it owes was shown and the puzzle is where the verb leaves it.
void Storm::finishVerb()
{
    if (!verb_ || !failure_.isEmpty())
        return;
    const Verb verb = *verb_;
    verb_.reset();
    const State now = program_->hasEnded() ? State::Ended : sceneState();
    if (verb.shown != verb.run.boxes.size())
        fail(QStringLiteral("%1 stopped after %2 of its %3 boxes")
                 .arg(verb.item)
                 .arg(verb.shown)
                 .arg(verb.run.boxes.size()));
    else if (now != verb.run.after)
        fail(QStringLiteral("%1 chosen in %2 left the game in %3 instead of %4")
                 .arg(verb.item, model::name(verb.before), model::name(now),
                      verb.run.after ? model::name(*verb.run.after) : QStringLiteral("none")));
    settled_ = verb.run.after.value_or(State::Invalid);
    if (now == State::Ended)
        ++tally_.wins;
}

State Storm::sceneState() const
{
    return scene_ ? flagsOf(*scene_).state() : State::Invalid;
}

void Storm::check()
{
    if (!failure_.isEmpty() || !program_)
        return;
    if (!program_->hasEnded() && !handedOver_ && program_->loaded("Form2")) {
        handedOver_ = true;
        ++tally_.handOvers;
        adoptScene();
        // The scene is new, so its fire's first turn cannot have begun before the last check.
        turnStartedBy_ = lastCheck_;
        frame_ = Fire::First;
        if (begun_ != 1)
            fail(QStringLiteral("the scene window came after %1 runs of the hand-over").arg(begun_));
    }
    checkWindows();
    if (program_->hasEnded()) {
        checkEnded();
        lastCheck_ = clock_.elapsed();
        return;
    }
    if (begun_ > 1)
        fail(QStringLiteral(
                 "the hand-over ran %1 times: the intro window is hidden and disabled after the first")
                 .arg(begun_));
    if (!handedOver_)
        checkIntro();
    else
        checkScene();
    lastCheck_ = clock_.elapsed();
}

// Only the game's own windows are ever shown: the one window of its stage, the scene's popups, its boxes.
void Storm::checkWindows()
{
    int menus = 0, boxes = 0;
    const bool ended = program_->hasEnded();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (ended) {
            fail(QStringLiteral("a window is still shown after the end: %1 \"%2\"")
                     .arg(widget->metaObject()->className(), widget->windowTitle()));
            return;
        }
        if (widget == scene_ && handedOver_)
            continue;
        if (widget == intro_ && !handedOver_)
            continue;
        if (widget == intro_) {
            fail(QStringLiteral("the intro window is shown again after the hand-over"));
            return;
        }
        if (qobject_cast<QMenu *>(widget) &&
            (!menuName(widget).isEmpty() || (isEditMenu(widget) && !handedOver_))) {
            ++menus;
            continue;
        }
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            if (box->parentWidget() != scene_ && box->parentWidget() != intro_)
                fail(QStringLiteral("a box belongs to no window of the game"));
            ++boxes;
            continue;
        }
        fail(QStringLiteral("a window that is not the game's is shown: %1 \"%2\"")
                 .arg(widget->metaObject()->className(), widget->windowTitle()));
        return;
    }
    if (menus > 1 || boxes > 1 || (menus && boxes))
        fail(QStringLiteral("%1 popups and %2 boxes are open at once").arg(menus).arg(boxes));
}

void Storm::checkIntro()
{
    if (!intro_ || program_->loaded("Form1") != intro_) {
        fail(QStringLiteral("the intro window is gone before the hand-over"));
        return;
    }
    if (!intro_->isVisible() || !intro_->isEnabled())
        fail(QStringLiteral("the intro window is hidden or disabled before the hand-over"));
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == intro_ &&
                                                      focus != &intro_->commandButton("cmdIntro") &&
                                                      focus != &intro_->textBox("txtIntro"))
        fail(QStringLiteral("the focus is on a %1 of the intro").arg(focus->metaObject()->className()));
    if (intro_->textBox("txtIntro").toPlainText() != kStory)
        fail(QStringLiteral("the story changed: \"%1\"").arg(intro_->textBox("txtIntro").toPlainText()));
    const forms::Line &line = intro_->line(kSeparator.name);
    if (intro_->textBox("txtIntro").geometry() != kStoryBox ||
        intro_->commandButton("cmdIntro").geometry() != kBeginButton.rect ||
        intro_->image("Image2").bounds() != kTitlePicture ||
        QLine(line.from(), line.to()) != kSeparator.ends || intro_->surface().geometry() != intro_->rect())
        fail(QStringLiteral("an element of the intro window moved"));
}

void Storm::checkScene()
{
    if (!scene_ || program_->loaded("Form2") != scene_) {
        fail(QStringLiteral("the scene window is gone, yet the program has not ended"));
        return;
    }
    if (!intro_ || program_->loaded("Form1") != intro_)
        fail(QStringLiteral("the intro window was unloaded after the hand-over"));
    else if (intro_->isVisible() || intro_->isEnabled())
        fail(QStringLiteral("the intro window is shown or enabled after the hand-over"));
    if (!scene_->isVisible() || !scene_->isEnabled())
        fail(QStringLiteral("the scene window is hidden or disabled"));
    // Only the two buttons take the keyboard focus.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == scene_ &&
                                                      focus != &scene_->commandButton("Command1") &&
                                                      focus != &scene_->commandButton("Command2"))
        fail(QStringLiteral("the focus is on a %1 of the scene").arg(focus->metaObject()->className()));

    const Flags flags = flagsOf(*scene_);
    const State state = flags.state();
    tally_.statesSeen.insert(state);
    if (const Reached reached = state == State::Carrying ? Reached::Carried
                                : state == State::Doused ? Reached::Doused
                                                         : Reached::Nothing;
        reached > reached_) {
        reached_ = reached;
        ++(reached == Reached::Carried ? tally_.carried : tally_.doused);
    }
    if (!flags.burning() && !flags.fireOut())
        fail(QStringLiteral("the fire shows %1 frame(s) with timefire1 %2 and timefire2 %3")
                 .arg(int(flags.fire1) + int(flags.fire2))
                 .arg(flags.timer1 ? "enabled" : "disabled", flags.timer2 ? "enabled" : "disabled"));
    if (flags.quib && state != State::Won)
        fail(QStringLiteral("the creature is visible before the win"));
    if (state == State::Invalid)
        fail(QStringLiteral("the scene's flags form no puzzle state"));
    else if (state == State::Between && !(verb_ && verb_->item == "s1waterp" && verb_->shown == 2))
        fail(QStringLiteral("the bucket is in the slot while \"Use water\" is not offered, outside its box"));
    if (!verb_ && state != settled_)
        fail(QStringLiteral("the game moved from %1 to %2 with no verb chosen")
                 .arg(model::name(settled_), model::name(state)));
    if (verb_ && state != verb_->before && state != verb_->run.after && !verb_->run.during.contains(state))
        fail(QStringLiteral("%1 chosen in %2 brought the game to %3")
                 .arg(verb_->item, model::name(verb_->before), model::name(state)));

    // A frame that changed without a turn we asked for: the real clock's, which comes no sooner
    // than a full interval after the frame's turn began.
    const Fire frame = flags.fire1 ? Fire::First : flags.fire2 ? Fire::Second : Fire::Out;
    if (frame != frame_ && frame != Fire::Out && frame_ != Fire::Out) {
        const qint64 since = clock_.elapsed() - turnStartedBy_;
        if (since < 2400)
            fail(QStringLiteral(
                     "the fire changed frame with no turn of its clock due (%1 ms after its last turn)")
                     .arg(since));
        ++tally_.clockTurns;
        turnStartedBy_ = lastCheck_;
    }
    frame_ = frame;

    // No control ever moves.
    for (const Picture &picture : kScenePictures)
        if (scene_->image(picture.name).bounds() != picture.rect)
            fail(QStringLiteral("the picture %1 moved").arg(picture.name));
    for (const Button &button : kSceneButtons)
        if (scene_->commandButton(button.name).geometry() != button.rect)
            fail(QStringLiteral("the button %1 of the scene moved").arg(button.name));
    for (const Segment &side : kInventoryFrame) {
        const forms::Line &line = scene_->line(side.name);
        if (QLine(line.from(), line.to()) != side.ends)
            fail(QStringLiteral("the frame line %1 moved").arg(side.name));
    }
    if (scene_->surface().geometry() != scene_->rect())
        fail(QStringLiteral("the scene's surface does not fill the window"));
    checkAccessible();
}

// What a screen reader finds: the named pictures shown, one thing for both frames of the fire, in
// reading order, each where its picture is; Press offered on exactly the things a mouse player's
// press at their middle would open a menu on, and on nothing while a popup or a box is open.
void Storm::checkAccessible()
{
    QAccessibleInterface *surface = QAccessible::queryAccessibleInterface(&scene_->surface());
    const Flags flags = flagsOf(*scene_);
    QList<const Picture *> shown;
    for (const Picture &p : kScenePictures)
        if (flags.shows(QString::fromLatin1(p.name)) &&
            std::none_of(shown.begin(), shown.end(),
                         [&](const Picture *s) { return s->accessibleName == p.accessibleName; }))
            shown << &p;
    std::stable_sort(shown.begin(), shown.end(), [](const Picture *l, const Picture *r) {
        return l->rect.top() != r->rect.top() ? l->rect.top() < r->rect.top()
                                              : l->rect.left() < r->rect.left();
    });
    QStringList expected, listed;
    for (const Picture *p : shown)
        expected << p->accessibleName;
    for (int i = 0; i < surface->childCount(); ++i)
        listed << surface->child(i)->text(QAccessible::Name);
    if (listed != expected) {
        fail(QStringLiteral("a screen reader lists \"%1\" in %2 instead of \"%3\"")
                 .arg(listed.join(", "), model::name(flags.state()), expected.join(", ")));
        return;
    }
    const bool blocked = openModal() || scene_->isMinimized();
    for (int i = 0; i < surface->childCount() && failure_.isEmpty(); ++i) {
        QAccessibleInterface *thing = surface->child(i);
        if (!thingsSeen_.contains(QAccessible::uniqueId(thing)))
            thingsSeen_ << QAccessible::uniqueId(thing);
        const Picture &p = *shown[i];
        if (thing->rect() != QRect(scene_->surface().mapToGlobal(p.rect.topLeft()), p.rect.size()))
            fail(QStringLiteral("a screen reader finds %1 at %2, not at its picture's place")
                     .arg(expected[i], describe(thing->rect().topLeft())));
        const Picture *hit = pictureAt(*scene_, p.rect.center());
        const bool pressable = !blocked && hit == &p && p.menu;
        QAccessibleActionInterface *actions = thing->actionInterface();
        const QStringList offered = actions ? actions->actionNames() : QStringList();
        if (offered != (pressable ? QStringList{QAccessibleActionInterface::pressAction()} : QStringList()))
            fail(QStringLiteral("%1 offers \"%2\" to a screen reader%3")
                     .arg(expected[i], offered.join(", "),
                          blocked ? " while a popup or box is open or the window minimised" : ""));
        const QPoint middle = scene_->surface().mapToGlobal(p.rect.center());
        QAccessibleInterface *at = surface->childAt(middle.x(), middle.y());
        if (!at || at->text(QAccessible::Name) != expected[i])
            fail(QStringLiteral("a screen reader's look at the middle of %1 finds %2")
                     .arg(expected[i], at ? at->text(QAccessible::Name) : QStringLiteral("nothing")));
    }
}

void Storm::checkEnded()
{
    const bool won = verb_ ? (verb_->item == "pickupy" && verb_->shown == 2) : settled_ == State::Ended;
    if (!won && !closing_)
        fail(QStringLiteral("the program ended with neither the win nor a window closed"));
    if (won && scene_ && flagsOf(*scene_).state() != State::Won)
        fail(QStringLiteral("the game ended by the win with the scene in %1")
                 .arg(model::name(flagsOf(*scene_).state())));
    if (scene_ && (scene_->timer("timefire1").isEnabled() || scene_->timer("timefire2").isEnabled()))
        fail(QStringLiteral("a fire timer is still enabled after the end"));
}

} // namespace storm
