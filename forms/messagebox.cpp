#include "messagebox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace forms {

namespace {

// A box's title stands in its frame's title bar, drawn by the window manager (on Wayland, often by
// the toolkit's own decorations) in a font the program cannot know. Desktops title their frames in
// bold type of up to 11 points, about 15 pixels, and give the icon and up to three buttons room
// beside the title: openbox, at 11 points, more than 128 pixels of it.
constexpr int kTitleFontPixels = 15;
constexpr int kFrameButtonsRoom = 144;

// Makes the box at least wide enough for its whole title beside the frame's buttons. The prompt is
// laid out as before; only the row of the OK button grows, which a message box keeps its width to.
void fitTitle(QMessageBox &box)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    font.setPixelSize(std::max(QFontInfo(font).pixelSize(), kTitleFontPixels));
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kFrameButtonsRoom;
    const QMargins margins = box.layout()->contentsMargins();
    if (auto *buttons = box.findChild<QDialogButtonBox *>())
        buttons->setMinimumWidth(width - margins.left() - margins.right());
}

// Keeps the keyboard with the box while it is the modal window: where the platform activates a window
// that the box blocks (Qt's browser plug-in does on a press there, as it draws the frames itself), the
// activation goes back to the box, so that its OK still takes Enter.
class KeepActivation : public QObject
{
public:
    explicit KeepActivation(QMessageBox &box) : box_(&box) { qApp->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched != box_ && box_ &&
            QApplication::activeModalWidget() == box_ && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            QTimer::singleShot(0, box_, [box = box_] {
                if (box && QApplication::activeModalWidget() == box)
                    box->activateWindow();
            });
        return false;
    }

private:
    QPointer<QMessageBox> box_;
};

} // namespace

void showMessageBox(QWidget *owner, const QString &prompt, const QString &title)
{
    // Owned by its window, so it is that window's transient and is centred on it. It lives on the
    // heap, and the guard lets it go with that window.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, title, prompt, QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    fitTitle(*box);
    KeepActivation keep(*box);
    box->exec();
    delete box.data();
}

} // namespace forms
