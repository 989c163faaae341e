// Checks the game's compiled Windows resources byte by byte: the icon group with its three images
// and the version record, as windres writes them into a .res file.
#include <app/version.h>

#include <support/bytes.h>

#include <QFile>
#include <QtTest>

#include <optional>

using testsupport::le16;
using testsupport::le32;

namespace {

// Rounds up to the next multiple of four and leaves aligned offsets alone: 38 becomes 40, 40 stays
// 40. The result is relative to the start of the buffer, so a caller must pass offsets into data
// that itself begins on a 32-bit boundary.
qsizetype align4(qsizetype at)
{
    return (at + 3) & ~qsizetype(3);
}

// A NUL-terminated UTF-16 string at `at`; moves `at` past the terminator.
std::optional<QString> utf16z(const QByteArray &bytes, qsizetype &at)
{
    QString text;
    // Both bytes of a unit must lie inside the buffer, so an odd byte at the end is never read.
    // Running out before a NUL gives nullopt, which differs from an empty string, a valid result.
    for (; at + 1 < bytes.size(); at += 2) {
        const auto unit = char16_t(le16(bytes, at));
        if (unit == 0) {
            at += 2;
            return text;
        }
        text.append(QChar(unit));
    }
    return std::nullopt;
}

// One entry of a .res file, with its type and name written as "3" for a number, "\"X\"" for a name.
struct Resource
{
    QString type;
    QString name;
    quint32 language = 0;
    QByteArray data;
};

// Reads a type or name field and moves `at` past it without aligning. The caller aligns once after
// both fields, because padding follows the pair and not each field.
std::optional<QString> resourceId(const QByteArray &bytes, qsizetype &at)
{
    if (at + 4 > bytes.size())
        return std::nullopt;
    // The marker 0xFFFF means that a 16-bit number follows; otherwise the same position already
    // holds the first character of a string.
    if (le16(bytes, at) == 0xFFFF) {
        const QString id = QString::number(le16(bytes, at + 2));
        at += 4;
        return id;
    }
    const auto text = utf16z(bytes, at);
    // The quotes keep a resource named with the text 3 distinct from one numbered 3, so find()
    // cannot confuse them.
    return text ? std::optional(QLatin1Char('"') + *text + QLatin1Char('"')) : std::nullopt;
}

// A .res file is a sequence of resource headers, each followed by its data, all 32-bit aligned.
std::optional<QList<Resource>> parseResources(const QByteArray &bytes, QString *error)
{
    QList<Resource> resources;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // The two size fields take eight bytes and must be present before either is read.
        if (at + 8 > bytes.size()) {
            *error = QStringLiteral("truncated header at %1").arg(at);
            return std::nullopt;
        }
        const qsizetype dataSize = le32(bytes, at);
        const qsizetype headerSize = le32(bytes, at + 4);
        qsizetype field = at + 8;
        const auto type = resourceId(bytes, field);
        // The name starts where the type ended. A failed type makes the name fail too, so testing
        // `name` alone below covers both.
        const auto name = type ? resourceId(bytes, field) : std::nullopt;
        field = align4(field);
        // DataVersion (4 bytes), MemoryFlags (2), LanguageId (2), Version (4), Characteristics (4).
        if (!name || field + 16 != at + headerSize || at + headerSize + dataSize > bytes.size()) {
            *error = QStringLiteral("malformed header at %1").arg(at);
            return std::nullopt;
        }
        // The language follows the four bytes of DataVersion and two of MemoryFlags, hence offset
        // 6.
        resources.append({*type, *name, le16(bytes, field + 6), bytes.mid(at + headerSize, dataSize)});
        // The stored sizes leave out the padding after the data, so it is skipped here. If the
        // last entry has no padding, `at` may pass the end of the file, which simply ends the
        // loop.
        at = align4(at + headerSize + dataSize);
    }
    return resources;
}

// A node of a version record: length, value length, type, key, value and child nodes.
struct VersionNode
{
    QString key;
    quint32 type = 0;
    // As stored in the record: bytes for a binary value, UTF-16 units for text. The size of
    // `value` is always in bytes.
    quint32 valueLength = 0;
    QByteArray value;
    QList<VersionNode> children;

    // A text value (type 1) counts UTF-16 units and ends with a NUL.
    QString text() const
    {
        // The explicit length keeps the terminating NUL in the result, which lets stringTable()
        // check for it before cutting it off.
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(value.constData()), value.size() / 2);
    }
};

