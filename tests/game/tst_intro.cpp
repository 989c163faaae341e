// The intro window and the hand-over to the scene, through the real widgets.
#include "player.h"

#include <application.h>
#include <intro/texts.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>

class IntroTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<forms::Program> program;

    forms::Form &intro() { return program->form("Form1"); }
    forms::TextBox &story() { return intro().textBox("txtIntro"); }

private slots:
    void init()
    {
        program = std::make_unique<forms::Program>(quib::application());
        program->start();
        QVERIFY(QTest::qWaitForWindowExposed(&intro()));
    }

    void cleanup()
    {
        const bool ended = program->hasEnded();
        program.reset();
        if (ended)
            testsupport::rearmEventLoops();
    }

    void window()
    {
        QCOMPARE(intro().windowTitle(), "QUIB - The Quest for #419");
        QCOMPARE(intro().geometry(), QRect(145, 144, 244, 269));
        QVERIFY(program->loaded("Form2") == nullptr);
        QCOMPARE(story().geometry(), QRect(5, 85, 226, 146));
        QCOMPARE(intro().commandButton("cmdIntro").geometry(), QRect(155, 240, 81, 21));
        QCOMPARE(intro().commandButton("cmdIntro").text(), "&BEGIN >");
        QCOMPARE(intro().image("Image2").bounds(), QRect(5, 5, 174, 59));
        QCOMPARE(intro().image("Image2").pictureSize(), QSize(174, 59));
        const forms::Line &line = intro().line("Line1");
        QCOMPARE(QLine(line.from(), line.to()), QLine(5, 75, 230, 75));
        const QImage shown = intro().surface().grab().toImage();
        QCOMPARE(shown.pixelColor(100, 75), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(240, 70), QColor(Qt::white));
        QCOMPARE(QApplication::focusWidget(), &intro().commandButton("cmdIntro"));
    }

    void identity()
    {
        QCOMPARE(program->description().title, "Quib Game");
        QCOMPARE(program->description().exeName, "doreruda");
        QCOMPARE(QCoreApplication::applicationName(), "Quib Game");
        QCOMPARE(QCoreApplication::applicationVersion(), "1.0.0.0");
        // Both windows' frames show the application icon, in its two sizes.
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)), "the icon lacks a size");
        QVERIFY(intro().windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
    }

    // The whole story stands in the box: wrapped between words, no scroll bar, nothing cut off.
    void storyFits()
    {
        QCOMPARE(story().toPlainText(), intro::kStory);
        QCOMPARE(story().blockCount(), 1);
        QVERIFY(story().frameShape() == QFrame::NoFrame);
        QVERIFY(story().verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);
        const QTextBlock block = story().document()->firstBlock();
        const int lines = block.layout()->lineCount();
        QVERIFY(lines > 1);
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            const QString text = block.text().mid(line.textStart(), line.textLength());
            // A break falls after a space, never inside a word.
            if (i + 1 < lines)
                QVERIFY2(text.endsWith(' '), qPrintable(text));
        }
        QTextCursor end(story().document());
        end.movePosition(QTextCursor::End);
        const int bottom = story().cursorRect(end).bottom();
        QVERIFY2(bottom < story().viewport()->height(),
                 qPrintable(QString("the story reaches %1 px in a %2 px box")
                                .arg(bottom)
                                .arg(story().viewport()->height())));
    }

    void storyCannotBeChanged()
    {
        forms::TextBox &box = story();
        box.setFocus();
        QVERIFY(box.hasFocus());
        QTest::keyClicks(&box, "typed");
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClick(&box, Qt::Key_Delete);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QApplication::clipboard()->setText("pasted");
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box.toPlainText(), intro::kStory);
        // Yet the player can select the text.
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box.textCursor().selectedText(), intro::kStory);
        // Tab leaves the box instead of typing a tab.
        QTest::keyClick(&box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &intro().commandButton("cmdIntro"));
        QCOMPARE(box.toPlainText(), intro::kStory);
    }

    void begin_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse click") << "click";
        QTest::newRow("Alt+B") << "alt";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Space") << "space";
    }

    void begin()
    {
        QFETCH(QString, how);
        forms::CommandButton &button = intro().commandButton("cmdIntro");
        if (how == "click")
            QTest::mouseClick(&button, Qt::LeftButton);
        else if (how == "alt")
            QTest::keyClick(&intro(), Qt::Key_B, Qt::AltModifier);
        else
            QTest::keyClick(&button, how == "enter" ? Qt::Key_Return : Qt::Key_Space);
        QTRY_VERIFY(program->loaded("Form2") != nullptr);
        forms::Form &scene = *program->loaded("Form2");
        QVERIFY(scene.isVisible() && scene.isEnabled());
        QVERIFY(!intro().isVisible() && !intro().isEnabled());
        QVERIFY(program->loaded("Form1") != nullptr);
        QVERIFY(scene.timer("timefire1").isEnabled());
        QVERIFY(!program->hasEnded());
    }

    void resizingMovesNothing()
    {
        const QRect box = story().geometry();
        const QRect button = intro().commandButton("cmdIntro").geometry();
        for (QSize size : {QSize(600, 500), QSize(100, 80)}) {
            intro().resize(size);
            QTRY_COMPARE(intro().surface().size(), size);
            QCOMPARE(story().geometry(), box);
            QCOMPARE(intro().commandButton("cmdIntro").geometry(), button);
            QCOMPARE(intro().image("Image2").bounds(), QRect(5, 5, 174, 59));
        }
        intro().showMaximized();
        intro().showMinimized();
        intro().showNormal();
        QCOMPARE(story().geometry(), box);
    }

    void closingTheIntroEnds()
    {
        QVERIFY(intro().close());
        QVERIFY(program->hasEnded());
        QVERIFY(program->loaded("Form2") == nullptr);
    }
};

QTEST_MAIN(IntroTest)
#include "tst_intro.moc"
