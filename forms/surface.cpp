#include <forms/surface.h>

#include "screenreaders.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace forms {

namespace {

Qt::CursorShape shapeOf(int pointer, Qt::CursorShape inherited)
{
    switch (pointer) {
    case CrossPointer:
        return Qt::CrossCursor;
    case CustomPointer:
        return Qt::ArrowCursor; // no definition gives a pointer picture
    default:
        return inherited;
    }
}

std::int16_t buttonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return LeftButton;
    case Qt::RightButton:
        return RightButton;
    case Qt::MiddleButton:
        return MiddleButton;
    default:
        return 0;
    }
}

std::int16_t shiftOf(Qt::KeyboardModifiers modifiers)
{
    std::int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= CtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= AltMask;
    return shift;
}

} // namespace

Image *imageAt(const Graphics &graphics, QPoint pos)
{
    for (const auto &graphic : graphics)
        if (graphic->kind() == Kind::Image && graphic->isVisible() && graphic->bounds().contains(pos))
            return static_cast<Image *>(graphic.get());
    return nullptr;
}

Surface::Surface(QWidget *parent, Dispatcher &events, const FormDef &def)
    : QWidget(parent), events_(events), backColor_(def.backColor),
      windowPointer_(shapeOf(def.mousePointer, Qt::ArrowCursor))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(windowPointer_);
    QAccessible::installActivationObserver(this);
    if (ScreenReaders *readers = ScreenReaders::instance())
        connect(readers, &ScreenReaders::listeningChanged, this, &Surface::updateFocusPolicy);
    if (parent)
        window()->installEventFilter(this);
}

Surface::~Surface()
{
    QAccessible::removeActivationObserver(this);
}

bool Surface::keyboardPathActive() const
{
    return ScreenReaders::listening();
}

void Surface::updateFocusPolicy()
{
    // A surface with nothing to act on stays off the path, as it would only pass the focus on.
    const auto &things = path_.things();
    const bool actable =
        std::any_of(things.begin(), things.end(), [](const Thing &thing) { return thing.actsOnPointer(); });
    const bool onPath = keyboardPathActive() && actable;
    setFocusPolicy(onPath ? Qt::TabFocus : Qt::NoFocus);
    if (!onPath && hasFocus())
        QWidget::focusNextPrevChild(true);
    update();
}

void Surface::settleFocus()
{
    if (!keyboardPathActive())
        return;
    const QRect before = path_.focusedPlace();
    const bool moved = path_.settle();
    if (moved || before != path_.focusedPlace())
        focusMoved(before);
    if (!path_.focused() && hasFocus())
        QWidget::focusNextPrevChild(true);
}

void Surface::focusMoved(const QRect &before)
{
    if (!before.isNull())
        update(before);
    if (!path_.focusedPlace().isNull())
        update(path_.focusedPlace());
    if (!hasFocus() || focusTellQueued_)
        return;
    focusTellQueued_ = true;
    QTimer::singleShot(0, this, [this] { tellFocus(); });
}

void Surface::tellFocus()
{
    focusTellQueued_ = false;
    const Thing *thing = path_.focused();
    if (!thing || !hasFocus() || thing->name() == focusTold_)
        return;
    focusTold_ = thing->name();
    emit thingFocused(focusTold_);
}

void Surface::accessibilityActiveChanged(bool)
{
    updateFocusPolicy();
}

void Surface::add(std::unique_ptr<Graphic> graphic)
{
    graphic->setListener(this);
    path_.add(*graphic);
    graphics_.push_back(std::move(graphic));
}

Graphic *Surface::find(const QString &name) const
{
    for (const auto &graphic : graphics_)
        if (graphic->name() == name)
            return graphic.get();
    return nullptr;
}

Qt::CursorShape Surface::pointerAt(QPoint pos) const
{
    const Image *image = imageAt(pos);
    return image ? shapeOf(image->mousePointer(), windowPointer_) : windowPointer_;
}

QPoint Surface::pointerOnScreen() const
{
    return pressedAt_ ? *pressedAt_ : QCursor::pos();
}

void Surface::graphicChanged(const Graphic &graphic)
{
    update(graphic.bounds());
    emit changed(graphic);
    // Asking where the pointer is costs a round trip to the display, so only when it may be over the
    // surface: under the mouse, or anywhere while a popup holds it (the surface must show the right
    // pointer when the popup goes).
    if (!underMouse() && !QApplication::activePopupWidget())
        return;
    const QPoint pointer = mapFromGlobal(pointerOnScreen());
    if (rect().contains(pointer))
        updatePointer(pointer);
}

void Surface::enterEvent(QEnterEvent *event)
{
    updatePointer(event->position().toPoint());
}

