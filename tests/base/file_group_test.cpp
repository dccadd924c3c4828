/*
 * Tests the crash-safe file layer. It covers WriteFileAtomic under failing syncs and size limits,
 * and ReadWholeFile refusing non-regular or oversized files. It also covers FileGroupCommit
 * replacing a set of files as one step, recovery in LockFileGroup settling or refusing a journal,
 * and ProjectLock across processes. GroupFixture describes a group that writes, streams, removes
 * and creates files beside its journal, plus one file in another folder, and it gives maps of the
 * expected old and new states. The crash test records the named steps of a full commit with
 * StepsOf, reruns the commit killed at each step, and then takes the lock so that recovery runs
 * before the state is compared.
 */
#include "base/atomic_file.h"
#include "base/binary_io.h"
#include "base/error.h"
#include "base/file_group.h"
#include "base/project_lock.h"

#include "../support/crash_steps.h"
#include "../support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <map>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace tess;
using namespace tess::testing;

namespace {

// Reads a file for comparison; a file that cannot be opened gives the marker "<absent>", which the
// expected-state maps use for files that must not exist.
QByteArray Content(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<absent>";
    return f.readAll();
}

// ASSERT_TRUE inside a void helper returns only from this helper, not from the calling test,
// though the failure is still recorded.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Set for each case before FailingSync is installed; FailingSync keeps no state of its own, so the
// errno it reports comes from this global.
int gSyncErrno = 0;
// Always fails, with errno set to the chosen code, so the error message can be checked for the
// matching system text.
int FailingSync(int) { errno = gSyncErrno; return -1; }

} // namespace

TEST(WriteFileAtomic, ReportsTheSystemsReasonAndKeepsTheOldFile)
{
    struct Case {
        const char* what;
        int syncErrno;      // 0: sync works
        rlim_t sizeLimit;   // 0: no limit
        const char* message;
    };
    // The third case lets sync work but caps file size at 1000 bytes while 5000 are written, so
    // that failure comes from the write itself.
    const Case cases[] = {
        {"sync fails with EIO", EIO, 0, "Input/output error"},
        {"sync fails with ENOSPC", ENOSPC, 0, "No space left on device"},
        {"the file may not grow", 0, 1000, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vector.VLdata"));
        Put(path, "old");
        gSyncErrno = c.syncErrno;
        if (c.syncErrno)
            file_hooks::SetSyncFunction(FailingSync);
        try {
            // The limit lives only inside the try block, so it is lifted before Content and
            // FilesIn read and list the files below.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            WriteFileAtomic(path, QByteArray(5000, 'n'));
            ADD_FAILURE() << "the write succeeded";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
            // The message must begin with the full path, not just carry the reason.
            EXPECT_TRUE(e.message().startsWith(path)) << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("Unknown error"))) << e.what();
        }
        // Reset before the checks, so the rest of this case, the next case and later tests sync
        // normally.
        file_hooks::SetSyncFunction(nullptr);
        EXPECT_EQ(Content(path), "old");
        // Only the target remains: the failed write left no temporary in the folder.
        EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("vector.VLdata")});
    }
}

TEST(WriteFileAtomic, KeepsTheReplacedFilesPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.dat"));
    Put(path, "old");
    // A mode set explicitly, so the check below shows whether the replacement took the old file's
    // mode rather than one of its own.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    WriteFileAtomic(path, "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the permission bits are compared; the file-type bits of st_mode are masked off.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Content(path), "new");
}

TEST(ReadWholeFile, RefusesDevicesFoldersAndOversizedFilesBeforeReading)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("zero.VLdata"));
    // A symbolic link to an endless device: reading it would never finish, so the refusal has to
    // come from what the file is, not from reading it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    const QString big = dir.filePath(QStringLiteral("big.VLdata"));
    {
        // A sparse 3 GB file: its size alone refuses it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 3 << 30 bytes is 3 GiB, far above the 1 MiB limit passed below; resize sets the size
        // without writing any data.
        ASSERT_TRUE(f.resize(qint64(3) << 30));
    }
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {link, "not a regular file"},
        {dir.path(), "not a regular file"},
        {big, "bytes; a file of this kind holds at most"},
        {dir.filePath(QStringLiteral("missing")), "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            // The second argument is the largest size accepted, 1 << 20 = 1048576 bytes.
            ReadWholeFile(c.path, 1 << 20);
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
        }
    }
}

