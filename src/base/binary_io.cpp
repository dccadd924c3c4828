#include "base/binary_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace tess {

void CheckReadableFile(const QString& path, qint64 maxBytes)
{
    // QFileInfo follows links, so a link to /dev/zero is seen as the device it is.
    const QFileInfo info(path);
    if (!info.exists())
        throw Error(QStringLiteral("%1: cannot open for reading (no such file)").arg(path));
    if (!info.isFile())
        throw Error(QStringLiteral("%1: not a regular file").arg(path));
    if (info.size() > maxBytes)
        throw Error(QStringLiteral("%1: %2 bytes; a file of this kind holds at most %3").arg(path).arg(info.size()).arg(maxBytes));
}

QByteArray ReadWholeFile(const QString& path, qint64 maxBytes)
{
    CheckReadableFile(path, maxBytes);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: cannot open for reading (%2)").arg(path, f.errorString()));
    // QIODevice::read(n) reserves n bytes first: ask for what the file holds (and one byte more,
    // to see growth), then read on in steps, never past the limit, if it grew since the check.
    const qint64 expected = std::min(maxBytes, f.size());
    QByteArray data = f.read(expected < maxBytes ? expected + 1 : expected);
    while (data.size() > expected && data.size() <= maxBytes && f.error() == QFileDevice::NoError) {
        const QByteArray more = f.read(std::min<qint64>(qint64(1) << 20, maxBytes + 1 - data.size()));
        if (more.isEmpty())
            break;
        data += more;
    }
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1: read failed (%2)").arg(path, f.errorString()));
    if (data.size() > maxBytes)
        throw Error(QStringLiteral("%1: more than %2 bytes; a file of this kind holds no more").arg(path).arg(maxBytes));
    return data;
}

QByteArray ToShortString(const QString& text, int capacity)
{
    // One byte per code point, so a character outside the Basic Multilingual Plane becomes one '?'.
    const QList<uint> codes = text.toUcs4();
    QByteArray field(capacity + 1, '\0');
    const int n = std::min<int>(int(codes.size()), capacity);
    for (int i = 0; i < n; ++i)
        field[i + 1] = codes[i] <= 0xFF ? char(codes[i]) : '?';
    field[0] = char(n);
    return field;
}

QString FromShortString(const char* field, int capacity)
{
    const int n = std::min<int>(static_cast<unsigned char>(field[0]), capacity);
    return QString::fromLatin1(field + 1, n);
}

} // namespace tess
