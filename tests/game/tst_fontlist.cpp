// Tests which fonts the game lists, under the machine's own fontconfig with a user configuration of
// its own: at start the game's font alone, none of the machine's read or mapped, while the user's
// rendering preference (here antialiasing off, which Debian leaves on) still shapes the text; and
// a character the game's font lacks brings the machine's fonts in, so that it is drawn all the same.
#include <app/application.h>
#include <assets/assets.h>
#include <forms/fontlist.h>
#include <forms/form.h>
#include <forms/program.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Qt's own names for the fontconfig aliases, which it registers whatever fonts there are.
const QStringList kAliases = {QStringLiteral("Serif"), QStringLiteral("Sans Serif"),
                              QStringLiteral("Monospace")};

QStringList listedFamilies()
{
    QStringList families = QFontDatabase::families();
    for (const QString &alias : kAliases)
        families.removeAll(alias);
    return families;
}

// The font files of the machine the process has mapped.
QStringList mappedFontFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    QStringList files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int path = line.indexOf('/');
        const QByteArray file = path < 0 ? QByteArray() : line.mid(path).toLower();
        if (file.endsWith(".ttf") || file.endsWith(".otf") || file.endsWith(".pfb") ||
            file.endsWith(".pcf.gz"))
            files << QString::fromLocal8Bit(line.mid(path));
    }
    files.removeDuplicates();
    return files;
}

// A line of text in the program's font, black on white.
QImage drawnText(const QString &text)
{
    QImage image(160, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(QApplication::font());
    painter.setPen(Qt::black);
    painter.drawText(QPoint(4, 16), text);
    painter.end();
    return image;
}

} // namespace

class TestFontList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theGamesFontAlone();
    void theUsersPreferencesApply();
    void aCharacterTheFontLacksIsDrawn();

private:
    std::unique_ptr<forms::Program> program_;
    QStringList own_;
};

void TestFontList::initTestCase()
{
    program_ = std::make_unique<forms::Program>(quib::application());
    program_->start();
    // Every window of the game drawn once, its story, captions and menus laid out.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->grab();
    const int id = QFontDatabase::addApplicationFontFromData(assets::font());
    own_ = QFontDatabase::applicationFontFamilies(id);
    QFontDatabase::removeApplicationFont(id);
    QVERIFY(!own_.isEmpty());
}

// Only the game's own families, and no font file of the machine mapped, though the machine has fonts
// (fontconfig-config depends on one).
void TestFontList::theGamesFontAlone()
{
    QCOMPARE(listedFamilies(), own_);
    QCOMPARE(mappedFontFiles(), QStringList());
    QCOMPARE(QFontInfo(QApplication::font()).family(), own_.first());
}

// Antialiasing off, the user's choice: the text is black and white, without the greys of its edges.
void TestFontList::theUsersPreferencesApply()
{
    const QImage text = drawnText(QStringLiteral("Look at the bucket"));
    int black = 0, grey = 0;
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            const QRgb c = text.pixel(x, y) & 0xffffff;
            black += c == 0;
            grey += c != 0 && c != 0xffffff;
        }
    QVERIFY(black > 0);
    QVERIFY2(grey == 0,
             qPrintable(QStringLiteral("%1 grey pixels: the user's choice was not applied").arg(grey)));
}

// U+00E9 and U+2192 are not in the game's font; the machine's DejaVu Sans has both.
void TestFontList::aCharacterTheFontLacksIsDrawn()
{
    const QString text = QStringLiteral("caf\u00e9 \u2192");
    const QFontMetrics metrics(QApplication::font());
    forms::listMachineFontsFor({QStringLiteral("only ASCII")}, assets::font());
    QCOMPARE(listedFamilies(), own_);
    forms::listMachineFontsFor({text}, assets::font());
    QVERIFY2(listedFamilies().size() > own_.size(), qPrintable(listedFamilies().join(u',')));
    QVERIFY(QFontMetrics(QApplication::font()).inFontUcs4(0xe9));
    QVERIFY(QFontMetrics(QApplication::font()).inFontUcs4(0x2192));
    // Still the game's font for everything it has.
    QCOMPARE(QFontInfo(QApplication::font()).family(), own_.first());
    // The fallback's glyphs, not the empty box of a missing one: the two differ.
    QVERIFY(drawnText(QStringLiteral("\u00e9")) != drawnText(QStringLiteral("\U0010fffd")));
}

// The user's configuration, read through the machine's (its 50-user.conf includes it), and the
// game's start as forms::run makes it, before the toolkit exists.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath(QStringLiteral("fontconfig")))
        qFatal("cannot make a configuration folder");
    QFile user(home.filePath(QStringLiteral("fontconfig/fonts.conf")));
    if (!user.open(QIODevice::WriteOnly) ||
        user.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                   "  <match target=\"font\"><edit name=\"antialias\" "
                   "mode=\"assign\"><bool>false</bool></edit></match>\n"
                   "</fontconfig>\n") < 0)
        qFatal("cannot write the user's configuration");
    user.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qunsetenv("FONTCONFIG_FILE");
    if (!qEnvironmentVariableIsSet("SKIPIT"))
        forms::listOwnFontsAlone();
    QApplication application(argc, argv);
    TestFontList test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontlist.moc"
