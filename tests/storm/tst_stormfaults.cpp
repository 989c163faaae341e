// Short, fixed sequences for the faults the storm found, each replaying what one of its seeds did.
#include <app/application.h>
#include <intro/form1.h>

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

namespace {

int begun = 0;

// The game's own handler of BEGIN, counted.
void countedBegin(forms::Form &me)
{
    ++begun;
    intro::cmdIntro_Click(me);
}

} // namespace

class StormFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void beginRunsOnce_data()
    {
        QTest::addColumn<int>("animatedKey");
        QTest::addColumn<Qt::KeyboardModifiers>("animatedModifiers");
        QTest::addColumn<bool>("thenSpace");
        // Storm seed 3, run 10: Enter, then a left click, on BEGIN.
        QTest::newRow("Enter, then a click") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Alt+B, then Space")
            << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    }

    // A key that presses BEGIN clicks it when the button's press animation ends; a click before that
    // hands over at once, and the intro window is then hidden and disabled: the animation's own click
    // must not run the hand-over a second time.
    void beginRunsOnce()
    {
        QFETCH(int, animatedKey);
        QFETCH(Qt::KeyboardModifiers, animatedModifiers);
        QFETCH(bool, thenSpace);
        forms::AppDescription description = quib::application();
        description.windows[0].handlers = {forms::onClick("cmdIntro", countedBegin)};
        forms::Program program(std::move(description));
        program.start();
        forms::Form &intro = *program.loaded("Form1");
        QVERIFY(QTest::qWaitForWindowExposed(&intro));
        forms::CommandButton &begin = intro.commandButton("cmdIntro");
        QCOMPARE(QApplication::focusWidget(), &begin);
        begun = 0;
        QSignalSpy released(&begin, &QAbstractButton::released);

        if (animatedModifiers & Qt::AltModifier)
            QTest::keyClick(&intro, Qt::Key(animatedKey), animatedModifiers);
        else
            QTest::keyClick(&begin, Qt::Key(animatedKey), animatedModifiers);
        QCOMPARE(begun, 0);
        if (thenSpace)
            QTest::keyClick(&begin, Qt::Key_Space);
        else
            QTest::mouseClick(&begin, Qt::LeftButton);
        QCOMPARE(begun, 1);
        QVERIFY(program.loaded("Form2") != nullptr);
        QVERIFY(!intro.isVisible() && !intro.isEnabled());

        // The animation ends with a release of its own; where there is none, a good while passes.
        if (!QTest::qWaitFor([&] { return released.count() >= 2; }, 1000))
            qInfo("BEGIN ended no press animation");
        QCOMPARE(begun, 1);
    }
};

QTEST_MAIN(StormFaultsTest)
#include "tst_stormfaults.moc"