namespace {

// A group over two folders: three files beside the journal (one new, one removed) and one
// elsewhere.
struct GroupFixture {
    QTemporaryDir dir;
    QTemporaryDir other;
    QString a = dir.filePath(QStringLiteral("a.dat"));
    QString b = dir.filePath(QStringLiteral("b.dat"));
    QString gone = dir.filePath(QStringLiteral("gone.dat"));
    QString fresh = dir.filePath(QStringLiteral("fresh.dat"));
    QString far = other.filePath(QStringLiteral("far.png"));
    // The journal and lock sit in dir beside the four listed member names; far.png lives in the
    // other folder and is not among them.
    FileGroupPlace place{dir.filePath(QStringLiteral(".journal")), dir.filePath(QStringLiteral(".lock")),
                         QStringLiteral("the group"), dir.path(),
                         {QStringLiteral("a.dat"), QStringLiteral("b.dat"), QStringLiteral("gone.dat"),
                          QStringLiteral("fresh.dat")}};

    void WriteOld()
    {
        Put(a, "old a");
        Put(b, "old b");
        Put(gone, "old gone");
        Put(far, "old far");
        // fresh must start absent, so that creating it is part of the commit.
        RemoveFileIfPresent(fresh);
    }
    void Commit()
    {
        // The group lock is held for the whole commit and is released when lock goes out of scope
        // at the end of Commit.
        const auto lock = LockFileGroup(place);
        FileGroupCommit group(place.Journal);
        group.Write(a, "new a");
        // WriteWith fills the staged file in pieces; the expected "new b" shows that the pieces
        // are joined in order.
        group.WriteWith(b, [](StagedFile& f) {
            f.Write("new ");
            f.Write("b");
        });
        group.Remove(gone);
        group.Write(fresh, "new fresh");
        group.Write(far, "new far");
        group.Commit();
    }
    std::map<QString, QByteArray> State() const
    {
        return {{a, Content(a)}, {b, Content(b)}, {gone, Content(gone)}, {fresh, Content(fresh)}, {far, Content(far)}};
    }
    std::map<QString, QByteArray> Old() const
    {
        return {{a, "old a"}, {b, "old b"}, {gone, "old gone"}, {fresh, "<absent>"}, {far, "old far"}};
    }
    std::map<QString, QByteArray> New() const
    {
        return {{a, "new a"}, {b, "new b"}, {gone, "<absent>"}, {fresh, "new fresh"}, {far, "new far"}};
    }
};

} // namespace

