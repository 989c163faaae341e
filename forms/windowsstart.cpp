#include "windowsstart.h"

#include <QByteArray>
#include <QtGlobal> // Q_OS_WIN, qputenv

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace forms {

void chooseFontEngine()
{
#ifdef Q_OS_WIN
    // The game takes no command line, so the option goes where Qt reads the platform from. The
    // Windows platform is the one this build has: a platform named there could not be loaded (and
    // Qt would show a box of its own before the game's).
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
}

#ifdef Q_OS_WIN
namespace {

// The text in UTF-16, read as UTF-8 where it is that and else in the system's code page (where the
// toolkit's messages come from); what does not fit is cut.
template <int size> void wide(const char *text, wchar_t (&out)[size])
{
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, size);
    if (n == 0)
        n = MultiByteToWideChar(CP_ACP, 0, text, -1, out, size);
    if (n == 0)
        out[size - 1] = L'\0';
}

} // namespace
#endif

void showFailure([[maybe_unused]] const char *title, [[maybe_unused]] const char *line) noexcept
{
#ifdef Q_OS_WIN
    wchar_t caption[256], text[2048];
    wide(title, caption);
    wide(line, text);
    MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
#endif
}

} // namespace forms
