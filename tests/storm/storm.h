// A seeded storm of player input over the game's real windows. Each step is drawn from what a player
// could do at that moment: with no popup or box open, presses, drags, keys, timer turns and window
// changes on the window shown; while a popup or a box is open, input to it alone, from a polling timer
// that runs inside its own event loop. A screen reader's user plays among them, through the Qt
// accessibility interfaces: a thing's Press, a popup item chosen, a box's OK. After every step the storm
// checks what must hold whatever the player does, and stops at the first failure with the seed, the step and
// what it was.
#pragma once

#include "watchdog.h"

#include <forms/program.h>
#include <support/sceneflags.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QAction;
class QMenu;
class QMessageBox;
class QMouseEvent;
class QWindow;

namespace storm {

// What one storm exercised, for the report and for the checks that it really played.
struct Tally
{
    int steps = 0, runs = 0, wins = 0, introCloses = 0, sceneCloses = 0, budgetCloses = 0;
    int carried = 0, doused = 0, restingChecks = 0;
    int popups = 0, editMenus = 0, boxes = 0, verbs = 0, drags = 0, turns = 0, clockTurns = 0, handOvers = 0;
    // Through the accessibility interface: Press on a thing, a popup item chosen, a box's OK.
    int accessiblePresses = 0, accessibleItems = 0, accessibleOks = 0;
    QSet<QString> menusOpened, verbsChosen;
    std::set<model::State> statesSeen;
};

class Storm : public QObject
{
    Q_OBJECT
public:
    // `budget` counts steps over all runs; a run lasts at most `runSteps` steps before it is closed.
    // With `clockWait`, one step lets enough real time pass for the fire's own clock to turn.
    Storm(quint32 seed, int budget, bool clockWait, int runSteps = 300);
    ~Storm() override;

    // Plays runs until the budget is spent; false once a check failed (see failure()).
    bool play();
    const QString &failure() const { return failure_; }
    const Tally &tally() const { return tally_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Target
    {
        QPoint global;
        QString label;
        QString item; // the popup item under the point, if any
        bool onPopup = false;
        bool aimed = false; // the middle of something the player means to use
    };
    enum class Act { Other, ClickItem, ReleaseOnItem, Accept, Dismiss, PressOutside };
    // One kind of step a player may take in a popup or a box: how often, against the others, and
    // what it does.
    struct Step
    {
        int weight;
        std::function<void()> take;
    };
    // One kind of step a player may take at the top, between popups and boxes.
    struct TopStep
    {
        int weight; // in thousandths of all the steps on offer
        bool keepsPointer;
        std::function<void()> take;
    };

    // Runs and their ends.
    void startRun();
    void finishRun();
    void probeAfterEnd();
    void flush();

    // Steps.
    void beginStep(const QString &what);
    void topStep();
    void tick();
    void popupStep(QMenu *menu);
    void boxStep(QMessageBox *box);
    void windDown(QWidget *modal);
    QWidget *openModal() const;
    void act(QWidget *modal);
    bool isEditMenu(const QWidget *popup) const;
    void timerStep();
    void waitStep(bool nested);
    void keyStep();
    void moveStep();
    void turnStep();
    void resizeStep(forms::Form &window);
    void closeStep(forms::Form &window);
    void clickStep(forms::Form &window);
    void dragStep();
    void doubleClickStep(forms::Form &window);
    void accessiblePressStep();
    void accessibleItemStep(QMenu *menu);
    void accessibleOkStep(QMessageBox *box);

    // Input, delivered the way the windowing system would.
    void mouse(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
               int gap = 1000);
    QWindow *windowAt(QPoint global) const;
    QWidget *keyTarget() const;
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Where to point.
    Target sceneTarget();
    Target introTarget();
    Target screenPoint(const QRect &avoid = {});
    QList<Target> popupTargets(QMenu *menu);
    QList<Target> boxTargets(QMessageBox *box);
    Qt::MouseButton button();
    Qt::KeyboardModifiers modifiers();

    // Checks.
    void check();
    void checkWindows();
    void checkIntro();
    void checkScene();
    void checkAccessible();
    void checkEnded();
    void checkPointer(const QString &how);
    void notice(QWidget *modal);
    void noticePopup(QMenu *menu);
    void noticeBox(QMessageBox *box);
    void surfacePressed(const QMouseEvent &event);
    void triggered(QAction *action);
    void finishVerb();
    void afterPopupStep(QMenu *menu, Act act, const QString &item, const QString &active,
                        const QString &what);
    model::State sceneState() const;
    QString menuName(const QWidget *popup) const;
    void adoptScene();
    bool isGameForm(const QWidget *widget) const;
    void fail(const QString &what);

    int pick(int n) { return int(rng_.bounded(quint32(n))); }
    bool chance(int percent) { return pick(100) < percent; }
    int weighted(const std::vector<int> &weights);
    void take(const std::vector<Step> &steps);

    const quint32 seed_;
    const int budget_;
    const int runSteps_;
    bool clockWait_;
    const bool log_;
    QRandomGenerator rng_;
    Watchdog watchdog_;
    QElapsedTimer clock_;
    QTimer poll_;
    Tally tally_;
    QString failure_;
    QString step_;
    std::deque<QString> recent_;

    std::unique_ptr<forms::Program> program_;
    QPointer<forms::Form> intro_, scene_;
    int runStep_ = 0;
    int begun_ = 0; // runs of the hand-over in this run
    // How far this run has come in the puzzle.
    enum class Reached { Nothing, Carried, Doused };
    Reached reached_ = Reached::Nothing;
    int aim_ = 14; // how often, in percent, the player presses the middle of a hotspot on show
    bool handedOver_ = false;
    bool closing_ = false;
    bool playing_ = false;

    // The verb running, from the choice of its item until its handler has returned.
    struct Verb
    {
        QString item;
        model::State before;
        model::VerbRun run;
        int shown = 0;
    };
    std::optional<Verb> verb_;
    model::State settled_ = model::State::Burning;

    // The menu the last press on the scene should open.
    struct Press
    {
        QString menu;
        QString where;
        bool consumed = false;
        std::optional<QPoint> opensAt{}; // where the popup's left edge stands, if not at the pointer
    };
    std::optional<Press> press_;
    // Every thing of the scene a screen reader was shown this run, to press again once it is hidden.
    QList<QAccessible::Id> thingsSeen_;

    quint64 shows_ = 0;   // popups and boxes shown so far
    quint64 noticed_ = 0; // the last of them the storm has looked at
    std::vector<QWidget *> acting_;
    qint64 waitUntil_ = 0;
    bool longWait_ = false; // real time passes on purpose: buttons may end their press animations
    int nestedSteps_ = 0;
    QPoint popupOpenedAt_;
    QString chosen_;
    int chosenAt_ = -1;

    // The fire as last seen: the frame shown, or out; and a time no later than the start of the
    // shown frame's turn, to tell a turn of the real clock from a frame that changed by itself.
    enum class Fire { Out, First, Second };
    Fire frame_ = Fire::First;
    qint64 turnStartedBy_ = 0;
    qint64 lastCheck_ = 0;

    Qt::MouseButtons held_;
    QPointer<QWindow> grab_;
    QPoint pointer_;
    bool resting_ = false; // the pointer was last moved onto the scene's surface, and left there
    int stamp_ = 0;
};

} // namespace storm
