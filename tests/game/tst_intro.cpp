// The intro window and the hand-over to the scene, through the real widgets.
#include "player.h"

#include <app/application.h>
#include <app/version.h>

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

// What the hand-over does to the two windows, in the order it happens: each of Form1's flags as it
// turns, the moment Form2 is created (with Form1's flags at that moment) and the moment it is shown.
class HandOverLog : public QObject
{
public:
    explicit HandOverLog(forms::Form &intro) : intro_(intro) { qApp->installEventFilter(this); }
    ~HandOverLog() override { qApp->removeEventFilter(this); }

    QStringList steps;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &intro_) {
            if (event->type() == QEvent::EnabledChange && !intro_.isEnabled())
                steps << "Form1 disabled";
            else if (event->type() == QEvent::Hide)
                steps << "Form1 hidden";
            return false;
        }
        // The scene's first event comes while its window is being built, before anything is shown.
        auto *form = qobject_cast<forms::Form *>(watched);
        if (!form || form == &intro_)
            return false;
        if (!created_) {
            created_ = form;
            steps << QStringLiteral("Form2 created (Form1 %1, %2)")
                         .arg(intro_.isEnabled() ? "enabled" : "disabled",
                              intro_.isVisible() ? "shown" : "hidden");
        }
        if (form == created_ && event->type() == QEvent::Show)
            steps << "Form2 shown";
        return false;
    }

private:
    forms::Form &intro_;
    const forms::Form *created_ = nullptr;
};

} // namespace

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
        QCOMPARE(intro().windowTitle(), model::kCaption);
        // The whole story is what the window is, read as soon as it opens; its box is named.
        QCOMPARE(intro().accessibleDescription(), model::kStory);
        QCOMPARE(story().accessibleName(), model::kStoryBoxName);
        QCOMPARE(intro().image("Image2").accessibleName(), model::kTitlePictureName);
        QCOMPARE(intro().geometry(), model::kIntroClientArea);
        QVERIFY(program->loaded("Form2") == nullptr);
        QCOMPARE(story().geometry(), model::kStoryBox);
        forms::CommandButton &begin = intro().commandButton(model::kBeginButton.name);
        QCOMPARE(begin.geometry(), model::kBeginButton.rect);
        QCOMPARE(begin.text(), model::kBeginButton.caption);
        QCOMPARE(intro().image("Image2").bounds(), model::kTitlePicture);
        QCOMPARE(intro().image("Image2").pictureSize(), model::kTitlePicture.size());
        const forms::Line &line = intro().line(model::kSeparator.name);
        QCOMPARE(QLine(line.from(), line.to()), model::kSeparator.ends);
        const QImage shown = intro().surface().grab().toImage();
        QCOMPARE(shown.pixelColor(100, 75), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(240, 70), QColor(Qt::white));
        QCOMPARE(QApplication::focusWidget(), &begin);
    }

    // BEGIN is not the window's default button: Enter clicks it only while it has the focus.
    void beginIsNoDefaultButton()
    {
        forms::CommandButton &begin = intro().commandButton(model::kBeginButton.name);
        QVERIFY(!begin.isDefault());
        QVERIFY(!begin.autoDefault());
        // A key that clicks a button presses it at once; the click follows when the press ends.
        QSignalSpy pressed(&begin, &QAbstractButton::pressed);
        story().setFocus();
        QVERIFY(story().hasFocus());
        QTest::keyClick(&story(), Qt::Key_Return);
        QTest::keyClick(&story(), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(&intro(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(pressed.count(), 0);
        QVERIFY(intro().isVisible());
        QVERIFY(program->loaded("Form2") == nullptr);
        QCOMPARE(story().toPlainText(), model::kStory);
    }

    // The program file is the one the game is known by, with the platform's suffix for programs; its
    // name and version are the build's (project() in CMakeLists.txt).
    void identity()
    {
        const QString exeName = QString::fromUtf8(quib::kExecutableName);
        const QFileInfo file(QStringLiteral(QUIB_EXECUTABLE));
        QVERIFY2(file.isFile() && file.isExecutable(), QUIB_EXECUTABLE);
        QCOMPARE(file.fileName(), exeName + QStringLiteral(QUIB_EXECUTABLE_SUFFIX));
        QCOMPARE(program->description().exeName, exeName);
        QCOMPARE(program->description().title, model::kAppTitle);
        QCOMPARE(QCoreApplication::applicationName(), model::kAppTitle);
        QCOMPARE(QCoreApplication::applicationVersion(), QString::fromUtf8(quib::kVersion));
        // The intro's frame shows the application icon, in its two sizes (the scene's, its boxes' and
        // its popups' are checked on the display, under a window manager).
        const QList<QSize> sizes = intro().windowIcon().availableSizes();
        QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)), "the icon lacks a size");
    }

    // The whole story stands in the box: wrapped between words, no scroll bar, nothing cut off.
    void storyFits()
    {
        QCOMPARE(story().toPlainText(), model::kStory);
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
        QCOMPARE(box.toPlainText(), model::kStory);
        // Yet the player can select the text.
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box.textCursor().selectedText(), model::kStory);
        // Tab leaves the box instead of typing a tab.
        QTest::keyClick(&box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &intro().commandButton(model::kBeginButton.name));
        QCOMPARE(box.toPlainText(), model::kStory);
    }

    void begin_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse click") << "click";
        QTest::newRow("Alt+B") << "alt";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Space") << "space";
    }

    // However BEGIN is pressed, the intro window is disabled and hidden before the scene window is
    // created, which then is shown; the intro window stays loaded.
    void begin()
    {
        QFETCH(QString, how);
        forms::CommandButton &button = intro().commandButton(model::kBeginButton.name);
        HandOverLog log(intro());
        if (how == "click")
            QTest::mouseClick(&button, Qt::LeftButton);
        else if (how == "alt")
            QTest::keyClick(&intro(), model::kBeginButton.accessKey, Qt::AltModifier);
        else
            QTest::keyClick(&button, how == "enter" ? Qt::Key_Return : Qt::Key_Space);
        QTRY_VERIFY(program->loaded("Form2") != nullptr);
        QCOMPARE(log.steps, QStringList({"Form1 disabled", "Form1 hidden",
                                         "Form2 created (Form1 disabled, hidden)", "Form2 shown"}));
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
        const QRect button = intro().commandButton(model::kBeginButton.name).geometry();
        for (QSize size : {QSize(600, 500), QSize(100, 80)}) {
            intro().resize(size);
            QTRY_COMPARE(intro().surface().size(), size);
            QCOMPARE(story().geometry(), box);
            QCOMPARE(intro().commandButton(model::kBeginButton.name).geometry(), button);
            QCOMPARE(intro().image("Image2").bounds(), model::kTitlePicture);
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
