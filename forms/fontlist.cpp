#include <forms/fontlist.h>

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>

#include <algorithm>

#ifdef QUIB_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace forms {

#ifdef QUIB_FONTCONFIG
namespace {

#ifdef QUIB_FONTCONFIG // (without fontconfig, as on Windows, there is nothing to list)
// Whether fontconfig lists none of the machine's fonts, and so whether it may have to list them.
bool ownFontsAlone = false;

// Whether the program's font has a glyph for every character of the text that is drawn at all.
bool drawable(const QRawFont &font, const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool shown = category != QChar::Other_Control && category != QChar::Other_Format &&
                           category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
        if (shown && !font.supportsCharacter(c))
            return false;
    }
    return true;
}
#endif

} // namespace
#endif

void listOwnFontsAlone()
{
#ifdef QUIB_FONTCONFIG
    // The configuration every program on the machine reads (FONTCONFIG_FILE, /etc/fonts and the
    // user's own), as FcInitLoadConfig reads it but for the descriptions of the configurations
    // available and not chosen, which it parses too, for fontconfig's listing tools alone. Then a
    // rule of the program's, given from memory, that accepts no font file of the machine:
    // fontconfig reads the top font folders' caches only to skip what they list. Without a
    // configuration to read, fontconfig is left to start as it would.
    static const char kNoMachineFonts[] =
        "<fontconfig><selectfont><rejectfont><glob>*</glob></rejectfont></selectfont></fontconfig>";
    FcConfig *config = FcConfigCreate();
    if (!config)
        return;
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) &&
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(kNoMachineFonts), FcTrue) &&
        FcConfigBuildFonts(config) && FcConfigSetCurrent(config))
        ownFontsAlone = true;
    FcConfigDestroy(config); // the current configuration holds a reference of its own
#endif
}

void listMachineFontsFor(const QStringList &texts, const QByteArray &ownFont)
{
#ifdef QUIB_FONTCONFIG
    if (!ownFontsAlone)
        return;
    const QRawFont font = QRawFont::fromFont(QApplication::font());
    if (std::all_of(texts.begin(), texts.end(), [&](const QString &text) { return drawable(font, text); }))
        return;
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config)
        return;
    const bool set = FcConfigSetCurrent(config);
    FcConfigDestroy(config);
    if (!set)
        return;
    ownFontsAlone = false;
    // Qt lists the fonts again, and registers the program's own anew, once it has dropped what it
    // knows; removing an application font is the one call that makes it drop it.
    QFontDatabase::removeApplicationFont(QFontDatabase::addApplicationFontFromData(ownFont));
#else
    Q_UNUSED(texts);
    Q_UNUSED(ownFont);
#endif
}

} // namespace forms
