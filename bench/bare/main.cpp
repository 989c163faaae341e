// The reference the game is measured against: a bare Qt Widgets program that walks the same screens
// with nothing of its own. A window of the intro window's size and place with one button; its click
// hides that window and creates a bare second window of the scene window's size and place; a left
// press there opens a popup menu of two items at the pointer. No pictures, fonts, style or timers.
//
// With --flicker the second window also repaints a rectangle of the fire's size and place every
// 2500 ms, the least a program can do for the fire: the floor for the game's idle cost per turn.
#include <support/places.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

namespace places = model::places;

// A place of the tests' (tests/support/places.h) as Qt's rectangle.
constexpr QRect asQRect(places::Rect r)
{
    return QRect(r.left, r.top, r.width, r.height);
}

class SecondWindow : public QWidget
{
public:
    explicit SecondWindow(bool flicker)
    {
        // Built with the window (the game makes each of its popups when it first opens).
        menu_.addAction(QStringLiteral("Look at"));
        menu_.addAction(QStringLiteral("Pick up"));
        if (flicker) {
            turns_.setInterval(2500);
            turns_.setTimerType(Qt::PreciseTimer); // as the game's fire timers
            connect(&turns_, &QTimer::timeout, this, [this] {
                lit_ = !lit_;
                update(kFire);
            });
            turns_.start();
        }
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            menu_.exec(event->globalPosition().toPoint());
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (!turns_.isActive())
            return QWidget::paintEvent(event);
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().window());
        if (lit_)
            painter.fillRect(kFire, Qt::red);
    }

private:
    static constexpr QRect kFire = asQRect(places::kFire1);
    QMenu menu_{this};
    QTimer turns_;
    bool lit_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const bool flicker = QApplication::arguments().contains(QStringLiteral("--flicker"));

    QWidget first;
    first.setGeometry(asQRect(places::kIntroClientArea));
    QPushButton button(QStringLiteral("&BEGIN >"), &first);
    button.setGeometry(asQRect(places::kBeginButton));

    std::unique_ptr<SecondWindow> second;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        first.hide();
        second = std::make_unique<SecondWindow>(flicker);
        second->setGeometry(asQRect(places::kSceneClientArea));
        second->setVisible(true);
    });

    // Shown at their places and sizes (show() would open them full screen in a browser).
    first.setVisible(true);
    return application.exec();
}
