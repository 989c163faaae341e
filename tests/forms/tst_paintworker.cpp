// Painting with no room left for a new thread. Qt's raster engine splits a large fill, a converted
// or an enlarged picture over the global thread pool and waits for it; once the paint worker runs,
// each of them completes, although the address space has been cut to less than a thread's stack.
// Without the worker the first of them waits forever for a thread that cannot start, and the test
// runs into its time limit.
#include <forms/paintworker.h>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <sys/resource.h>

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255);

// The picture every row draws: a farmyard's size, one colour.
QImage picture()
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(kRed);
    return image;
}

qint64 addressSpaceBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// While it lives, the address space may grow by less than the smallest thread's stack (the paint
// worker's, 1 MiB): no thread can be started, yet the paints have room for their own buffers.
class Squeeze
{
public:
    Squeeze()
    {
        const qint64 size = addressSpaceBytes();
        const rlimit limit{.rlim_cur = rlim_t(size + 768 * 1024), .rlim_max = RLIM_INFINITY};
        ok_ = size > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~Squeeze()
    {
        const rlimit none{.rlim_cur = RLIM_INFINITY, .rlim_max = RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &none);
    }
    Squeeze(const Squeeze &) = delete;
    Squeeze &operator=(const Squeeze &) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

enum class Paint { Picture, EnlargedInRegion, RoundedFrame, Conversion };

} // namespace

Q_DECLARE_METATYPE(Paint)
Q_DECLARE_METATYPE(QImage::Format)

class PaintWorkerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { forms::startPaintWorker(); }

    void paintsWithoutANewThread_data()
    {
        QTest::addColumn<Paint>("paint");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QPoint>("at");     // a pixel the paint covers
        QTest::addColumn<QColor>("corner"); // the bottom-left pixel after the paint
        QTest::newRow("picture onto a 16-bit screen's pixels")
            << Paint::Picture << QImage::Format_RGB16 << QPoint(300, 150) << kBlue;
        QTest::newRow("picture onto a 30-bit screen's pixels")
            << Paint::Picture << QImage::Format_RGB30 << QPoint(300, 150) << kBlue;
        QTest::newRow("picture enlarged twice in a region of two rectangles")
            << Paint::EnlargedInRegion << QImage::Format_RGB32 << QPoint(600, 350) << kBlue;
        QTest::newRow("smooth rounded frame at twice the size")
            << Paint::RoundedFrame << QImage::Format_ARGB32_Premultiplied << QPoint(320, 200) << kBlue;
        QTest::newRow("large picture converted to 16 bits")
            << Paint::Conversion << QImage::Format_RGB16 << QPoint(300, 150) << kRed;
    }

    void paintsWithoutANewThread()
    {
        QFETCH(Paint, paint);
        QFETCH(QImage::Format, format);
        QFETCH(QPoint, at);
        QFETCH(QColor, corner);
        QImage target(640, 400, format);
        target.fill(kBlue);
        const QImage drawn = picture();
        QImage large(640, 400, QImage::Format_RGB32);
        large.fill(kRed);
        {
            Squeeze squeeze;
            QVERIFY(squeeze.ok());
            if (paint == Paint::Conversion) {
                target = large.convertToFormat(format);
            } else {
                QPainter painter(&target);
                switch (paint) {
                case Paint::Picture:
                    painter.drawImage(QPoint(0, 0), drawn);
                    break;
                case Paint::EnlargedInRegion:
                    painter.setClipRegion(QRegion(0, 0, 640, 200) + QRegion(100, 200, 540, 200));
                    painter.drawImage(QRect(0, 0, 640, 400), drawn);
                    break;
                case Paint::RoundedFrame:
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.scale(2, 2);
                    painter.setBrush(kRed);
                    painter.drawRoundedRect(QRectF(10.5, 10.5, 300, 180), 20, 20);
                    break;
                case Paint::Conversion:
                    break;
                }
            }
        }
        QCOMPARE(target.pixelColor(at).toRgb(), kRed);
        QCOMPARE(target.pixelColor(QPoint(0, 399)).toRgb(), corner);
    }
};

QTEST_MAIN(PaintWorkerTest)
#include "tst_paintworker.moc"
