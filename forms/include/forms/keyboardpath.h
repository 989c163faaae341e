// The things of a surface and the keyboard path through them. A thing is every image of one
// accessible name (the frames of an animation are one thing), shown while any of them is; things read
// top to bottom, then left to right. The path holds the shown things a mouse player can act on, one
// a press on reaches a handler or one that drags, in reading order, and knows which of them has the
// focus while the surface has it. It knows nothing of widgets or screen readers: the surface moves
// the focus along it and tells who listens.
#pragma once

#include <forms/graphic.h>

#include <QRect>
#include <QString>
#include <Qt>
#include <vector>

namespace forms {

class Thing
{
public:
    explicit Thing(QString name) : name_(std::move(name)) {}

    void add(const Graphic &graphic) { graphics_.push_back(&graphic); }
    const QString &name() const { return name_; }
    // The front-most visible graphic, or none while the thing is hidden.
    const Graphic *shown() const;
    // Where it stands: the place of its front-most visible graphic.
    QRect place() const;
    // Whether a left press on one of its images reaches a handler, as a mouse player's would.
    bool takesPress() const;
    // Whether a mouse player can act on it: it takes a press, or it drags.
    bool actsOnPointer() const;

private:
    QString name_;
    std::vector<const Graphic *> graphics_; // front-most first
};

// Whether a thing at `place` reads before one at `other`: higher up, or as high and further left.
bool readsBefore(const QRect &place, const QRect &other);

class KeyboardPath
{
public:
    // A graphic of the surface, added front-most first; one without an accessible name is no thing.
    void add(const Graphic &graphic);

    // Every thing, shown or not, in the order the definition names them.
    const std::vector<Thing> &things() const { return things_; }
    const Thing *thing(const QString &name) const;
    // The shown things, in reading order.
    std::vector<const Thing *> shown() const;
    // The things on the path: those shown that a mouse player can act on, in reading order.
    std::vector<const Thing *> path() const;
    // The thing that holds the focus, if it is still on the path.
    const Thing *focused() const;

    // The surface took the focus: the first thing holds it after a Tab, the last after a Shift+Tab,
    // and the one that held it before when its window comes back (or the next one after its place if
    // it is gone). False when the path is empty.
    bool enter(Qt::FocusReason reason);
    // The focus goes to the next or previous thing; false at the end of the path.
    bool step(bool forward);
    // After a change: a focused thing that moved keeps the focus; one that left the path hands it to
    // the next thing after the place where it stood (the first when none follows). Returns whether
    // another thing now has the focus; with no thing left, none has.
    bool settle();
    // Where the focused thing stands, or an empty rectangle.
    QRect focusedPlace() const;

private:
    void focus(const Thing *thing);

    std::vector<Thing> things_;
    QString focused_;    // the name of the thing that has the focus
    QRect focusedPlace_; // where it stood when last seen
};

} // namespace forms
