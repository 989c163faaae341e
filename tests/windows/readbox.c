/* Reads a Windows message box as a screen reader would, through the controls Windows made it of: its
 * title, then each visible control that holds a text (its text, then its buttons' captions), one a
 * line, in UTF-8. Runs under Wine, beside the program whose box it reads; Wine's message box has no
 * Ctrl+C to copy it.
 *
 *   readbox.exe TITLE     status 0 once read, 2 when no box has that title
 */
#include <windows.h>

#include <stdio.h>

static void put(const wchar_t *kind, const wchar_t *text)
{
    char bytes[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, kind, -1, bytes, sizeof bytes, NULL, NULL);
    bytes[n - 1] = ':';
    bytes[n] = ' ';
    n = n + 1 + WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes + n + 1, (int)sizeof bytes - n - 2, NULL, NULL);
    bytes[n - 1] = '\n';
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, (DWORD)n, &written, NULL);
}

static BOOL CALLBACK control(HWND window, LPARAM unused)
{
    (void)unused;
    wchar_t kind[64], text[2048];
    if (!IsWindowVisible(window) || !GetClassNameW(window, kind, 64) || !GetWindowTextW(window, text, 2048))
        return TRUE;
    put(kind, text);
    return TRUE;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 1;
    /* #32770: the class of a dialog, which a message box is. */
    HWND box = FindWindowW(L"#32770", argv[1]);
    if (!box)
        return 2;
    wchar_t title[512];
    GetWindowTextW(box, title, 512);
    put(L"Title", title);
    EnumChildWindows(box, control, 0);
    return 0;
}