TEST(FileGroupCommit, ACrashAtAnyStepLeavesTheOldOrTheNewGroupAndNoStrayFiles)
{
    // Syncs are skipped to keep the many reruns quick; the steps that StepsOf records are those of
    // this setting.
    const tess::testing::SkipSyncs fast;
    GroupFixture g;
    g.WriteOld();
    // A full run records the named steps; at least 12 are expected, and the list is printed when
    // there are fewer.
    const QStringList steps = StepsOf([&] { g.Commit(); });
    ASSERT_EQ(g.State(), g.New());
    ASSERT_GE(steps.size(), 12) << steps.join(QLatin1Char(',')).toStdString();

    int oldSeen = 0, newSeen = 0;
    // n equal to steps.size() is the run with no crash, which must reach the new state.
    for (int n = 0; n <= steps.size(); ++n) {
        SCOPED_TRACE(n < steps.size() ? steps[n].toStdString() : std::string("no crash"));
        // Each run restarts from the old contents, but leftovers of a crashed run, such as
        // temporaries, are removed only by recovery.
        g.WriteOld();
        const bool crashed = RunKilledAtStep([&] { g.Commit(); }, n);
        EXPECT_EQ(crashed, n < steps.size());
        // The next open: the dead writer's lock is stale, the journal is settled.
        { const auto lock = LockFileGroup(g.place); }
        const auto state = g.State();
        // Every step must end all old or all new; any mix of the two fails here.
        EXPECT_TRUE(state == g.Old() || state == g.New());
        oldSeen += state == g.Old();
        newSeen += state == g.New();
        // The listing must hold exactly the member files of that state, so a stray temporary left
        // in the folder fails here.
        EXPECT_EQ(FilesIn(g.dir.path()).join(QLatin1Char(',')),
                  state == g.New() ? QStringLiteral("a.dat,b.dat,fresh.dat") : QStringLiteral("a.dat,b.dat,gone.dat"));
        EXPECT_EQ(FilesIn(g.other.path()), QStringList{QStringLiteral("far.png")});
    }
    // Both outcomes must occur across the steps, which shows the crash points span the switch from
    // old to new.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}

TEST(FileGroupCommit, AFailedWriteChangesNothing)
{
    GroupFixture g;
    g.WriteOld();
    // The journal's own sync works; the first member's sync fails.
    int calls = 0;
    // The lambda captures nothing, so it reaches the local counter through this static pointer.
    static int* sCalls = nullptr;
    sCalls = &calls;
    file_hooks::SetSyncFunction([](int fd) {
        // Only the third sync call fails, with EIO; every other call goes to the real fsync.
        if (++*sCalls == 3) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    });
    EXPECT_THROW(g.Commit(), Error);
    file_hooks::SetSyncFunction(nullptr);
    // The failed commit left every file as it was, including far.png in the other folder.
    EXPECT_EQ(g.State(), g.Old());
    EXPECT_EQ(FilesIn(g.dir.path()).join(QLatin1Char(',')), QStringLiteral("a.dat,b.dat,gone.dat"));
    EXPECT_EQ(FilesIn(g.other.path()), QStringList{QStringLiteral("far.png")});
}

TEST(FileGroupCommit, ConcurrentFillsRunSideBySideAndAFailingOneChangesNothing)
{
    const tess::testing::SkipSyncs fast;
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral(".journal"));
    const QString a = dir.filePath(QStringLiteral("a.dat"));
    const QString x = dir.filePath(QStringLiteral("x.png"));
    const QString y = dir.filePath(QStringLiteral("y.png"));
    const auto writeOld = [&] {
        Put(a, "old a");
        Put(x, "old x");
        Put(y, "old y");
    };

    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the second fill throws" : "both fills work");
        writeOld();
        std::mutex m;
        std::condition_variable cv;
        int started = 0;
        // Cleared by a fill that waited 20 seconds without seeing the other one start, meaning the
        // two fills did not run at the same time.
        bool together = true;
        // Each fill waits (a while at most) for the other to start: they only meet when they run at once.
        const auto fill = [&](const QByteArray& text, bool throws) {
            // text and throws are captured by value because the returned lambda outlives this
            // call; m, cv, started and together are captured by reference.
            return [&, text, throws](StagedFile& f) {
                {
                    std::unique_lock<std::mutex> lock(m);
                    ++started;
                    cv.notify_all();
                    // Each fill waits for started to reach 2; fills run one after another would
                    // leave the first waiting the full 20 seconds and clearing together.
                    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return started == 2; }))
                        together = false;
                }
                f.Write(text);
                // The throw comes after the write, so the failure comes from a staged file that
                // already holds its new bytes.
                if (throws)
                    throw Error(QStringLiteral("the encoder failed"));
            };
        };
        FileGroupCommit group(journal);
        group.Write(a, "new a");
        group.WriteConcurrently(x, fill("new x", false));
        group.WriteConcurrently(y, fill("new y", fail));
        if (fail) {
            // One failing fill fails the whole commit: a, written without a fill, and x, whose
            // fill worked, stay old as well.
            EXPECT_THROW(group.Commit(), Error);
            EXPECT_EQ(Content(a) + Content(x) + Content(y), QByteArray("old aold xold y"));
        } else {
            group.Commit();
            EXPECT_EQ(Content(a) + Content(x) + Content(y), QByteArray("new anew xnew y"));
        }
        EXPECT_TRUE(together);
        // No other file is left in the folder, after success or after failure.
        EXPECT_EQ(FilesIn(dir.path()).join(QLatin1Char(',')), QStringLiteral("a.dat,x.png,y.png"));
    }
}

