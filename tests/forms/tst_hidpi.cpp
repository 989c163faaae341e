// Tests drawing at twice the density: every picture pixel, unscaled or stretched, comes out as a sharp
// block of one colour, with no blended colours at its edges, and transparent pixels show the back colour.
#include "fixture.h"

#include <QTest>

using namespace fixture;

namespace {

const QColor kBack(255, 255, 255);

// Six colours that no blend of two others gives, and one transparent pixel.
QImage pattern()
{
    const QColor colours[] = {QColor(255, 0, 0),   QColor(0, 0, 255),  QColor(0, 200, 0),
                              QColor(0, 0, 0),     Qt::transparent,    QColor(255, 255, 0),
                              QColor(128, 0, 255), QColor(255, 0, 255)};
    QImage image(4, 2, QImage::Format_ARGB32);
    for (int i = 0; i < 8; ++i)
        image.setPixelColor(i % 4, i / 4, colours[i]);
    return image;
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void picturesStaySharp_data();
    void picturesStaySharp();
};

void TestHiDpi::picturesStaySharp_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at"); // the control's top-left corner, in pixels
    QTest::addColumn<int>("block"); // how many pixels a picture pixel covers, before the density
    QTest::newRow("unscaled") << "imgPlain" << QPoint(3, 5) << 1;
    QTest::newRow("stretched three times") << "imgStretched" << QPoint(20, 4) << 3;
}

void TestHiDpi::picturesStaySharp()
{
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(int, block);
    const QImage source = pattern();
    using forms::Kind;
    // clang-format off
    forms::FormDef def{
        .name = "Lens",
        .clientArea = rect(10, 10, 40, 20),
        .backColor = kBack,
        .elements = {
            {.kind = Kind::Image, .name = "imgPlain", .place = rect(3, 5, 4, 2), .picture = source},
            {.kind = Kind::Image, .name = "imgStretched", .place = rect(20, 4, 12, 6), .picture = source, .stretch = true},
        },
    };
    // clang-format on
    forms::Program program(application({forms::WindowType{def, {}}}, "Lens"));
    program.start();
    forms::Form &lens = program.form("Lens");
    QVERIFY(QTest::qWaitForWindowExposed(&lens));
    QCOMPARE(lens.image(name).bounds(), QRect(at, source.size() * block));

    const QPixmap grab = lens.surface().grab();
    QCOMPARE(grab.devicePixelRatio(), 2.0); // else the case proves nothing
    const QImage shown = grab.toImage();
    QCOMPARE(shown.size(), QSize(80, 40));
    const int side = 2 * block;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QColor pixel = source.pixelColor(x, y);
            const QColor expected = pixel.alpha() == 0 ? kBack : pixel;
            const QPoint corner = 2 * at + QPoint(x, y) * side;
            for (int dy = 0; dy < side; ++dy)
                for (int dx = 0; dx < side; ++dx)
                    QVERIFY2(shown.pixelColor(corner + QPoint(dx, dy)).toRgb() == expected.toRgb(),
                             qPrintable(QStringLiteral("picture pixel %1,%2 at device pixel %3,%4")
                                            .arg(x)
                                            .arg(y)
                                            .arg(corner.x() + dx)
                                            .arg(corner.y() + dy)));
        }
    }
    // The back colour right up to the control's edges: nothing bleeds out.
    const QRect device(2 * at, source.size() * side);
    for (int y = device.top() - 1; y <= device.bottom() + 1; ++y)
        for (int x = device.left() - 1; x <= device.right() + 1; ++x)
            if (!device.contains(x, y))
                QCOMPARE(shown.pixelColor(x, y).toRgb(), kBack.toRgb());
}

// The density must be set before the application exists.
int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
