// quib-art OUTDIR: draws every picture of the game and writes its stored file into OUTDIR.
#include "pictures.h"
#include "store.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <functional>

// Works through a table of file names and writer callbacks in order. Pictures are drawn as their
// entry runs, apart from the bucket, which is drawn once beforehand because two files are made
// from it. A failed entry is reported and counted but does not stop the ones after it. The exit
// code is 0 when everything was written, 1 when the folder or some file failed, and 2 for a wrong
// argument count.
int main(int argc, char *argv[])
{
    // Some pictures are drawn with fonts, which need a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the variable must be set before it; a value
    // already in the environment is kept.
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: quib-art OUTDIR\n");
        return 2;
    }
    const QDir outDir(args.at(1));
    // mkpath also creates missing parent folders and succeeds when the folder already exists, so
    // repeated runs can share one.
    if (!outDir.mkpath(".")) {
        std::fprintf(stderr, "%s: cannot create the folder\n", qPrintable(args.at(1)));
        return 1;
    }

    struct Output
    {
        const char *file;
        std::function<bool(const QString &)> write;
    };
    // Two of the callbacks below hold this by reference, so it has to outlive the table.
    const QImage bucket = art::drawBucket();
    const Output outputs[] = {
        {"background.bmp", [](const QString &p) { return art::writeBmp(art::drawBackground(), p); }},
        {"sun.bmp", [](const QString &p) { return art::writeBmp(art::drawSun(), p); }},
        {"bucket.bmp", [&](const QString &p) { return art::writeBmp(bucket, p); }},
        {"bucket.gif", [&](const QString &p) { return art::writeGif(bucket, art::White, p); }},
        {"fire1.gif", [](const QString &p) { return art::writeGif(art::drawFire1(), 9, p); }},
        {"fire2.gif", [](const QString &p) { return art::writeGif(art::drawFire2(), 9, p); }},
        {"washedout.gif", [](const QString &p) { return art::writeGif(art::drawWashedOut(), 19, p); }},
        {"quib.jpg", [](const QString &p) { return art::writeProgressiveJpeg(art::drawCreature(), p); }},
        {"title.bmp", [](const QString &p) { return art::writeBmp(art::drawTitle(), p); }},
    };

    int failures = 0;
    for (const Output &output : outputs) {
        const QString path = outDir.filePath(QString::fromLatin1(output.file));
        if (output.write(path)) {
            std::printf("wrote %s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "failed to write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
