#include <app/application.h>

#include <app/version.h>
#include <assets/assets.h>
#include <intro/form1.h>
#include <scene/form2.h>

namespace quib {

forms::AppDescription application()
{
    return {
        .title = kTitle,
        .exeName = QString::fromUtf8(kExecutableName),
        .projectName = QStringLiteral("Project1"),
        .version = QString::fromUtf8(kVersion),
        .icon = {assets::icon16(), assets::icon32()},
        .fonts = {assets::font(), assets::boldFont()},
        .fontFamily = assets::fontFamily(),
        // dist/linux/io.github.quibgame.Quib.desktop.in, whose StartupWMClass is the windows' class,
        // the application title.
        .desktopEntry = QStringLiteral("io.github.quibgame.Quib"),
        .windows = {intro::form1(), scene::form2()},
        .startup = QStringLiteral("Form1"),
        // Once the intro window has handed over it is hidden for good: closing the scene window
        // before the win leaves nothing to show, so the game ends there as well.
        .endWhenNoneShown = true,
    };
}

} // namespace quib
