// Shared fixtures of the forms run-time tests: places in pixels turned into twips, pictures of one
// colour, a log of what the handlers did that each test owns, and a helper that acts on a popup menu or
// a modal box from inside the event loop of the exec() that shows it.
#pragma once

#include <forms/program.h>

#include <support/eventloops.h>

#include <QApplication>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

namespace fixture {

// The definitions are in twips; the tests think in pixels.
constexpr int tw(int pixels)
{
    return pixels * forms::kTwipsPerPixel;
}

inline forms::Box rect(int left, int top, int width, int height)
{
    return {.left = tw(left), .top = tw(top), .width = tw(width), .height = tw(height)};
}

inline forms::Segment segment(int x1, int y1, int x2, int y2)
{
    return {.x1 = tw(x1), .y1 = tw(y1), .x2 = tw(x2), .y2 = tw(y2)};
}

struct Press
{
    QString element;
    int button;
    int shift;
    float x;
    float y;
};

// What a fixture window's handlers did, in order. A test owns its log and its windows' handlers
// capture it; handlers that only note themselves come from note() and press().
struct Log
{
    QStringList heard;
    std::vector<Press> presses;

    void clear()
    {
        heard.clear();
        presses.clear();
    }

    // A Click or Timer handler that notes what it is.
    forms::ClickHandler note(const QString &what)
    {
        return [this, what](forms::Form &) { heard << what; };
    }

    // A MouseDown handler that notes the press on the element.
    forms::MouseDownHandler press(const QString &element)
    {
        return [this, element](forms::Form &, std::int16_t button, std::int16_t shift, float x, float y) {
            presses.push_back({element, button, shift, x, y});
        };
    }
};

inline forms::ElementDef timer(const QString &name, int interval, bool enabled)
{
    return {.kind = forms::Kind::Timer, .name = name, .enabled = enabled, .interval = interval};
}

inline QImage filled(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

inline forms::AppDescription application(std::vector<forms::WindowType> windows, const QString &startup,
                                         bool endWhenNoneShown = false)
{
    forms::AppDescription app;
    app.title = QStringLiteral("Fixture Title");
    app.exeName = QStringLiteral("fixture");
    app.projectName = QStringLiteral("FixtureProject");
    app.windows = std::move(windows);
    app.startup = startup;
    app.endWhenNoneShown = endWhenNoneShown;
    return app;
}

using testsupport::rearmEventLoops;

// Calls the action on the first popup (or modal widget) that opens while the helper lives. Whatever is
// still open three seconds after the helper was made is closed, so that a fault cannot hang the test;
// stuck() then says so.
class WhenOpen
{
public:
    enum Kind { Popup, Modal };

    WhenOpen(Kind kind, std::function<void(QWidget *)> action) : kind_(kind), action_(std::move(action))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(5);
        rescue_.setSingleShot(true);
        QObject::connect(&rescue_, &QTimer::timeout, [this] { giveUp(); });
        rescue_.start(3000);
    }

    int opened() const { return opened_; }
    bool stuck() const { return stuck_; }

private:
    QWidget *current() const
    {
        QWidget *widget =
            kind_ == Popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        return widget && widget->isVisible() ? widget : nullptr;
    }

    void look()
    {
        QWidget *widget = current();
        if (!widget || widget == last_)
            return;
        last_ = widget;
        ++opened_;
        if (opened_ == 1)
            action_(widget);
    }

    void giveUp()
    {
        poll_.stop();
        for (int tries = 0; tries < 10; ++tries) {
            QWidget *widget = current();
            if (!widget)
                break;
            stuck_ = true;
            widget->close();
            if (widget == current())
                widget->hide();
        }
    }

    Kind kind_;
    std::function<void(QWidget *)> action_;
    QTimer poll_;
    QTimer rescue_;
    QWidget *last_ = nullptr;
    int opened_ = 0;
    bool stuck_ = false;
};

} // namespace fixture
