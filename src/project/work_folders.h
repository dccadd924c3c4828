#pragma once
// The per-user work-folder tree under the documents folder, and the first-run unpacking of the
// built-in tile libraries and the manual into it.

#include <QByteArray>
#include <QString>

namespace tess {

// The six work-folder paths, set once at start and never changed afterwards.
struct WorkFolders {
    QString DocFolder;      // documents folder + "Quillon 2026"
    QString DebugFolder;    // DocFolder + "debug"
    QString TilelibFolder;  // DocFolder + "Tilelibs"
    QString PatternFolder;  // DocFolder + "Patterns"
    QString ProjectsFolder; // absolute form of DocFolder + "Projects"
    QString WorkplanFolder; // absolute form of DocFolder + "Workplans"
};

inline constexpr const char* kWorkFolderName = "Quillon 2026";
inline constexpr const char* kManualFileName = "BrevantManual.pdf";
// The marker whose absence triggers unpacking; relative to DocFolder.
inline constexpr const char* kBuiltinMarker = "Tilelibs/info.ini";

// Fills the six folder strings under `documentsFolder` (the app passes the platform's documents
// location) and creates the missing folders, in the order of the struct, each with its parents.
// A folder that cannot be created is simply absent; later writes into it fail with their own error.
WorkFolders CreateWorkFolders(const QString& documentsFolder);

// What an extraction wrote, so callers (and tests) can tell a first run from a later one.
struct ExtractResult {
    bool ManualWritten = false;
    int FilesWritten = 0; // archive entries written (0 when the marker was present)
};

// First-run extraction: writes `manual` to DocFolder/"BrevantManual.pdf" unless that file exists,
// then, unless TilelibFolder/"info.ini" exists, unpacks every entry of the ZIP `archive` into
// DocFolder, overwriting same-named files. The archive is checked before anything of it is written:
// an entry with an absolute path, a drive letter or a ".." component refuses the whole archive
// (tess::Error). The marker "Tilelibs/info.ini" is written last, so an unpack that fails half-way
// is repeated at the next start. `archiveName` names the archive in error messages.
ExtractResult ExtractBuiltinData(const WorkFolders& folders, const QByteArray& archive, const QByteArray& manual,
                                 const QString& archiveName = QStringLiteral("Resource_1"));

// The same with the archive and manual embedded in the program (see builtin_data.h).
ExtractResult ExtractBuiltinData(const WorkFolders& folders);

} // namespace tess
