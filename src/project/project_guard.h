#pragma once
// Taking a project folder for writing, and settling it before it is read: the folder's lock
// (base/project_lock.h), the group commit journal of its files (base/file_group.h), and the
// clean-up of temporaries that a crashed write left behind.

#include "base/project_lock.h"

#include <QString>
#include <QStringList>

#include <QByteArray>

#include <memory>
#include <utility>
#include <vector>

namespace tess {

// The journal of a project folder's group commits.
inline const QString kProjectJournalFileName = QStringLiteral(".tessarine.journal");

// The files of a project folder that writers replace (and whose temporaries a recovery removes).
QStringList ProjectFileNames();

// Takes the lock of `folder` (which must exist), then finishes or undoes a commit a crash
// interrupted and removes stray temporaries. Throws Error "<folder> is in use by another
// Tessarine (pid N)" when another process writes the folder or has it open.
std::unique_ptr<ProjectLock> LockProjectFolder(const QString& folder);

// Called before a folder is read without its lock: when a crashed commit left a journal and
// nobody holds the lock, the commit is finished or undone first (under the lock, taken briefly).
// While another process holds the lock its commit may be running: the reader waits a little for
// the journal to go, and then reads what is there.
void SettleProjectFolder(const QString& folder);

// Writes `files` (path, content) as one group, all or nothing across crashes, with the journal in
// the project folder `folder`: the lock is taken for the commit when this process does not hold
// it already. Files outside the folder may be part of the group (a mosaic picture, a bill).
void CommitProjectFiles(const QString& folder, const std::vector<std::pair<QString, QByteArray>>& files);

} // namespace tess
