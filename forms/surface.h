// The one widget that draws a window's images and lines, in stacking order, and routes mouse presses
// to the topmost visible image under the pointer. Buttons and text boxes are real widgets above it.
#pragma once

#include "windowtype.h"

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <optional>

namespace forms {

class Form;
class Surface;

// An image or a line: a lightweight element painted by its window's surface.
class Graphic
{
public:
    Graphic(Surface &surface, const ElementDef &def);
    virtual ~Graphic() = default;

    const QString &name() const { return name_; }
    Kind kind() const { return kind_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    // The pixels this element may touch when drawn.
    virtual QRect bounds() const = 0;
    virtual void paint(QPainter &painter) const = 0;

private:
    Surface &surface_;
    QString name_;
    Kind kind_;
    bool visible_;
};

class Image : public Graphic
{
public:
    Image(Surface &surface, const ElementDef &def);

    QRect bounds() const override { return rect_; }
    void paint(QPainter &painter) const override;

    int mousePointer() const { return mousePointer_; }
    int dragMode() const { return dragMode_; }
    // The picture's own size, before any stretching.
    QSize pictureSize() const { return pictureSize_; }
    MouseDownHandler mouseDown = nullptr;

private:
    QRect rect_;
    QSize pictureSize_;
    QPixmap drawn_; // converted (and stretched) once, in the form the screen draws fastest
    int borderStyle_;
    int mousePointer_;
    int dragMode_;
};

class Line : public Graphic
{
public:
    Line(Surface &surface, const ElementDef &def);

    QRect bounds() const override;
    void paint(QPainter &painter) const override;
    QPoint from() const { return from_; }
    QPoint to() const { return to_; }

private:
    QPoint from_, to_;
};

class Surface : public QWidget
{
    Q_OBJECT
public:
    Surface(Form &form, const FormDef &def);
    ~Surface() override;

    // Takes ownership; graphics are added front-most first.
    void add(std::unique_ptr<Graphic> graphic);
    Graphic *find(const QString &name) const;
    // The topmost visible image whose rectangle holds the point, transparent pixels included.
    Image *imageAt(QPoint pos) const;
    // The pointer shape shown at a point of the surface.
    Qt::CursorShape pointerAt(QPoint pos) const;
    // Where the pointer is on the screen while a press is being handled; otherwise asks the system.
    QPoint pointerOnScreen() const;
    // The outline being dragged, or an empty rectangle.
    QRect dragOutline() const { return dragging_ ? dragRect_ : QRect(); }

    void graphicChanged(const Graphic &graphic);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updatePointer(QPoint pos);
    void moveDrag(QPoint pos);

    Form &form_;
    QColor backColor_;
    Qt::CursorShape windowPointer_;
    std::vector<std::unique_ptr<Graphic>> graphics_; // front-most first
    std::optional<QPoint> pressedAt_;                // on the screen, while a press is handled
    bool dragging_ = false;
    QRect dragRect_;
    QPoint dragGrip_; // pointer position within the dragged rectangle
};

} // namespace forms