// Parses the node at `start` and, by recursion, its children. For the root, the 15 letters of
// VS_VERSION_INFO and their NUL take 32 bytes after the 6-byte header, ending at 38; the value
// starts at 40, its 52 bytes end at 92, and the first child is read from there.
std::optional<VersionNode> parseVersionNode(const QByteArray &bytes, qsizetype start, QString *error)
{
    if (start + 6 > bytes.size()) {
        *error = QStringLiteral("truncated node at %1").arg(start);
        return std::nullopt;
    }
    // The stored length covers the whole node, children included, so `end` is also where the child
    // loop stops.
    const qsizetype end = start + le16(bytes, start);
    VersionNode node;
    node.valueLength = le16(bytes, start + 2);
    node.type = le16(bytes, start + 4);
    qsizetype at = start + 6;
    const auto key = utf16z(bytes, at);
    // Text lengths count two-byte units, so they are doubled to get bytes.
    const qsizetype valueBytes = node.type == 1 ? 2 * node.valueLength : node.valueLength;
    at = align4(at);
    if (!key || end > bytes.size() || at + valueBytes > end) {
        *error = QStringLiteral("malformed node at %1").arg(start);
        return std::nullopt;
    }
    node.key = *key;
    node.value = bytes.mid(at, valueBytes);
    // A node whose value reaches `end` has no children and skips the loop.
    for (at = align4(at + valueBytes); at < end;) {
        // A failing child has already filled in `error`, so the failure is passed up unchanged and
        // no partial tree is returned.
        const auto child = parseVersionNode(bytes, at, error);
        if (!child)
            return std::nullopt;
        node.children.append(*child);
        // A child's length excludes the padding before its next sibling. The loop always advances,
        // since a child with a length too short for its own header and key has been rejected
        // above.
        at = align4(at + le16(bytes, at));
    }
    return node;
}

QStringList keys(const QList<VersionNode> &nodes)
{
    QStringList list;
    for (const VersionNode &node : nodes)
        list.append(node.key);
    return list;
}

// A file that cannot be opened and an empty one both give an empty array, so callers check the
// size.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWinRes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fileStartsWithEmptyEntry();
    void resources_data();
    void resources();
    void noOtherResources();

    void iconImages_data();
    void iconImages();
    void iconGroupHeader();
    void iconGroupEntries_data();
    void iconGroupEntries();

    void versionRoot();
    void fixedFileInfo_data();
    void fixedFileInfo();
    void blockOrder();
    void translation();
    void stringTable();

private:
    const Resource *find(const QString &type, const QString &name) const;
    QByteArray icoImage(int index) const;

    // These three are filled once by initTestCase() and only read afterwards, so the tests do not
    // depend on each other's order.
    QByteArray m_ico;
    QList<Resource> m_resources;
    VersionNode m_version;
};

// Qt Test runs this before the other tests and skips them if it fails, so they can rely on parsed
// data. The resources must be stored before find() can look up the version record.
void TestWinRes::initTestCase()
{
    m_ico = readFile(QStringLiteral(WINRES_ICO_FILE));
    // Six bytes of header and three directory entries of 16 bytes make 54, enough for icoImage()
    // to read any entry from 0 to 2.
    QVERIFY2(m_ico.size() >= 6 + 3 * 16, "cannot read the icon file " WINRES_ICO_FILE);

    const QByteArray res = readFile(QStringLiteral(WINRES_RES_FILE));
    QVERIFY2(!res.isEmpty(), "cannot read the compiled resources " WINRES_RES_FILE);
    QString error;
    const auto resources = parseResources(res, &error);
    QVERIFY2(resources, qPrintable(error));
    m_resources = *resources;

    const Resource *version = find(QStringLiteral("16"), QStringLiteral("1"));
    QVERIFY2(version, "no version record");
    // The record is parsed from its own data, not from the whole file, so its alignment counts
    // from offset 0.
    const auto root = parseVersionNode(version->data, 0, &error);
    QVERIFY2(root, qPrintable(error));
    m_version = *root;
}

// Returns the first match, or null if there is none. The pointer refers into m_resources and stays
// valid only while that list is unchanged.
const Resource *TestWinRes::find(const QString &type, const QString &name) const
{
    for (const Resource &resource : m_resources) {
        if (resource.type == type && resource.name == name)
            return &resource;
    }
    return nullptr;
}

// The bytes of one image as the icon file stores it, found through the file's directory.
QByteArray TestWinRes::icoImage(int index) const
{
    // An entry holds the image size at offset 8 and its file offset at 12. For index 1 the entry
    // starts at 22, so these are read at 30 and 34.
    const qsizetype entry = 6 + 16 * index;
    return m_ico.mid(le32(m_ico, entry + 12), le32(m_ico, entry + 8));
}

void TestWinRes::fileStartsWithEmptyEntry()
{
    // Tools tell a 32-bit .res file from a 16-bit one by this leading empty entry.
    QVERIFY(!m_resources.isEmpty());
    QCOMPARE(m_resources.first().type, QStringLiteral("0"));
    QCOMPARE(m_resources.first().name, QStringLiteral("0"));
    QCOMPARE(m_resources.first().data.size(), 0);
}

