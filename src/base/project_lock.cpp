/*
 * Holds a per-path lock file so that only one process works on a project or file group, while
 * nested takers in one process share it. A static registry keyed by absolute path counts the
 * ProjectLock objects holding each path. The first one locks the QLockFile, later ones only add to
 * the count, and the last destructor unlocks the file and forgets the path.
 */
#include "base/project_lock.h"

#include "base/error.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <map>
#include <mutex>

namespace tess {

namespace {

struct Held {
    std::unique_ptr<QLockFile> File;
    int Count = 0;
};

std::mutex gMutex;
std::map<QString, Held>& Registry()
{
    static std::map<QString, Held> held;
    return held;
}

// Absolute paths make a relative and an absolute name of the same lock share one registry entry.
QString Key(const QString& lockPath) { return QFileInfo(lockPath).absoluteFilePath(); }

} // namespace

ProjectLock::ProjectLock(const QString& lockPath, const QString& what) : path_(Key(lockPath))
{
    Take(what, true);
}

ProjectLock::ProjectLock(const QString& lockPath, const QString& what, NoThrow) : path_(Key(lockPath))
{
    Take(what, false);
}

bool ProjectLock::Take(const QString& what, bool throwWhenHeld)
{
    const std::lock_guard<std::mutex> guard(gMutex);
    // operator[] creates an empty entry on first use; a failed lock below erases it again, so the
    // registry holds only locks actually taken.
    Held& h = Registry()[path_];
    if (h.Count > 0) {
        ++h.Count;
        held_ = true;
        return true;
    }
    auto file = std::make_unique<QLockFile>(path_);
    // A lock is stale only when its process is gone (QLockFile checks the process id, host and
    // program), never because it is old: a project may stay open in the window for days.
    file->setStaleLockTime(0);
    // A timeout of 0 tries once and returns at once when another process holds the lock.
    if (!file->tryLock(0)) {
        Registry().erase(path_);
        if (!throwWhenHeld)
            return false;
        if (file->error() == QLockFile::LockFailedError) {
            // pid starts at 0, so the message shows 0 when getLockInfo fills in nothing.
            qint64 pid = 0;
            QString host, app;
            file->getLockInfo(&pid, &host, &app);
            throw Error(QStringLiteral("%1 is in use by another Tessarine (pid %2)").arg(what).arg(pid));
        }
        throw Error(QStringLiteral("%1: the lock file %2 cannot be created").arg(what, path_));
    }
    h.File = std::move(file);
    h.Count = 1;
    held_ = true;
    return true;
}

ProjectLock::~ProjectLock()
{
    // A NoThrow lock that was not taken has no count to give back.
    if (!held_)
        return;
    const std::lock_guard<std::mutex> guard(gMutex);
    auto it = Registry().find(path_);
    if (it != Registry().end() && --it->second.Count <= 0) {
        it->second.File->unlock();
        Registry().erase(it);
    }
}

std::unique_ptr<ProjectLock> ProjectLock::ForFolder(const QString& folder)
{
    return std::make_unique<ProjectLock>(QDir(folder).filePath(kProjectLockFileName), folder);
}

bool ProjectLock::HeldHere(const QString& lockPath)
{
    const std::lock_guard<std::mutex> guard(gMutex);
    const auto it = Registry().find(Key(lockPath));
    return it != Registry().end() && it->second.Count > 0;
}

std::unique_ptr<ProjectLock> ProjectLock::TryTake(const QString& lockPath, const QString& what)
{
    std::unique_ptr<ProjectLock> lock(new ProjectLock(lockPath, what, NoThrow{}));
    // The NoThrow constructor leaves held_ false instead of throwing when the lock is busy or
    // cannot be created.
    if (!lock->held_)
        return nullptr;
    return lock;
}

} // namespace tess
