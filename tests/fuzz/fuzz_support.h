#pragma once
// What the fuzz entry points share: the input as a QByteArray, a scratch file for readers that
// take a path, and the rule that a reader may refuse an input only with tess::Error.

#include "base/error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace tess::fuzz {

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A file holding the input, in the temporary folder, one per process; `suffix` names its kind.
inline QString ScratchFile(const QByteArray& bytes, const char* suffix)
{
    const QString path = QDir::temp().filePath(QStringLiteral("tessarine-fuzz-%1%2").arg(::getpid()).arg(QLatin1String(suffix)));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

// Runs a reader; its refusals (tess::Error) are the expected outcome for most inputs.
template <class F>
void Refusable(F&& read)
{
    try {
        read();
    } catch (const Error&) {
    }
}

} // namespace tess::fuzz