TEST(FileGroupRecovery, RemovesStrayTemporariesAndRefusesADamagedJournal)
{
    GroupFixture g;
    g.WriteOld();
    // Strays carry the members' names plus a suffix; recovery removes those of members, while
    // notes.txt is no member and its look-alike stays.
    Put(g.a + QStringLiteral(".tmp-Ab3dE9"), "stray");
    Put(g.b + QStringLiteral(".x7Y2k1"), "stray of an earlier writer");
    Put(g.dir.filePath(QStringLiteral("notes.txt.tmp-Ab3dE9")), "not ours");
    { const auto lock = LockFileGroup(g.place); }
    EXPECT_EQ(FilesIn(g.dir.path()).join(QLatin1Char(',')), QStringLiteral("a.dat,b.dat,gone.dat,notes.txt.tmp-Ab3dE9"));

    // A journal naming a file outside its folder, or renaming a file that is no temporary of its
    // target, is refused and nothing is touched.
    for (const QByteArray& journal :
         {QByteArray("tessarine-file-group 1\ncommit\nremove\t/etc/passwd\nend\t1\n"),
          QByteArray("tessarine-file-group 1\ncommit\nwrite\t") + g.b.toUtf8() + '\t' + g.a.toUtf8() + "\nend\t1\n",
          QByteArray("tessarine-file-group 1\ncommit\n"), QByteArray("garbage")}) {
        // The four journals are one removing a path outside the folder, one naming b.dat as the
        // file that becomes a.dat, one without its end line, and one that is no journal at all;
        // each must make LockFileGroup throw.
        Put(g.place.Journal, journal);
        EXPECT_THROW(LockFileGroup(g.place), Error);
        // The refusal touched nothing: every file still holds its old contents.
        EXPECT_EQ(g.State(), g.Old());
    }
}

TEST(ProjectLock, ASecondProcessIsRefusedWithThePidAndAStaleLockIsTakenOver)
{
    QTemporaryDir dir;
    // ready tells the parent that the child holds the lock; release tells the child to exit.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    // The child takes the lock and then blocks on release, so the parent's checks run while
    // another live process holds it.
    if (pid == 0) {
        const auto lock = ProjectLock::ForFolder(dir.path());
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0); // ends without unlocking: the lock file stays, stale
    }
    char c = 0;
    // Waits until the child holds the lock before trying to take it.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    try {
        ProjectLock::ForFolder(dir.path());
        ADD_FAILURE() << "locked twice";
    } catch (const Error& e) {
        // The refusal names the folder and the pid of the holder.
        EXPECT_EQ(e.message(), QStringLiteral("%1 is in use by another Tessarine (pid %2)").arg(dir.path()).arg(pid));
    }
    // TryTake gives nullptr rather than throwing while another live process holds the lock.
    EXPECT_EQ(ProjectLock::TryTake(QDir(dir.path()).filePath(kProjectLockFileName), dir.path()), nullptr);
    (void)!::write(release[1], &c, 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child left with _exit, so the lock file is still on disk though its holder is gone.
    ASSERT_TRUE(QFile::exists(QDir(dir.path()).filePath(kProjectLockFileName)));

    // The holder is gone: its lock is stale. Within one process the lock is shared.
    const auto first = ProjectLock::ForFolder(dir.path());
    // Taken twice in one process: the second call shares the first lock instead of being refused.
    const auto second = ProjectLock::ForFolder(dir.path());
    EXPECT_TRUE(ProjectLock::HeldHere(QDir(dir.path()).filePath(kProjectLockFileName)));
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}
