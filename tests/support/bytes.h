// Reading the stored files the game is built from, byte by byte: BMP, GIF and ICO headers and the
// Windows resource records keep their numbers little-endian, a GIF's LZW codes none. A read past
// the end gives 0, so that a short file fails its checks instead of the test.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline uint byteAt(const QByteArray &bytes, qsizetype offset)
{
    return offset >= 0 && offset < bytes.size() ? uchar(bytes[offset]) : 0;
}

inline quint16 le16(const QByteArray &bytes, qsizetype offset)
{
    return quint16(byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8);
}

inline quint32 le32(const QByteArray &bytes, qsizetype offset)
{
    return le16(bytes, offset) | quint32(le16(bytes, offset + 2)) << 16;
}

inline quint16 be16(const QByteArray &bytes, qsizetype offset)
{
    return quint16(byteAt(bytes, offset) << 8 | byteAt(bytes, offset + 1));
}

} // namespace testsupport
