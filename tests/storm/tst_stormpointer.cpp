// A fixed sequence for a fault the storm found: the pointer over the fire after a popup closes.
#include <app/application.h>

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// A pointer event as the windowing system delivers it, so that the widget under the pointer hears
// of its coming and going.
void pointer(QWindow *window, QEvent::Type type, QPoint global, Qt::MouseButtons held, Qt::MouseButton button)
{
    static int stamp = 0;
    stamp += 1000;
    qt_handleMouseEvent(window, window->mapFromGlobal(QPointF(global)), QPointF(global), held, button, type,
                        Qt::NoModifier, stamp);
}

} // namespace

class StormPointerTest : public QObject
{
    Q_OBJECT

private slots:
    // Storm seed 120, run 8 (with QUIB_STORM_STEPS=3000): the fire turns while a popup holds the
    // pointer; the popup closes with the pointer at rest over the fire, which the scene then shows
    // with the pointer of the frame it had before.
    void pointerAfterPopupOverTurnedFire()
    {
        forms::Program program(quib::application());
        program.start();
        program.loaded("Form1")->commandButton("cmdIntro").click();
        forms::Form &scene = *program.loaded("Form2");
        QVERIFY(QTest::qWaitForWindowExposed(&scene));
        forms::Surface &surface = scene.surface();
        QWindow *window = scene.windowHandle();
        // Inside both frames of the fire: the window's pointer while the first frame is shown.
        const QPoint onFire = surface.mapToGlobal(QPoint(355, 391));
        QCursor::setPos(onFire);
        QCoreApplication::processEvents();
        pointer(window, QEvent::MouseMove, onFire, Qt::NoButton, Qt::NoButton);
        QCOMPARE(surface.cursor().shape(), Qt::ArrowCursor);

        // The Fire menu opens at the press; while it is open the fire turns; Escape dismisses it.
        bool turned = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || turned)
                return;
            turned = true;
            scene.timer("timefire1").elapse();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        answer.start(0);
        pointer(window, QEvent::MouseButtonPress, onFire, Qt::LeftButton, Qt::LeftButton);
        pointer(window, QEvent::MouseButtonRelease, onFire, Qt::NoButton, Qt::LeftButton);
        answer.stop();
        QVERIFY(turned);
        QVERIFY(scene.image("fire2").isVisible());

        // The pointer rests where it was: over the second frame, whose pointer is the crosshair.
        pointer(window, QEvent::MouseMove, onFire, Qt::NoButton, Qt::NoButton);
        QCoreApplication::processEvents();
        QCOMPARE(surface.cursor().shape(), Qt::CrossCursor);
    }
};

QTEST_MAIN(StormPointerTest)
#include "tst_stormpointer.moc"
