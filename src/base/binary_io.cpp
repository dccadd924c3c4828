#include "base/binary_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <algorithm>

namespace tess {

QByteArray ReadWholeFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: cannot open for reading (%2)").arg(path, f.errorString()));
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1: read failed (%2)").arg(path, f.errorString()));
    return data;
}

void WriteFileAtomic(const QString& path, const QByteArray& data)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw Error(QStringLiteral("%1: the folder %2 does not exist").arg(path, info.absolutePath()));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("%1: cannot open for writing (%2)").arg(path, f.errorString()));
    // A small file stays in the write buffer until it is flushed, and commit() does not report a
    // failed final flush (Qt 6.4): it would rename a truncated file over the old one. Flush first.
    if (f.write(data) != data.size() || !f.flush()) {
        const QString why = f.errorString();
        f.cancelWriting();
        throw Error(QStringLiteral("%1: write failed (%2)").arg(path, why));
    }
    if (!f.commit())
        throw Error(QStringLiteral("%1: could not be saved (%2)").arg(path, f.errorString()));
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
