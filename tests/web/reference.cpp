// What the browser test compares the web build with: the game as the Linux build draws it, offscreen,
// with its own look. It plays the presses it is given, choosing the item named after each, and saves
// every popup and every box that opens, as Qt draws them inside their windows, with their places.
//
//   web_reference FOLDER x y item [x y item]...
//
// x y are a press in the scene. FOLDER gets intro.png and scene.png, both windows' client areas as
// they open, popup-<n>.png and box-<n>.png, counted from 1 in the order they opened, and places.txt:
// "popup <n> <dx> <dy> <width> <height>" with the popup's place from the press, "item <n> <x> <y>",
// the middle of the item chosen in it, "box <n> <dx> <dy> <width> <height>" with the box's place from
// the scene's client area, "title <n> <title>", and the box's prompt and OK button apart, in
// prompt-<n>.png and ok-<n>.png with "prompt <n> <x> <y> <width> <height>" and "ok ..." within it.
#include "../game/player.h"

#include <app/application.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty() || (arguments.size() - 1) % 3 != 0) {
        std::fprintf(stderr, "usage: web_reference FOLDER x y item [x y item]...\n");
        return 2;
    }
    const QString folder = arguments.front();
    QFile places(folder + QStringLiteral("/places.txt"));
    if (!places.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "web_reference: cannot write in %s\n", qPrintable(folder));
        return 1;
    }
    QTextStream out(&places);

    forms::Program program(quib::application());
    program.start();
    forms::Form &intro = program.form(QStringLiteral("Form1"));
    if (!QTest::qWaitForWindowExposed(&intro))
        return 1;
    intro.grab().save(folder + QStringLiteral("/intro.png"));
    intro.commandButton(QStringLiteral("cmdIntro")).click();
    forms::Form &scene = program.form(QStringLiteral("Form2"));
    if (!QTest::qWaitForWindowExposed(&scene))
        return 1;
    scene.grab().save(folder + QStringLiteral("/scene.png"));
    game::Player player(program);
    QPoint press;
    QString choose;
    int popups = 0;
    int boxes = 0;
    player.whilePopupOpen([&](QMenu &menu) {
        ++popups;
        menu.grab().save(QStringLiteral("%1/popup-%2.png").arg(folder).arg(popups));
        const QPoint at = menu.geometry().topLeft() - scene.surface().mapToGlobal(press);
        out << "popup " << popups << ' ' << at.x() << ' ' << at.y() << ' ' << menu.width() << ' '
            << menu.height() << '\n';
        for (QAction *action : menu.actions())
            if (action->isVisible() && action->text() == choose) {
                const QPoint middle = menu.actionGeometry(action).center();
                out << "item " << popups << ' ' << middle.x() << ' ' << middle.y() << '\n';
            }
    });
    player.whileBoxOpen([&](QMessageBox &box) {
        ++boxes;
        box.grab().save(QStringLiteral("%1/box-%2.png").arg(folder).arg(boxes));
        const QPoint at = box.geometry().topLeft() - scene.geometry().topLeft();
        out << "box " << boxes << ' ' << at.x() << ' ' << at.y() << ' ' << box.width() << ' ' << box.height()
            << '\n'
            << "title " << boxes << ' ' << box.windowTitle() << '\n';
        // The prompt and the OK button apart, as the box's width depends on the frame's title font.
        const std::pair<const char *, QWidget *> parts[] = {
            {"prompt", box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))},
            {"ok", box.buttons().isEmpty() ? nullptr : box.buttons().front()}};
        for (const auto &[name, part] : parts) {
            if (!part)
                continue;
            part->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder).arg(QLatin1String(name)).arg(boxes));
            const QPoint in = part->mapTo(&box, QPoint(0, 0));
            out << name << ' ' << boxes << ' ' << in.x() << ' ' << in.y() << ' ' << part->width() << ' '
                << part->height() << '\n';
        }
    });
    for (qsizetype i = 1; i + 2 < arguments.size() && !program.hasEnded(); i += 3) {
        press = QPoint(arguments[i].toInt(), arguments[i + 1].toInt());
        choose = arguments[i + 2];
        player.press(press, choose);
    }
    out.flush();
    return program.hasEnded() ? 0 : 1;
}
