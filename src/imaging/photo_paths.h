#pragma once
// Photo paths as a photo library keeps them: absolute, so that a library serves from any working
// folder. Lists written before paths were stored so may hold relative lines; those are read
// against the folder of the library file.

#include <QString>
#include <QStringList>

namespace tess {

// The absolute, cleaned form of a photo path (relative paths against the working folder); an
// empty path stays empty.
QString StoredPhotoPath(const QString& path);
QStringList StoredPhotoPaths(const QStringList& paths);

// A line of a library's ".list" file: an absolute path as it is, a relative one against the
// folder that holds the library file `libraryPath`.
QString ResolveListedPhotoPath(const QString& line, const QString& libraryPath);

} // namespace tess
