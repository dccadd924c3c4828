#include "project/builtin_data.h"

#include "base/error.h"

#include <QFile>

// The resource lives in a static library; naming its initialiser here makes the linker keep it and
// registers it before the first lookup. Q_INIT_RESOURCE must be used outside any namespace.
static void InitBuiltinResources()
{
#ifdef TESSARINE_BUILTIN_DATA
    static const bool done = [] {
        Q_INIT_RESOURCE(builtin_data);
        return true;
    }();
    (void)done;
#endif
}

namespace tess {
namespace {

QByteArray ReadResource(const char* path)
{
    InitBuiltinResources();
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: this build carries no built-in data").arg(QString::fromLatin1(path)));
    return f.readAll();
}

} // namespace

bool HasBuiltinData()
{
#ifdef TESSARINE_BUILTIN_DATA
    return true;
#else
    return false;
#endif
}

QByteArray BuiltinArchive() { return ReadResource(kBuiltinArchivePath); }
QByteArray BuiltinManual() { return ReadResource(kBuiltinManualPath); }

} // namespace tess
