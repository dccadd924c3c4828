/*
 * Gives every project-folder operation the same FileGroupPlace: journal and lock files inside the
 * folder and the five project file names, so locking, settling and committing all agree on which
 * files form one group.
 */
#include "project/project_guard.h"

#include "base/error.h"
#include "base/file_group.h"
#include "project/project_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tess {

namespace {

FileGroupPlace PlaceOf(const QString& folder)
{
    const QDir dir(folder);
    return {dir.filePath(kProjectJournalFileName), dir.filePath(kProjectLockFileName), folder, folder, ProjectFileNames()};
}

} // namespace

QStringList ProjectFileNames()
{
    return {kPrjcfgFileName, kSourceOrgFileName, kSourceReadyFileName, kVectorFileName, kCellPlanFileName};
}

std::unique_ptr<ProjectLock> LockProjectFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw Error(QStringLiteral("%1: no such project folder").arg(folder));
    return LockFileGroup(PlaceOf(folder));
}

void SettleProjectFolder(const QString& folder) { SettleFileGroup(PlaceOf(folder)); }

void CommitProjectFiles(const QString& folder, const std::vector<std::pair<QString, QByteArray>>& files)
{
    // The lock is taken before the journal is opened and released only when the function returns,
    // after Commit.
    const auto lock = LockProjectFolder(folder);
    FileGroupCommit group(QDir(folder).filePath(kProjectJournalFileName));
    for (const auto& [path, bytes] : files)
        group.Write(path, bytes);
    group.Commit();
}

} // namespace tess
