/*
 * Builds the work-folder paths under a documents folder and unpacks the built-in manual and ZIP
 * archive into them. Two files decide what is written: the manual file itself, and the marker
 * inside the tile-library folder. The archive is opened from memory with libzip. Every entry name
 * is checked before anything is written, and the marker entry is moved to the end. Each file is
 * written through WriteFileAtomic.
 */
#include "project/work_folders.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "project/builtin_data.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace tess {

WorkFolders CreateWorkFolders(const QString& documentsFolder)
{
    WorkFolders f;
    const QDir docs(documentsFolder);
    f.DocFolder = docs.filePath(QString::fromLatin1(kWorkFolderName));
    const QDir doc(f.DocFolder);
    f.DebugFolder = doc.filePath(QStringLiteral("debug"));
    f.TilelibFolder = doc.filePath(QStringLiteral("Tilelibs"));
    f.PatternFolder = doc.filePath(QStringLiteral("Patterns"));
    // Only the Projects and Workplans paths are made absolute; the others keep whatever form
    // documentsFolder had.
    f.ProjectsFolder = QFileInfo(doc.filePath(QStringLiteral("Projects"))).absoluteFilePath();
    f.WorkplanFolder = QFileInfo(doc.filePath(QStringLiteral("Workplans"))).absoluteFilePath();
    // mkpath's result is ignored, so a folder that cannot be made just stays absent.
    for (const QString* path : {&f.DebugFolder, &f.TilelibFolder, &f.PatternFolder, &f.ProjectsFolder,
                                &f.WorkplanFolder})
        QDir().mkpath(*path);
    return f;
}

namespace {

struct ZipCloser {
    // zip_discard closes the archive without writing anything back, which suits an archive opened
    // read-only.
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};

// An entry name that stays inside the target folder: relative, no drive letter, no ".." component.
// Backslashes count as separators too, so an archive made on another system cannot sneak one past.
bool IsSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    // A second character ':' refuses drive names such as "C:/x", and also "C:x" or "a:b".
    if (name.size() >= 2 && name[1] == QLatin1Char(':'))
        return false;
    // Example: "Tilelibs\..\x" becomes "Tilelibs/../x" and is refused for its ".." part, while
    // "a..b" is a single part and passes.
    QString unified = name;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& part : unified.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

ZipHandle OpenArchive(const QByteArray& archive, const QString& archiveName)
{
    zip_error_t error;
    zip_error_init(&error);
    // With freep 0 the source reads `archive` in place, so the byte array must outlive the
    // returned handle; ExtractBuiltinData holds it for the whole unpack.
    zip_source_t* src = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!src) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw Error(QStringLiteral("%1: cannot read the archive (%2)").arg(archiveName, why));
    }
    // If the open fails, the source still belongs to the caller and is freed here. If it succeeds,
    // the archive owns the source.
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        zip_source_free(src);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw Error(QStringLiteral("%1: not a readable ZIP archive (%2)").arg(archiveName, why));
    }
    zip_error_fini(&error);
    return ZipHandle(za);
}

QByteArray ReadEntry(zip_t* za, zip_uint64_t index, const QString& archiveName, const QString& name)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> zf(zip_fopen_index(za, index, 0));
    if (!zf)
        throw Error(QStringLiteral("%1: cannot open entry \"%2\" (%3)")
                        .arg(archiveName, name, QString::fromUtf8(zip_strerror(za))));
    // Read in chunks rather than trusting the size the directory claims.
    QByteArray data;
    char chunk[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(zf.get(), chunk, sizeof chunk);
        // zip_fread gives -1 on a read or checksum error and 0 at the end of the entry's data.
        if (n < 0)
            throw Error(QStringLiteral("%1: entry \"%2\" is damaged (%3)")
                            .arg(archiveName, name, QString::fromUtf8(zip_file_strerror(zf.get()))));
        if (n == 0)
            break;
        data.append(chunk, qsizetype(n));
    }
    return data;
}

} // namespace

ExtractResult ExtractBuiltinData(const WorkFolders& folders, const QByteArray& archive, const QByteArray& manual,
                                 const QString& archiveName)
{
    ExtractResult result;
    const QDir doc(folders.DocFolder);

    // The manual has its own existence check and is written before the archive check can return
    // early.
    const QString manualPath = doc.filePath(QString::fromLatin1(kManualFileName));
    if (!QFileInfo::exists(manualPath)) {
        WriteFileAtomic(manualPath, manual);
        result.ManualWritten = true;
    }

    if (QFileInfo::exists(QDir(folders.TilelibFolder).filePath(QStringLiteral("info.ini"))))
        return result;

    ZipHandle za = OpenArchive(archive, archiveName);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);

    // Every name is checked before the first file is written, so a refused archive leaves nothing.
    QList<std::pair<zip_uint64_t, QString>> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        // ZIP_FL_ENC_GUESS has libzip guess the stored name encoding and return the name as UTF-8.
        const char* raw = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            throw Error(QStringLiteral("%1: entry %2 has no readable name").arg(archiveName).arg(i));
        const QString name = QString::fromUtf8(raw);
        if (!IsSafeEntryName(name))
            throw Error(QStringLiteral("%1: entry \"%2\" would be written outside %3; the archive is refused")
                            .arg(archiveName, name, folders.DocFolder));
        entries.append({zip_uint64_t(i), name});
    }

    // The marker goes last: its presence must mean every other file is in place.
    const QString marker = QString::fromLatin1(kBuiltinMarker);
    // The stable partition keeps the order of all other entries and moves only the entry named
    // exactly like the marker; for example [marker, a, b] becomes [a, b, marker].
    std::stable_partition(entries.begin(), entries.end(), [&](const auto& e) { return e.second != marker; });

    for (const auto& [index, name] : entries) {
        const QString target = doc.filePath(name);
        // Names ending in '/' are folder entries: they are created but not counted in
        // FilesWritten.
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(target))
                throw Error(QStringLiteral("%1: cannot create the folder").arg(target));
            continue;
        }
        // Every file gets its parent folders made, so an archive need not list its folders as
        // entries.
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent))
            throw Error(QStringLiteral("%1: cannot create the folder").arg(parent));
        WriteFileAtomic(target, ReadEntry(za.get(), index, archiveName, name));
        ++result.FilesWritten;
    }
    return result;
}

ExtractResult ExtractBuiltinData(const WorkFolders& folders)
{
    // Only the blobs that will be written are fetched.
    const bool needManual = !QFileInfo::exists(QDir(folders.DocFolder).filePath(QString::fromLatin1(kManualFileName)));
    const bool needArchive = !QFileInfo::exists(QDir(folders.TilelibFolder).filePath(QStringLiteral("info.ini")));
    return ExtractBuiltinData(folders, needArchive ? BuiltinArchive() : QByteArray(),
                              needManual ? BuiltinManual() : QByteArray());
}

} // namespace tess
