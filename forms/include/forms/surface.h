// The one widget that draws a window's images and lines in stacking order, routes mouse presses to
// the topmost visible image under the pointer, shows the pointer there and drags outlines. Buttons and
// text boxes are real widgets above it.
#pragma once

#include <forms/dispatcher.h>
#include <forms/image.h>
#include <forms/keyboardpath.h>

#include <QAccessible>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace forms {

// A window's images and lines, front-most first: the order is the stacking order.
using Graphics = std::vector<std::unique_ptr<Graphic>>;

// The topmost visible image whose rectangle holds the point, transparent pixels included; lines and
// hidden images are passed through.
Image *imageAt(const Graphics &graphics, QPoint pos);

// Where a press comes from: the mouse, or the keyboard path and a screen reader's Press action.
enum class PressFrom { Pointer, Assistive };

// While an assistive technology is active the surface takes the focus after the window's buttons
// and text boxes, and its things are on the keyboard path (keyboardpath.h): Tab and Shift+Tab step
// through them and on to the widgets, Enter or Space presses the focused thing as a press at its
// middle does, and the focused thing is framed. Without one the surface takes no focus.
class Surface : public QWidget, public GraphicListener, private QAccessible::ActivationObserver
{
    Q_OBJECT
public:
    // Presses on images are raised through the dispatcher.
    Surface(QWidget *parent, Dispatcher &events, const FormDef &def);
    ~Surface() override;

    // Takes ownership; graphics are added front-most first.
    void add(std::unique_ptr<Graphic> graphic);
    Graphic *find(const QString &name) const;
    const Graphics &graphics() const { return graphics_; }
    Image *imageAt(QPoint pos) const { return forms::imageAt(graphics_, pos); }
    // The pointer shape shown at a point of the surface.
    Qt::CursorShape pointerAt(QPoint pos) const;
    // Where the pointer is on the screen while a press is being handled; otherwise asks the system.
    QPoint pointerOnScreen() const;
    // The outline being dragged, or an empty rectangle.
    QRect dragOutline() const { return dragging_ ? dragRect_ : QRect(); }

    void graphicChanged(const Graphic &graphic) override;
    // Whether a press would be taken now, by the program's rule for every kind of input.
    bool inputBlocked() const { return events_.inputBlocked(*this); }
    // A press at a point of the surface (and of the screen), as the mouse makes one.
    void press(QPoint pos, QPoint global, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
               PressFrom from = PressFrom::Pointer);
    // Whether a left press at the middle of the named thing would reach its handler now, as a mouse
    // player's would: not while input is blocked or an outline is dragged, nor where another image
    // lies over it.
    bool canPress(const QString &thing) const;
    // Queues that press, made only if it still can be once the event loop comes to it.
    void pressThing(const QString &thing);
    // Whether the press being handled came from the keyboard path or a screen reader.
    bool pressIsAssistive() const { return pressFrom_ == PressFrom::Assistive; }
    // Takes the focus while an assistive technology is active and something on it takes a press;
    // asked again when either may have changed (once the handlers are bound).
    void updateFocusPolicy();
    // Whether the things are on the keyboard path now: an assistive technology is active.
    bool keyboardPathActive() const;
    const KeyboardPath &keyboardPath() const { return path_; }
    // After a change of the things: the focus follows them (KeyboardPath::settle), and goes on to the
    // next widget when no thing is left.
    void settleFocus();

signals:
    // A graphic changed what it shows; the surface has asked to repaint it.
    void changed(const forms::Graphic &graphic);
    // The thing that has the focus while the surface has the keyboard: after a Tab, after a change
    // moved the focus, and once when the surface takes the keyboard (after Qt has told of the
    // surface's own focus). Told once however many of these come together.
    void thingFocused(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void accessibilityActiveChanged(bool active) override;
    // The focus moved along the path (or may have): the old and new frames are redrawn, and the
    // thing that has it is told, once, from the event loop.
    void focusMoved(const QRect &before);
    void tellFocus();
    void updatePointer(QPoint pos);
    void moveDrag(QPoint pos);
    void endDrag();
    void endDragWithoutButton();

    Dispatcher &events_;
    QColor backColor_;
    Qt::CursorShape windowPointer_;
    Graphics graphics_;
    KeyboardPath path_;
    bool focusTellQueued_ = false;
    QString focusTold_;                  // the thing last told focused since the surface took the keyboard
    std::optional<QPoint> pressedAt_;    // on the screen, while a press is handled
    std::optional<PressFrom> pressFrom_; // while a press is handled
    bool dragging_ = false;
    QRect dragRect_;
    QPoint dragGrip_; // pointer position within the dragged rectangle
};

} // namespace forms
