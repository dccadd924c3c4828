/*
 * Turns photo paths into their cleaned absolute form for storage, and resolves each line of a
 * library list, relative lines against the library file's folder.
 */
#include "imaging/photo_paths.h"

#include <QDir>
#include <QFileInfo>

namespace tess {

QString StoredPhotoPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QStringList StoredPhotoPaths(const QStringList& paths)
{
    QStringList out;
    out.reserve(paths.size());
    for (const QString& p : paths)
        out << StoredPhotoPath(p);
    return out;
}

QString ResolveListedPhotoPath(const QString& line, const QString& libraryPath)
{
    if (line.isEmpty() || QDir::isAbsolutePath(line))
        return line;
    // The base is the library file's own folder, so "a/b.jpg" listed in "/lib/x.list" becomes
    // "/lib/a/b.jpg".
    return QDir::cleanPath(QFileInfo(libraryPath).absoluteDir().absoluteFilePath(line));
}

} // namespace tess
