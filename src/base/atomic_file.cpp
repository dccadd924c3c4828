/*
 * Writes files through raw POSIX calls so that every failure carries the system's errno text. A
 * StagedFile creates a fresh temporary, copies the target's permission bits onto it, and is
 * written and synced; WriteFileAtomicWith then renames it over the target and syncs the folder.
 * Two process-wide test hooks are consulted on the way: SyncFd calls the sync replacement instead
 * of fdatasync or fsync, and each named step calls the step callback just before it runs.
 */
#include "base/atomic_file.h"

#include "base/binary_io.h"
#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {

namespace {

// Atomic because a test may set the hook while another thread syncs; nullptr means the real system
// calls.
std::atomic<file_hooks::SyncFunction> gSync{nullptr};
std::mutex gStepMutex;
file_hooks::StepFunction gStep;

int SyncFd(int fd, bool folder)
{
    if (const file_hooks::SyncFunction f = gSync.load())
        return f(fd);
    // fdatasync is enough for a file's content; a folder's entries need fsync.
    return folder ? ::fsync(fd) : ::fdatasync(fd);
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

} // namespace

QString SystemErrorText(int err)
{
    // strerror_r in its GNU or POSIX form; either way a message for every errno Linux knows.
    char buffer[256] = {};
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    // The GNU form returns a pointer that may be a static string rather than buffer, so text, not
    // buffer, is read.
    const char* text = ::strerror_r(err, buffer, sizeof buffer);
#else
    const char* text = ::strerror_r(err, buffer, sizeof buffer) == 0 ? buffer : "";
#endif
    if (!text || !*text)
        return QStringLiteral("system error %1").arg(err);
    return QString::fromLocal8Bit(text);
}

namespace file_hooks {

void SetSyncFunction(SyncFunction f) { gSync.store(f); }

void SetStepFunction(StepFunction f)
{
    const std::lock_guard<std::mutex> lock(gStepMutex);
    gStep = std::move(f);
}

void Step(const QString& step)
{
    StepFunction f;
    {
        const std::lock_guard<std::mutex> lock(gStepMutex);
        // The hook is copied under the lock and called outside it, so a hook that calls
        // SetStepFunction cannot deadlock, and a concurrent change cannot destroy the function
        // while it runs.
        f = gStep;
    }
    if (f)
        f(step);
}

} // namespace file_hooks

QString NewTemporaryName(const QString& target)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = target + QStringLiteral(".tmp-");
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return name;
}

bool IsTemporaryOf(const QString& name, const QString& targetName)
{
    if (!name.startsWith(targetName + QLatin1Char('.')))
        return false;
    static const QRegularExpression kSuffix(QStringLiteral("^(tmp-)?[A-Za-z0-9]{6}$"));
    // For target "plan.tess", the name "plan.tess.tmp-a1B2c3" leaves "tmp-a1B2c3" after the dot
    // and matches, while "plan.tess.bak" leaves "bak" and does not.
    return kSuffix.match(QStringView(name).mid(targetName.size() + 1)).hasMatch();
}

StagedFile::StagedFile(const QString& target, const QString& temporary) : target_(target), temporary_(temporary)
{
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        throw Error(QStringLiteral("%1: the folder %2 does not exist").arg(target, info.absolutePath()));
    // O_EXCL fails rather than open an existing file, so a name clash never writes into another
    // file; the constructor then throws before any descriptor is held.
    fd_ = ::open(Native(temporary_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        const int err = errno;
        throw Error(QStringLiteral("%1: cannot open for writing (%2)").arg(target_, SystemErrorText(err)));
    }
    // A replaced file keeps its permissions.
    struct stat st {};
    if (::stat(Native(target_).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::fchmod(fd_, st.st_mode & 07777);
}

StagedFile::~StagedFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!keep_)
        ::unlink(Native(temporary_).constData());
}

void StagedFile::Fail(const QString& what, int err)
{
    throw Error(QStringLiteral("%1: %2 (%3)").arg(target_, what, SystemErrorText(err)));
}

void StagedFile::Write(const char* data, qint64 n)
{
    while (n > 0) {
        // Each call writes at most 1 GiB; a short write advances data and n, and the loop writes
        // the rest.
        const ssize_t done = ::write(fd_, data, size_t(std::min<qint64>(n, qint64(1) << 30)));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            Fail(QStringLiteral("write failed"), errno);
        }
        data += done;
        n -= done;
    }
}

void StagedFile::Finish()
{
    if (SyncFd(fd_, false) != 0)
        Fail(QStringLiteral("could not be synced to the disk"), errno);
    const int fd = fd_;
    // fd_ is cleared before close, so the destructor never closes it a second time, even when
    // close fails and Fail throws.
    fd_ = -1;
    if (::close(fd) != 0)
        Fail(QStringLiteral("write failed"), errno);
}

void RenameFile(const QString& from, const QString& to)
{
    if (::rename(Native(from).constData(), Native(to).constData()) != 0) {
        const int err = errno;
        throw Error(QStringLiteral("%1: could not replace it by %2 (%3)").arg(to, from, SystemErrorText(err)));
    }
}

void RemoveFileIfPresent(const QString& path)
{
    if (::unlink(Native(path).constData()) != 0 && errno != ENOENT) {
        const int err = errno;
        throw Error(QStringLiteral("%1: could not be removed (%2)").arg(path, SystemErrorText(err)));
    }
}

void SyncFolder(const QString& folder)
{
    const QString path = folder.isEmpty() ? QStringLiteral(".") : folder;
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw Error(QStringLiteral("%1: the folder cannot be opened to sync it (%2)").arg(path, SystemErrorText(err)));
    }
    const int rc = SyncFd(fd, true);
    // errno is taken before close, which may overwrite it.
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; that is no failure of this write.
    if (rc != 0 && err != EINVAL && err != ENOTSUP)
        throw Error(QStringLiteral("%1: the folder could not be synced to the disk (%2)").arg(path, SystemErrorText(err)));
}

void WriteFileAtomic(const QString& name, const QByteArray& data)
{
    WriteFileAtomicWith(name, [&](StagedFile& staged) { staged.Write(data); });
}

void WriteFileAtomicWith(const QString& name, const std::function<void(StagedFile&)>& fill)
{
    // A link is followed: the file it names is replaced, and the link stays.
    const QFileInfo info(name);
    // The temporary is made beside the link's target, so the rename stays within one folder.
    const QString path = info.isSymLink() ? info.symLinkTarget() : name;
    if (info.exists() && !info.isFile())
        throw Error(QStringLiteral("%1: not a regular file; it cannot be replaced").arg(name));
    file_hooks::Step(QStringLiteral("stage"));
    StagedFile staged(path, NewTemporaryName(path));
    fill(staged);
    // Finish syncs before the rename, so the target name never points at content that is not yet
    // on the disk.
    staged.Finish();
    file_hooks::Step(QStringLiteral("rename"));
    RenameFile(staged.TemporaryPath(), path);
    staged.Keep(); // it is the target now
    SyncFolder(QFileInfo(path).absolutePath());
}

} // namespace tess
