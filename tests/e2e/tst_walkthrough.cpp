// The walkthrough every desktop test plays (walkthrough.txt) held against the model of the game: its
// windows, buttons and things where the model puts them, and each step of the game, replayed on the
// model's rules, listing and showing what the model says, from the hand-over to the win.
#include <support/model.h>

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTest>
#include <algorithm>

namespace {

struct Row
{
    int line;
    QStringList fields; // the kind first
};

// The file's rows: fields split at "|", the spaces around them dropped; "#" opens a comment line.
QList<Row> readRows()
{
    QFile file(QStringLiteral(WALKTHROUGH_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", WALKTHROUGH_FILE);
    QList<Row> rows;
    int line = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        ++line;
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        Row row{line, text.split(u'|')};
        for (QString &field : row.fields)
            field = field.trimmed();
        rows << row;
    }
    return rows;
}

QList<Row> rowsOf(const QString &kind)
{
    QList<Row> found;
    for (const Row &row : readRows())
        if (row.fields.front() == kind)
            found << row;
    return found;
}

QString where(const Row &row)
{
    return QStringLiteral("walkthrough.txt:%1: %2").arg(row.line).arg(row.fields.join(QStringLiteral(" | ")));
}

// "left | top | width | height" from field `from` on.
QRect rectAt(const Row &row, int from)
{
    return QRect(row.fields.value(from).toInt(), row.fields.value(from + 1).toInt(),
                 row.fields.value(from + 2).toInt(), row.fields.value(from + 3).toInt());
}

QString spoken(const QString &caption)
{
    return QString(caption).remove(u'&'); // the access key's mark is not read out
}

// The scene's things as a screen reader lists them: the shown pictures, top to bottom, then left to
// right.
QStringList shownThings(const model::Flags &flags)
{
    QList<const model::Picture *> shown;
    for (const model::Picture &p : model::kScenePictures)
        if (flags.shows(QString::fromLatin1(p.name)))
            shown << &p;
    std::stable_sort(shown.begin(), shown.end(), [](const model::Picture *l, const model::Picture *r) {
        return l->rect.top() != r->rect.top() ? l->rect.top() < r->rect.top()
                                              : l->rect.left() < r->rect.left();
    });
    QStringList names;
    for (const model::Picture *p : shown)
        names << p->accessibleName;
    return names;
}

// The flags with the fire on its other frame, while it burns.
model::Flags otherFrame(model::Flags flags)
{
    if (flags.burning()) {
        std::swap(flags.fire1, flags.fire2);
        std::swap(flags.timer1, flags.timer2);
    }
    return flags;
}

const model::Menu *menuNamed(const char *name)
{
    for (const model::Menu &menu : model::kMenus)
        if (name && qstrcmp(menu.name, name) == 0)
            return &menu;
    return nullptr;
}

} // namespace

class WalkthroughTest : public QObject
{
    Q_OBJECT

private slots:
    void app()
    {
        const QList<Row> rows = rowsOf(QStringLiteral("app"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().fields.mid(1),
                 (QStringList{model::kAppTitle, QStringLiteral(QUIB_EXECUTABLE_NAME),
                              QStringLiteral(QUIB_DESKTOP_ID)}));
    }

    void windows()
    {
        QMap<QString, QRect> areas;
        for (const Row &row : rowsOf(QStringLiteral("window"))) {
            QVERIFY2(row.fields.size() == 7, qPrintable(where(row)));
            QVERIFY2(!areas.contains(row.fields[1]), qPrintable(where(row)));
            QCOMPARE(row.fields[2], model::kCaption);
            areas[row.fields[1]] = rectAt(row, 3);
        }
        const QMap<QString, QRect> expected{{QStringLiteral("intro"), model::kIntroClientArea},
                                            {QStringLiteral("scene"), model::kSceneClientArea}};
        QCOMPARE(areas, expected);
    }

    void story()
    {
        const QList<Row> rows = rowsOf(QStringLiteral("story"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().fields.mid(1), QStringList{model::kStory});
    }

    // Every button of both windows, in the tab order of its window.
    void buttons()
    {
        QStringList seen, expected;
        for (const Row &row : rowsOf(QStringLiteral("button"))) {
            QVERIFY2(row.fields.size() == 7, qPrintable(where(row)));
            const QRect r = rectAt(row, 3);
            seen << QStringLiteral("%1 %2 %3,%4 %5x%6")
                        .arg(row.fields[1], row.fields[2])
                        .arg(r.left())
                        .arg(r.top())
                        .arg(r.width())
                        .arg(r.height());
        }
        auto describe = [](const QString &window, const model::Button &b) {
            return QStringLiteral("%1 %2 %3,%4 %5x%6")
                .arg(window, spoken(b.caption))
                .arg(b.rect.left())
                .arg(b.rect.top())
                .arg(b.rect.width())
                .arg(b.rect.height());
        };
        expected << describe(QStringLiteral("intro"), model::kBeginButton);
        for (const model::Button &b : model::kSceneButtons)
            expected << describe(QStringLiteral("scene"), b);
        QCOMPARE(seen, expected);
    }

    // Each thing of the scene once, its place the extent of its pictures (both frames of the fire),
    // and the popup its press opens named as the model's menu.
    void things()
    {
        struct Thing
        {
            QRect rect;
            QString popup;
            int pictures = 0;
        };
        QMap<QString, Thing> expected;
        for (const model::Picture &p : model::kScenePictures) {
            Thing &thing = expected[p.accessibleName];
            thing.rect |= p.rect;
            const model::Menu *menu = menuNamed(p.menu);
            const QString popup = menu ? menu->caption : QStringLiteral("-");
            QVERIFY2(thing.pictures == 0 || thing.popup == popup, qPrintable(p.accessibleName));
            thing.popup = popup;
            ++thing.pictures;
        }
        QMap<QString, QString> seen, wanted;
        for (const Row &row : rowsOf(QStringLiteral("thing"))) {
            QVERIFY2(row.fields.size() == 7, qPrintable(where(row)));
            QVERIFY2(!seen.contains(row.fields[1]), qPrintable(where(row)));
            const QRect r = rectAt(row, 3);
            seen[row.fields[1]] = QStringLiteral("%1 %2,%3 %4x%5")
                                      .arg(row.fields[2])
                                      .arg(r.left())
                                      .arg(r.top())
                                      .arg(r.width())
                                      .arg(r.height());
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            wanted[it.key()] = QStringLiteral("%1 %2,%3 %4x%5")
                                   .arg(it->popup)
                                   .arg(it->rect.left())
                                   .arg(it->rect.top())
                                   .arg(it->rect.width())
                                   .arg(it->rect.height());
        QCOMPARE(seen, wanted);

        // The thing that turns on its own is the one drawn in more than one picture, its frames.
        QStringList turning;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (it->pictures > 1)
                turning << it.key();
        QStringList turns;
        for (const Row &row : rowsOf(QStringLiteral("turns")))
            turns << row.fields.mid(1);
        QCOMPARE(turns, turning);
    }

    // A spot is on the scene and reaches nothing there, whatever the puzzle's state.
    void spots()
    {
        const QList<Row> rows = rowsOf(QStringLiteral("spot"));
        QVERIFY(!rows.isEmpty());
        for (const Row &row : rows) {
            QVERIFY2(row.fields.size() == 4, qPrintable(where(row)));
            const QPoint at(row.fields[2].toInt(), row.fields[3].toInt());
            QVERIFY2(QRect(QPoint(), model::kSceneClientArea.size()).contains(at), qPrintable(where(row)));
            for (const model::Button &b : model::kSceneButtons)
                QVERIFY2(!b.rect.contains(at), qPrintable(where(row)));
            for (model::State state : {model::State::Burning, model::State::Between, model::State::Carrying,
                                       model::State::Doused, model::State::Won}) {
                const model::Picture *hit = model::pictureAt(at, model::flagsIn(state));
                QVERIFY2(!hit, qPrintable(where(row) + QStringLiteral(": reaches %1 in %2")
                                                           .arg(hit ? hit->name : "", model::name(state))));
                QVERIFY2(!model::pictureAt(at, otherFrame(model::flagsIn(state))), qPrintable(where(row)));
            }
        }
    }

    // The steps, replayed on the model from the scene's first showing: each list of things, each
    // popup's items and the thing a press reaches on either frame of the fire, each box in its turn,
    // every verb of every thing chosen once, and the game ended by the last box.
    void steps()
    {
        model::State state = model::State::Burning;
        QList<model::BoxText> boxes; // still to come from the last verb
        QList<model::State> during;
        std::optional<model::State> after = state;
        QSet<QString> chosen;
        auto now = [&] { return boxes.isEmpty() ? *after : during.front(); };

        for (const Row &row : readRows()) {
            const QString &kind = row.fields.front();
            const QString at = where(row);
            if (kind == QLatin1String("things")) {
                QVERIFY2(now() != model::State::Ended, qPrintable(at));
                QCOMPARE(row.fields.value(1).split(QStringLiteral(", ")), shownThings(model::flagsIn(now())));
            } else if (kind == QLatin1String("choose")) {
                QVERIFY2(row.fields.size() == 5, qPrintable(at));
                QVERIFY2(boxes.isEmpty(), qPrintable(at + QStringLiteral(": a box is still open")));
                state = *after;
                const QStringList xy = row.fields[4].split(u' ');
                const QPoint press(xy.value(0).toInt(), xy.value(1).toInt());
                const model::Flags flags = model::flagsIn(state);
                for (const model::Flags &f : {flags, otherFrame(flags)}) {
                    const model::Picture *hit = model::pictureAt(press, f);
                    QVERIFY2(hit, qPrintable(at + QStringLiteral(": the press reaches nothing")));
                    QCOMPARE(hit->accessibleName, row.fields[1]);
                }
                const model::Picture *hit = model::pictureAt(press, flags);
                const model::Menu *menu = menuNamed(hit->menu);
                QVERIFY2(menu, qPrintable(at + QStringLiteral(": the thing opens no popup")));
                const QStringList listed = model::listing(QString::fromLatin1(menu->name), state);
                QCOMPARE(row.fields[3].split(QStringLiteral(", ")), listed);
                QString item;
                for (const model::Item &i : menu->items)
                    if (i.caption == row.fields[2])
                        item = QString::fromLatin1(i.name);
                QVERIFY2(!item.isEmpty() && listed.contains(row.fields[2]), qPrintable(at));
                QVERIFY2(!chosen.contains(item), qPrintable(at + QStringLiteral(": chosen before")));
                chosen << item;
                const model::VerbRun run = model::verbRun(item, state);
                QVERIFY2(run.after, qPrintable(at));
                boxes = run.boxes;
                during = run.during;
                after = run.after;
            } else if (kind == QLatin1String("box")) {
                QVERIFY2(row.fields.size() == 3, qPrintable(at));
                QVERIFY2(!boxes.isEmpty(), qPrintable(at + QStringLiteral(": no box is due")));
                QCOMPARE(row.fields[1], boxes.front().title);
                QCOMPARE(row.fields[2], boxes.front().text);
                boxes.removeFirst();
                during.removeFirst();
            }
        }
        QVERIFY2(boxes.isEmpty(), "the walkthrough stops with a box still due");
        QCOMPARE(*after, model::State::Ended);

        QSet<QString> every;
        for (const model::Menu &menu : model::kMenus)
            for (const model::Item &i : menu.items)
                every << QString::fromLatin1(i.name);
        QCOMPARE(chosen, every);
    }
};

QTEST_GUILESS_MAIN(WalkthroughTest)
#include "tst_walkthrough.moc"
