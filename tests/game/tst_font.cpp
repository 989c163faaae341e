// The game draws its texts in its own font, whatever fonts the machine has: the intro, a popup and a
// message box, drawn by the real game under a fontconfig that offers DejaVu (the fonts the game's
// places were made for), only Liberation, or no font at all, are the same picture, pixel for pixel,
// and every text in them is set in the game's own Quib Sans (made from DejaVu Sans) of printable
// ASCII alone; and that font draws as the installed DejaVu Sans does.
//
// Each drawing is made by this program run again (QUIB_DRAW_TO names its folder) under a private
// FONTCONFIG_FILE, as fontconfig reads its configuration once per process.
#include "player.h"

#include <app/application.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// How a widget's text is set: the family fontconfig matched, its pixel size, and whether the font
// holds more than printable ASCII (the system's DejaVu Sans would; the game's does not).
QString describeFont(const QString &what, const QWidget &widget)
{
    const QFontInfo info(widget.font());
    const QRawFont raw = QRawFont::fromFont(widget.font());
    return QStringLiteral("%1: %2 %3px, %4")
        .arg(what, info.family())
        .arg(info.pixelSize())
        .arg(raw.supportsCharacter(QChar(0xE9)) ? QStringLiteral("beyond ASCII")
                                                : QStringLiteral("printable ASCII"));
}