void TestWinRes::resources_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");

    QTest::newRow("icon image 30001") << "3"
                                      << "30001";
    QTest::newRow("icon image 30002") << "3"
                                      << "30002";
    QTest::newRow("icon image 30003") << "3"
                                      << "30003";
    QTest::newRow("icon group 1") << "14"
                                  << "1";
    QTest::newRow("version record 1") << "16"
                                      << "1";
}

void TestWinRes::resources()
{
    QFETCH(QString, type);
    QFETCH(QString, name);

    const auto count = std::count_if(m_resources.cbegin(), m_resources.cend(),
                                     [&](const Resource &r) { return r.type == type && r.name == name; });
    // This rules out both missing and duplicate entries, and stops the test before the null result
    // of find() could be dereferenced.
    QCOMPARE(count, 1);
    QCOMPARE(find(type, name)->language, 0u); // neutral
}

void TestWinRes::noOtherResources()
{
    // The empty leading entry and the five of resources_data().
    QCOMPARE(m_resources.size(), 6);
}

void TestWinRes::iconImages_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("icoIndex");
    QTest::addColumn<int>("bytes");

    // Each size is header, palette, colour rows and mask rows, with rows padded to four bytes: 40
    // + 8 + 128 + 128 = 304, 40 + 64 + 512 + 128 = 744, and 40 + 64 + 128 + 64 = 296.
    QTest::newRow("32x32, 2 colours") << "30001" << 0 << 304;
    QTest::newRow("32x32, 16 colours") << "30002" << 1 << 744;
    QTest::newRow("16x16, 16 colours") << "30003" << 2 << 296;
}

void TestWinRes::iconImages()
{
    QFETCH(QString, id);
    QFETCH(int, icoIndex);
    QFETCH(int, bytes);

    const Resource *image = find(QStringLiteral("3"), id);
    QVERIFY(image);
    QCOMPARE(image->data.size(), bytes);
    QCOMPARE(le32(image->data, 0), 40u); // BITMAPINFOHEADER
    QVERIFY2(image->data == icoImage(icoIndex), "the resource differs from the icon file's image");
}

void TestWinRes::iconGroupHeader()
{
    const Resource *group = find(QStringLiteral("14"), QStringLiteral("1"));
    QVERIFY(group);
    // Group entries take 14 bytes, not the 16 of the icon file, because they end in a 2-byte
    // resource id instead of a 4-byte file offset.
    QCOMPARE(group->data.size(), 6 + 3 * 14);
    QCOMPARE(le16(group->data, 0), 0u); // reserved
    QCOMPARE(le16(group->data, 2), 1u); // icons, not cursors
    QCOMPARE(le16(group->data, 4), 3u); // image count
}

void TestWinRes::iconGroupEntries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("width");
    QTest::addColumn<uint>("height");
    QTest::addColumn<uint>("colours");
    QTest::addColumn<uint>("bitCount");
    QTest::addColumn<uint>("bytes");
    QTest::addColumn<uint>("id");

    QTest::newRow("32x32, 2 colours") << 0 << 32u << 32u << 2u << 1u << 304u << 30001u;
    QTest::newRow("32x32, 16 colours") << 1 << 32u << 32u << 16u << 4u << 744u << 30002u;
    QTest::newRow("16x16, 16 colours") << 2 << 16u << 16u << 16u << 4u << 296u << 30003u;
}

void TestWinRes::iconGroupEntries()
{
    QFETCH(int, index);
    QFETCH(uint, width);
    QFETCH(uint, height);
    QFETCH(uint, colours);
    QFETCH(uint, bitCount);
    QFETCH(uint, bytes);
    QFETCH(uint, id);

    const Resource *group = find(QStringLiteral("14"), QStringLiteral("1"));
    QVERIFY(group);
    QVERIFY(group->data.size() >= 6 + 14 * (index + 1));
    const QByteArray entry = group->data.mid(6 + 14 * index, 14);
    QCOMPARE(quint8(entry[0]), width);
    QCOMPARE(quint8(entry[1]), height);
    QCOMPARE(quint8(entry[2]), colours);
    QCOMPARE(quint8(entry[3]), 0u); // reserved
    QCOMPARE(le16(entry, 4), 1u);   // planes
    QCOMPARE(le16(entry, 6), bitCount);
    QCOMPARE(le32(entry, 8), bytes);
    QCOMPARE(le16(entry, 12), id);

    // The group must describe the image it names.
    const Resource *image = find(QStringLiteral("3"), QString::number(id));
    QVERIFY(image);
    QCOMPARE(quint32(image->data.size()), bytes);
    QCOMPARE(le32(image->data, 4), width);
    // A 32-pixel image therefore stores 64 here.
    QCOMPARE(le32(image->data, 8), 2 * height); // colour bits and mask
    QCOMPARE(le16(image->data, 14), bitCount);
}

