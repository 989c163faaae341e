// The one widget that draws a window's images and lines in stacking order, routes mouse presses to
// the topmost visible image under the pointer, shows the pointer there and drags outlines. Buttons and
// text boxes are real widgets above it.
#pragma once

#include <forms/dispatcher.h>
#include <forms/image.h>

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

// While an assistive technology is active the surface takes the focus, and its things are on the
// keyboard path (accessibility.h); the focused one is framed.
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
    // Whether the press being handled came from the keyboard path or a screen reader.
    bool pressIsAssistive() const { return pressFrom_ == PressFrom::Assistive; }
    // Takes the focus while an assistive technology is active and something on it takes a press;
    // asked again when either may have changed (once the handlers are bound).
    void updateFocusPolicy();
    // The focus leaves the surface for the next (or previous) widget of the window.
    void passFocusOn(bool forward) { QWidget::focusNextPrevChild(forward); }

signals:
    // A graphic changed what it shows; the surface has asked to repaint it.
    void changed(const forms::Graphic &graphic);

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
    void updatePointer(QPoint pos);
    void moveDrag(QPoint pos);
    void endDrag();
    void endDragWithoutButton();

    Dispatcher &events_;
    QColor backColor_;
    Qt::CursorShape windowPointer_;
    Graphics graphics_;
    std::optional<QPoint> pressedAt_;    // on the screen, while a press is handled
    std::optional<PressFrom> pressFrom_; // while a press is handled
    bool dragging_ = false;
    QRect dragRect_;
    QPoint dragGrip_; // pointer position within the dragged rectangle
};

} // namespace forms
