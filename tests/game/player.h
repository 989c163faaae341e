// A player for the offscreen tests: presses things in the game's real windows and answers the real
// popups and message boxes that open, from inside their own event loops, recording what they showed.
#pragma once

#include <forms/form.h>
#include <forms/program.h>
#include <support/eventloops.h>
#include <support/sceneflags.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

namespace game {

// A box as the player saw it, and the scene's flags while it was open, read from inside its loop.
struct SeenBox
{
    QString title;
    QString text;
    int buttons = 0;
    bool icon = false;
    model::Flags flags{};
    model::State state = model::State::Invalid; // the puzzle state those flags form
};

class Player
{
public:
    explicit Player(forms::Program &program) : program_(program)
    {
        poll_.setInterval(1);
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start();
    }

    forms::Form &scene() const { return program_.form("Form2"); }

    // Presses the mouse at a point of the scene; whatever popup opens gets `choose` (empty: Escape),
    // every box that follows is closed with OK. Returns the captions the popup listed, if one opened.
    QStringList press(QPoint at, const QString &choose = {}, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        forms::Surface &surface = scene().surface();
        QCursor::setPos(surface.mapToGlobal(at));
        choices_.push_back(choose);
        popupShown_ = false;
        listed_.clear();
        QTest::mousePress(&surface, button, modifiers, at);
        if (!program_.hasEnded())
            QTest::mouseRelease(&surface, button, modifiers, at);
        choices_.clear();
        return popupShown_ ? listed_ : QStringList();
    }

    // Presses the middle of a scene image.
    QStringList pressOn(const QString &image, const QString &choose = {},
                        Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return press(scene().image(image).bounds().center(), choose, button, modifiers);
    }

    bool popupOpened() const { return popupShown_; }
    // How many popups have opened so far.
    int popups() const { return popups_; }
    // Where the last popup stood on the screen.
    QPoint popupAt() const { return popupAt_; }

    // Boxes seen since the last call.
    std::vector<SeenBox> takeBoxes() { return std::exchange(boxes_, {}); }

    // How a box is closed: by its OK button (default), Escape, Enter or its close box.
    enum class Close { Ok, Escape, Enter, Frame };
    void closeBoxesBy(Close how) { close_ = how; }

    // Runs for every box from inside its own loop, while it is open, before it is closed.
    void whileBoxOpen(std::function<void(QMessageBox &)> look) { look_ = std::move(look); }
    // Runs for every popup the player answers, while it is open, before the choice.
    void whilePopupOpen(std::function<void(QMenu &)> look) { lookAtPopup_ = std::move(look); }

private:
    void answer()
    {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            if (choices_.empty() || !menu->isVisible())
                return;
            const QString choose = choices_.front();
            choices_.pop_front();
            popupShown_ = true;
            ++popups_;
            popupAt_ = menu->geometry().topLeft();
            listed_.clear();
            if (lookAtPopup_)
                lookAtPopup_(*menu);
            QAction *target = nullptr;
            for (QAction *action : menu->actions())
                if (action->isVisible()) {
                    listed_ << action->text();
                    if (action->text() == choose)
                        target = action;
                }
            if (target)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
            else
                QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (!box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            SeenBox seen{box->windowTitle(), box->text(), int(box->buttons().size()),
                         box->icon() != QMessageBox::NoIcon};
            if (const forms::Form *scene = program_.loaded("Form2")) {
                seen.flags = model::flagsOf(*scene);
                seen.state = seen.flags.state();
            }
            boxes_.push_back(seen);
            if (look_)
                look_(*box);
            switch (close_) {
            case Close::Ok:
                box->buttons().front()->click();
                break;
            case Close::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Close::Enter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Close::Frame:
                box->close();
                break;
            }
        }
    }

    forms::Program &program_;
    QTimer poll_;
    std::deque<QString> choices_;
    bool popupShown_ = false;
    int popups_ = 0;
    QPoint popupAt_;
    QStringList listed_;
    std::vector<SeenBox> boxes_;
    Close close_ = Close::Ok;
    std::function<void(QMessageBox &)> look_;
    std::function<void(QMenu &)> lookAtPopup_;
};

} // namespace game
