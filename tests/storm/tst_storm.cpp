// The storm: thousands of seeded player inputs over the real windows, checked after every step.
// QUIB_STORM_SEED=<n> plays that seed alone; QUIB_STORM_STEPS=<n> changes the number of steps.
#include "storm.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

class StormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The offscreen platform says it cannot raise windows or grab the keyboard each time a popup
        // or box asks; thousands of those would crowd out QtTest's own messages.
        previousHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                if (message.startsWith(QLatin1String("This plugin does not support")))
                    return;
                previousHandler(type, context, message);
            });
        // Something to paste into the story.
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
    }

    void storm_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("fixed");
        // One storm waits once for the fire's real clock: that costs seconds, so not every seed does.
        QTest::addColumn<bool>("clockWait");
        bool ok = false;
        const int steps = qEnvironmentVariableIntValue("QUIB_STORM_STEPS", &ok);
        const int budget = ok && steps > 0 ? steps : 2000;
        const QByteArray chosen = qgetenv("QUIB_STORM_SEED");
        if (!chosen.isEmpty()) {
            QTest::newRow(("seed " + chosen).constData())
                << quint32(chosen.toUInt()) << budget << false << true;
            return;
        }
        for (quint32 seed : {20260101u, 1u, 2u, 3u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed)))
                << seed << budget << true << (seed == 20260101u);
    }

    void storm()
    {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        QFETCH(bool, fixed);
        QFETCH(bool, clockWait);
        storm::Storm storm(seed, steps, clockWait);
        const bool passed = storm.play();
        const storm::Tally &t = storm.tally();
        QStringList menusOpened = t.menusOpened.values();
        menusOpened.sort();
        qInfo().noquote()
            << QStringLiteral(
                   "seed %1: %2 steps in %3 runs (%15 took the bucket, %16 put the fire out): %4 won, %5 "
                   "closed at the intro, %6 at the scene, %7 at "
                   "their step limit; %8 popups (%9), %10 verbs, %11 boxes, %12 drags, %13 turns and %14 "
                   "of the real clock; through the accessibility interface %17 presses, %18 items, %19 OKs")
                   .arg(seed)
                   .arg(t.steps)
                   .arg(t.runs)
                   .arg(t.wins)
                   .arg(t.introCloses)
                   .arg(t.sceneCloses)
                   .arg(t.budgetCloses)
                   .arg(t.popups)
                   .arg(menusOpened.join(QLatin1Char(' ')))
                   .arg(t.verbs)
                   .arg(t.boxes)
                   .arg(t.drags)
                   .arg(t.turns)
                   .arg(t.clockTurns)
                   .arg(t.carried)
                   .arg(t.doused)
                   .arg(t.accessiblePresses)
                   .arg(t.accessibleItems)
                   .arg(t.accessibleOks);
        QVERIFY2(passed, qPrintable(storm.failure()));
        QVERIFY(t.steps >= steps);
        if (!fixed)
            return;
        // Each fixed seed really plays: it opens every menu and wins at least once.
        QCOMPARE(t.menusOpened.size(), 4);
        QVERIFY(t.wins > 0);
        QVERIFY(t.drags > 0);
        QVERIFY(t.turns > 0);
        QVERIFY(t.accessiblePresses > 0 && t.accessibleItems > 0 && t.accessibleOks > 0);
        played.verbsChosen += t.verbsChosen;
        played.introCloses += t.introCloses;
        played.sceneCloses += t.sceneCloses;
        played.clockTurns += t.clockTurns;
        played.restingChecks += t.restingChecks;
        ++played.runs;
    }

    // Together the fixed seeds choose every verb, end runs by closing either window, and see the
    // fire's own clock turn.
    void coverage()
    {
        if (played.runs == 0)
            QSKIP("Only the fixed seeds are counted.");
        QCOMPARE(played.verbsChosen.size(), 9);
        QVERIFY(played.introCloses > 0);
        QVERIFY(played.sceneCloses > 0);
        QVERIFY(played.clockTurns > 0);
        QVERIFY(played.restingChecks > 0);
    }

private:
    static inline QtMessageHandler previousHandler = nullptr;
    storm::Tally played; // what the fixed seeds played, summed
};

QTEST_MAIN(StormTest)
#include "tst_storm.moc"