void Surface::paintEvent(QPaintEvent *event)
{
    // The part to paint is seldom one rectangle (two frames of the fire, the surface around the
    // buttons). Clipped to a region of several, Qt's raster engine fills span by span and hands
    // large fills to worker threads of its own, waiting for them: where no thread can be started
    // (a memory or thread limit) it would wait forever. Clipped to one rectangle at a time it copies
    // and scales pictures, and fills, on this thread alone.
    QPainter painter(this);
    for (const QRect &dirty : event->region()) {
        painter.setClipRect(dirty);
        painter.fillRect(dirty, backColor_);
        for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it)
            if ((*it)->isVisible() && (*it)->bounds().intersects(dirty))
                (*it)->paint(painter);
        if (dragging_) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(dragRect_.adjusted(0, 0, -1, -1));
        }
    }
    // The focused thing of the keyboard path, framed two pixels wide inside its place.
    const QRect focused = hasFocus() && keyboardPathActive() ? path_.focusedPlace() : QRect();
    if (!focused.isNull()) {
        painter.setPen(
            QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(focused).adjusted(1, 1, -1, -1));
    }
}

bool Surface::focusNextPrevChild(bool next)
{
    if (hasFocus() && keyboardPathActive()) {
        const QRect before = path_.focusedPlace();
        if (path_.step(next)) {
            focusMoved(before);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void Surface::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && !event->isAutoRepeat() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        if (const Thing *thing = keyboardPathActive() ? path_.focused() : nullptr)
            pressThing(thing->name());
        return;
    }
    QWidget::keyPressEvent(event);
}

void Surface::focusInEvent(QFocusEvent *event)
{
    update();
    if (!keyboardPathActive())
        return;
    if (!path_.enter(event->reason())) {
        QWidget::focusNextPrevChild(event->reason() != Qt::BacktabFocusReason);
        return;
    }
    // Qt tells of the surface's own focus once this returns: the thing's is told after it.
    focusTold_.clear();
    focusMoved(QRect());
}

void Surface::focusOutEvent(QFocusEvent *)
{
    endDragWithoutButton();
    update();
}

// A drag lasts while the left button is held over the window that took its press. Where its release
// cannot arrive (the window minimised or hidden, the pointer grabbed by another client, the focus
// gone with no button held), the drag ends there: the outline goes, and the next press, from the
// mouse, the keyboard path or a screen reader, counts.
bool Surface::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (window()->isMinimized())
            endDrag();
        break;
    case QEvent::Hide:
        endDrag();
        break;
    case QEvent::WindowDeactivate:
        endDragWithoutButton();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Surface::hideEvent(QHideEvent *)
{
    endDrag();
}

void Surface::leaveEvent(QEvent *)
{
    endDragWithoutButton();
}

void Surface::endDragWithoutButton()
{
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        endDrag();
}

void Surface::endDrag()
{
    if (!dragging_)
        return;
    // Nothing takes a drop: the outline vanishes and everything stays as it was.
    dragging_ = false;
    update(dragRect_);
}

void Surface::mousePressEvent(QMouseEvent *event)
{
    press(event->position().toPoint(), event->globalPosition().toPoint(), event->button(),
          event->modifiers());
}

void Surface::press(QPoint pos, QPoint global, Qt::MouseButton mouseButton, Qt::KeyboardModifiers modifiers,
                    PressFrom from)
{
    // A press while a drag is shown means its release was lost: the drag ends, and the press counts.
    endDrag();
    Image *image = imageAt(pos);
    if (!image)
        return;
    if (image->dragMode() == AutomaticDrag) {
        if (mouseButton == Qt::LeftButton) {
            dragging_ = true;
            dragRect_ = image->bounds();
            dragGrip_ = pos - dragRect_.topLeft();
            update(dragRect_);
        }
        return;
    }
    const std::int16_t button = buttonOf(mouseButton);
    if (!image->mouseDown || button == 0)
        return;
    const QPoint at = (pos - image->bounds().topLeft()) * kTwipsPerPixel;
    pressedAt_ = global;
    pressFrom_ = from;
    events_.dispatch(image->mouseDown, button, shiftOf(modifiers), float(at.x()), float(at.y()));
    pressedAt_.reset();
    pressFrom_.reset();
}

bool Surface::canPress(const QString &name) const
{
    const Thing *thing = path_.thing(name);
    if (!thing || !thing->shown() || inputBlocked() || dragging_)
        return false;
    const Image *hit = imageAt(thing->place().center());
    return hit && hit->accessibleName() == name && hit->takesPress();
}

void Surface::pressThing(const QString &name)
{
    if (!canPress(name))
        return;
    QTimer::singleShot(0, this, [this, name] {
        if (!canPress(name))
            return;
        const QPoint at = path_.thing(name)->place().center();
        press(at, mapToGlobal(at), Qt::LeftButton, Qt::NoModifier, PressFrom::Assistive);
    });
}

void Surface::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (dragging_ && !(event->buttons() & Qt::LeftButton))
        endDrag(); // its release went elsewhere
    if (dragging_)
        moveDrag(pos);
    else
        updatePointer(pos);
}

void Surface::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    endDrag();
    updatePointer(event->position().toPoint());
}

void Surface::moveDrag(QPoint pos)
{
    const QRect old = dragRect_;
    dragRect_.moveTopLeft(pos - dragGrip_);
    update(old);
    update(dragRect_);
}

void Surface::updatePointer(QPoint pos)
{
    const Qt::CursorShape shape = pointerAt(pos);
    if (cursor().shape() != shape)
        setCursor(shape);
}

} // namespace forms