// The child's part: plays to the first box, saving the intro, the popup and the box as drawn, and
// writes which families the machine offers (before the game adds its own) and how each text is set
// to fonts.txt.
int drawTexts(const QString &folder)
{
    QStringList report;
    QStringList families = QFontDatabase::families();
    report << QStringLiteral("families: %1").arg(families.join(QStringLiteral(", ")));

    forms::Program program(quib::application());
    program.start();
    forms::Form &intro = program.form("Form1");
    if (!QTest::qWaitForWindowExposed(&intro))
        return 3;
    intro.grab().save(folder + QStringLiteral("/intro.png"));
    report << describeFont(QStringLiteral("story"), intro.textBox("txtIntro"));
    report << describeFont(QStringLiteral("BEGIN"), intro.commandButton(model::kBeginButton.name));

    intro.commandButton(model::kBeginButton.name).click();
    forms::Form &scene = program.form("Form2");
    if (!QTest::qWaitForWindowExposed(&scene))
        return 4;
    game::Player player(program);
    player.whilePopupOpen([&](QMenu &menu) {
        menu.grab().save(folder + QStringLiteral("/popup.png"));
        report << describeFont(QStringLiteral("popup"), menu);
    });
    player.whileBoxOpen([&](QMessageBox &box) {
        box.grab().save(folder + QStringLiteral("/box.png"));
        for (const QLabel *label : box.findChildren<QLabel *>())
            if (label->text() == model::kWaterLook)
                report << describeFont(QStringLiteral("box's prompt"), *label);
        for (const QAbstractButton *button : box.buttons())
            report << describeFont(QStringLiteral("box's button"), *button);
    });
    player.pressOn("water", model::kLookAt);

    QFile file(folder + QStringLiteral("/fonts.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return 5;
    file.write(report.join(QLatin1Char('\n')).toUtf8() + '\n');
    return 0;
}

} // namespace

class FontTest : public QObject
{
    Q_OBJECT

    QTemporaryDir scratch{QDir::tempPath() + QStringLiteral("/quib-font-XXXXXX")};

    struct Drawing
    {
        QImage intro, popup, box;
        QStringList fonts;    // how each text is set
        QStringList families; // what the machine offered
    };

    // Runs the game under a fontconfig that knows only the fonts in `fontFolder` and reads back
    // what it drew.
    Drawing draw(const QString &name, const QString &fontFolder)
    {
        const QString folder = scratch.filePath(name);
        QDir().mkpath(folder);
        QFile config(folder + QStringLiteral("/fonts.conf"));
        if (!config.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(config.fileName()));
        config.write(
            QStringLiteral(
                "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                "<fontconfig>\n  <dir>%1</dir>\n  <cachedir>%2/cache</cachedir>\n</fontconfig>\n")
                .arg(fontFolder, folder)
                .toUtf8());
        config.close();

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        environment.insert(QStringLiteral("QUIB_DRAW_TO"), folder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        Drawing drawing;
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            qWarning("the game under %s ended with status %d", qPrintable(name), child.exitCode());
            return drawing;
        }
        drawing.intro = QImage(folder + QStringLiteral("/intro.png"));
        drawing.popup = QImage(folder + QStringLiteral("/popup.png"));
        drawing.box = QImage(folder + QStringLiteral("/box.png"));
        QFile report(folder + QStringLiteral("/fonts.txt"));
        if (report.open(QIODevice::ReadOnly)) {
            drawing.fonts = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (!drawing.fonts.isEmpty())
                drawing.families = drawing.fonts.takeFirst().mid(10).split(QStringLiteral(", "));
        }
        return drawing;
    }

    static QString firstDifference(const QImage &got, const QImage &want)
    {
        if (got.size() != want.size())
            return QStringLiteral("%1 x %2 pixels, not %3 x %4")
                .arg(got.width())
                .arg(got.height())
                .arg(want.width())
                .arg(want.height());
        const QImage a = got.convertToFormat(QImage::Format_RGB32);
        const QImage b = want.convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        QPoint first;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                    first = QPoint(x, y);
        if (differing == 0)
            return {};
        return QStringLiteral("%1 pixels differ, the first at (%2, %3)")
            .arg(differing)
            .arg(first.x())
            .arg(first.y());
    }

    Drawing reference;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        reference = draw(QStringLiteral("dejavu"), QStringLiteral(DEJAVU_DIR));
        QVERIFY2(!reference.intro.isNull() && !reference.popup.isNull() && !reference.box.isNull(),
                 "the game drew nothing with DejaVu installed");
        // The private configuration is in force: the machine offers DejaVu's families.
        QVERIFY2(reference.families.contains(QStringLiteral("DejaVu Serif")),
                 qPrintable(reference.families.join(", ")));
    }

    // The game's font draws as the DejaVu Sans it is made from, under the machine's own fontconfig:
    // every printable character and the words in which DejaVu joins f with f, i or l, regular at 11
    // pixels (every text) and in its own bold face at 15 (the size a box's title is measured at).
    // tests/e2e/fonts.py runs this on the xcb platform too, where the machine's hinting applies.
    void drawsAsDejaVu_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("text");
        QString ascii;
        for (char c = ' '; c <= '~'; ++c)
            ascii += QLatin1Char(c);
        const QString joined = QStringLiteral("finally flames off affix baffled Office");
        QTest::newRow("regular, printable ASCII") << false << 11 << ascii;
        QTest::newRow("regular, f joined") << false << 11 << joined;
        QTest::newRow("bold, printable ASCII") << true << 15 << ascii;
        QTest::newRow("bold, f joined") << true << 15 << joined;
    }

    void drawsAsDejaVu()
    {
        QFETCH(bool, bold);
        QFETCH(int, pixels);
        QFETCH(QString, text);
        // The game's look, its font registered as the game registers it.
        const forms::Program program(quib::application());
        QCOMPARE(QApplication::font().families(), QStringList{QStringLiteral("Quib Sans")});
        const auto draw = [&](const QFont &font) {
            const QFontMetrics metrics(font);
            QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(2, 2 + metrics.ascent(), text);
            return image;
        };
        QList<QImage> drawings;
        for (const QString &family : {QStringLiteral("Quib Sans"), QStringLiteral("DejaVu Sans")}) {
            QFont font(family);
            font.setPixelSize(pixels);
            font.setBold(bold);
            // Set in a face of that family of its own, not one made bold from the regular face.
            const QRawFont raw = QRawFont::fromFont(font);
            QCOMPARE(raw.familyName(), family);
            QCOMPARE(raw.weight() >= QFont::Bold, bold);
            drawings << draw(font);
        }
        const QString difference = firstDifference(drawings[0], drawings[1]);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void sameTexts_data()
    {
        QTest::addColumn<QString>("fonts");   // the one folder fontconfig reads
        QTest::addColumn<QString>("offered"); // a family it then offers, or none
        QTest::newRow("DejaVu installed") << QStringLiteral(DEJAVU_DIR) << QStringLiteral("DejaVu Sans Mono");
        QTest::newRow("Liberation only")
            << QStringLiteral(LIBERATION_DIR) << QStringLiteral("Liberation Sans");
        QTest::newRow("no font at all") << scratch.filePath(QStringLiteral("empty")) << QString();
    }

    void sameTexts()
    {
        QFETCH(QString, fonts);
        QFETCH(QString, offered);
        QDir().mkpath(fonts);

        const Drawing drawing = draw(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'), fonts);
        QVERIFY2(!drawing.fonts.isEmpty(), "the game drew nothing");
        // Fontconfig names its generic families even when it has no font to give for them.
        QStringList real = drawing.families;
        for (const char *generic : {"Monospace", "Sans Serif", "Serif"})
            real.removeAll(QString::fromLatin1(generic));
        if (offered.isEmpty())
            QVERIFY2(real.isEmpty(), qPrintable(real.join(", ")));
        else
            QVERIFY2(drawing.families.contains(offered), qPrintable(drawing.families.join(", ")));
        if (offered != QStringLiteral("DejaVu Sans Mono"))
            QVERIFY2(!drawing.families.contains(QStringLiteral("DejaVu Serif")),
                     qPrintable(drawing.families.join(", ")));

        const QString intro = firstDifference(drawing.intro, reference.intro);
        QVERIFY2(intro.isEmpty(), qPrintable(QStringLiteral("the intro: ") + intro));
        const QString popup = firstDifference(drawing.popup, reference.popup);
        QVERIFY2(popup.isEmpty(), qPrintable(QStringLiteral("the popup: ") + popup));
        const QString box = firstDifference(drawing.box, reference.box);
        QVERIFY2(box.isEmpty(), qPrintable(QStringLiteral("the box: ") + box));

        // Every text in the game's font, at the 11 pixels its places are made for: its texts are set
        // in the game's own Quib Sans, never in one the machine offers.
        const QStringList texts = {QStringLiteral("story"), QStringLiteral("BEGIN"), QStringLiteral("popup"),
                                   QStringLiteral("box's prompt"), QStringLiteral("box's button")};
        QCOMPARE(drawing.fonts.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(drawing.fonts[i], texts[i] + QStringLiteral(": Quib Sans 11px, printable ASCII"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("QUIB_DRAW_TO"))
        return drawTexts(qEnvironmentVariable("QUIB_DRAW_TO"));
    FontTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_font.moc"
