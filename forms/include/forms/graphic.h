// An image or a line: a lightweight element with a place and a Visible flag, drawn by whoever holds
// it. A graphic knows nothing of widgets; the surface that draws it listens for its changes.
#pragma once

#include <forms/definition.h>

class QPainter;

namespace forms {

class Graphic;

// Told after a graphic changed what it shows.
class GraphicListener
{
public:
    virtual void graphicChanged(const Graphic &graphic) = 0;

protected:
    ~GraphicListener() = default;
};

class Graphic
{
public:
    explicit Graphic(const ElementDef &def);
    virtual ~Graphic() = default;
    Graphic(const Graphic &) = delete;
    Graphic &operator=(const Graphic &) = delete;

    const QString &name() const { return name_; }
    // What a screen reader calls it; empty for a graphic it is not told about.
    const QString &accessibleName() const { return accessibleName_; }
    Kind kind() const { return kind_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    // The pixels this element may touch when drawn.
    virtual QRect bounds() const = 0;
    virtual void paint(QPainter &painter) const = 0;
    // Whether a left press on it is delivered to a handler (an image with one, not dragged).
    virtual bool takesPress() const { return false; }
    // Whether a left press on it drags its outline.
    virtual bool drags() const { return false; }

    void setListener(GraphicListener *listener) { listener_ = listener; }

private:
    QString name_;
    QString accessibleName_;
    Kind kind_;
    bool visible_;
    GraphicListener *listener_ = nullptr;
};

} // namespace forms