void TestWinRes::versionRoot()
{
    QCOMPARE(m_version.key, QStringLiteral("VS_VERSION_INFO"));
    QCOMPARE(m_version.type, 0u);         // binary value
    QCOMPARE(m_version.valueLength, 52u); // VS_FIXEDFILEINFO
}

void TestWinRes::fixedFileInfo_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<uint>("expected");

    QTest::newRow("dwSignature") << 0 << 0xFEEF04BDu;
    // The game's version, major.minor in the high word pair and patch.tweak in the low one.
    const uint versionMS = uint(quib::kVersionMajor) << 16 | uint(quib::kVersionMinor);
    const uint versionLS = uint(quib::kVersionPatch) << 16 | uint(quib::kVersionTweak);
    QTest::newRow("dwStrucVersion 1.0") << 4 << 0x00010000u;
    QTest::newRow("dwFileVersionMS") << 8 << versionMS;
    QTest::newRow("dwFileVersionLS") << 12 << versionLS;
    QTest::newRow("dwProductVersionMS") << 16 << versionMS;
    QTest::newRow("dwProductVersionLS") << 20 << versionLS;
    QTest::newRow("dwFileFlagsMask") << 24 << 0u;
    QTest::newRow("dwFileFlags") << 28 << 0u;
    QTest::newRow("dwFileOS VOS__WINDOWS32") << 32 << 4u;
    QTest::newRow("dwFileType VFT_APP") << 36 << 1u;
    QTest::newRow("dwFileSubtype") << 40 << 0u;
    QTest::newRow("dwFileDateMS") << 44 << 0u;
    QTest::newRow("dwFileDateLS") << 48 << 0u;
}

void TestWinRes::fixedFileInfo()
{
    QFETCH(int, offset);
    QFETCH(uint, expected);

    // Guards the reads below: the last row's offset, 48, plus four bytes ends exactly at 52.
    QCOMPARE(m_version.value.size(), 52);
    QCOMPARE(le32(m_version.value, offset), expected);
}

void TestWinRes::blockOrder()
{
    // The order matters to the tests below, which take VarFileInfo as the first child and
    // StringFileInfo as the last.
    QCOMPARE(keys(m_version.children), QStringList({"VarFileInfo", "StringFileInfo"}));
}

void TestWinRes::translation()
{
    QVERIFY(!m_version.children.isEmpty());
    const VersionNode &varFileInfo = m_version.children.first();
    // Also ensures that there is a child before first() is called on the list.
    QCOMPARE(keys(varFileInfo.children), QStringList({"Translation"}));

    const VersionNode &translation = varFileInfo.children.first();
    QCOMPARE(translation.type, 0u);
    QCOMPARE(translation.value.size(), 4);
    QCOMPARE(le16(translation.value, 0), 0x0409u); // US English
    QCOMPARE(le16(translation.value, 2), 0x04B0u); // code page 1200, Unicode
}

void TestWinRes::stringTable()
{
    QCOMPARE(m_version.children.size(), 2);
    const VersionNode &stringFileInfo = m_version.children.last();
    // The key is the language and code page from translation() written as hex digits: 0409 and
    // 04B0.
    QCOMPARE(keys(stringFileInfo.children), QStringList({"040904B0"}));

    const QString companyName = QString::fromUtf8(QByteArray::fromHex(WINRES_COMPANY_NAME_HEX));
    // The version as text is major.minor, the minor in two digits; the file name ends in ".Exe".
    const QString version =
        QStringLiteral("%1.%2").arg(quib::kVersionMajor).arg(quib::kVersionMinor, 2, 10, QChar('0'));
    const QString exeName = QString::fromUtf8(quib::kExecutableName);
    const QList<std::pair<QString, QString>> expected = {
        {"CompanyName", companyName}, {"ProductName", "Quib Game"}, {"FileVersion", version},
        {"ProductVersion", version},  {"InternalName", exeName},    {"OriginalFilename", exeName + ".Exe"},
    };
    QList<std::pair<QString, QString>> actual;
    for (const VersionNode &string : stringFileInfo.children.first().children) {
        QCOMPARE(string.type, 1u); // text
        // Readers take the value up to its terminating NUL, which the stored length counts.
        QVERIFY2(string.text().endsWith(QChar(0)), qPrintable(string.key + " is not NUL-terminated"));
        actual.append({string.key, string.text().chopped(1)});
    }
    // Comparing whole lists also catches missing, extra, repeated or reordered strings.
    QCOMPARE(actual, expected);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestWinRes)
#include "tst_winres.moc"
