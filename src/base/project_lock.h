#pragma once
// One writer at a time per project folder (or per file group outside a project, such as a photo
// library): a lock file held while a command or an open project may write. A lock left by a
// process that no longer runs is stale and taken over. Within one process the lock is shared:
// taking it again while it is held only counts, so nested savers never lock themselves out.

#include <QString>

#include <memory>

namespace tess {

// The lock file of a project folder.
inline const QString kProjectLockFileName = QStringLiteral(".tessarine.lock");

class ProjectLock {
public:
    // Takes the lock file `lockPath`; `what` names the folder or file it guards in the message.
    // Throws Error "<what> is in use by another Tessarine (pid N)" when another process holds it.
    ProjectLock(const QString& lockPath, const QString& what);
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // The lock of the project folder `folder` (which must exist).
    static std::unique_ptr<ProjectLock> ForFolder(const QString& folder);

    // True when this process holds the lock file `lockPath`.
    static bool HeldHere(const QString& lockPath);
    // Takes the lock only when nobody holds it: null when another process does.
    static std::unique_ptr<ProjectLock> TryTake(const QString& lockPath, const QString& what);

    const QString& LockPath() const { return path_; }

private:
    struct NoThrow {};
    ProjectLock(const QString& lockPath, const QString& what, NoThrow);
    bool Take(const QString& what, bool throwWhenHeld);
    QString path_;
    bool held_ = false;
};

} // namespace tess
