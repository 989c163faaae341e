// A picture in its place, unscaled or stretched to it, with or without a fixed single border.
// It is drawn as its definition holds it, in place, from the program's own pixels; only a stretched
// picture is scaled, once, when the image is built.
#pragma once

#include <forms/graphic.h>
#include <forms/windowtype.h>

#include <QImage>

namespace forms {

class Image : public Graphic
{
public:
    explicit Image(const ElementDef &def);

    QRect bounds() const override { return rect_; }
    void paint(QPainter &painter) const override;

    Pointer mousePointer() const { return mousePointer_; }
    DragMode dragMode() const { return dragMode_; }
    // The picture's own size, before any stretching.
    QSize pictureSize() const { return pictureSize_; }
    bool takesPress() const override { return mouseDown && dragMode_ == ManualDrag; }
    bool drags() const override { return dragMode_ == AutomaticDrag; }
    MouseDownHandler mouseDown = nullptr;

private:
    QRect rect_;
    QSize pictureSize_;
    QImage drawn_; // the definition's picture, or its stretched copy
    BorderStyle borderStyle_;
    Pointer mousePointer_;
    DragMode dragMode_;
};

} // namespace forms
