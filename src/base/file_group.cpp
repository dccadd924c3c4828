/*
 * Makes a group of file writes and removals take effect all together or not at all, using a
 * journal beside the files. Commit names every temporary and writes a prepare journal. It then
 * stages and syncs each temporary, some of them side by side, and rewrites the journal as
 * committed; that rewrite is the commit point. After it come the renames and removals, and finally
 * the journal's removal. RecoverFileGroup finishes a journal left by a crash: it removes a
 * prepared journal's temporaries and rolls a committed one forward. LockFileGroup and
 * SettleFileGroup run that recovery, plus the removal of stray temporaries, while holding the
 * place's ProjectLock.
 */
#include "base/file_group.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/parallel_for.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <memory>

namespace tess {

namespace {

// First line of every journal; the second is "prepare" or "commit", then one
// "write\t<temporary>\t<target>" or "remove\t<target>" line per entry, and last "end\t<count>".
const QByteArray kJournalMagic = "tessarine-file-group 1";
// 1 MiB is the largest journal ParseJournal reads.
constexpr qint64 kMaxJournalBytes = 1 << 20;

// Percent-encoding keeps '/' but encodes tab and newline, so no path can break the tab- and
// line-separated journal.
QByteArray Encode(const QString& path) { return path.toUtf8().toPercentEncoding("/"); }
QString Decode(const QByteArray& text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text)); }

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Writes the journal atomically and syncs its folder.
void WriteJournal(const QString& path, const QByteArray& text) { WriteFileAtomic(path, text); }

void SyncFolders(const QStringList& paths)
{
    // Each folder is synced once, however many targets it holds.
    QSet<QString> done;
    for (const QString& p : paths) {
        const QString folder = FolderOf(p);
        if (!done.contains(folder)) {
            done.insert(folder);
            SyncFolder(folder);
        }
    }
}

struct JournalEntry {
    QString Target;
    QString Temporary; // empty: remove
};

struct Journal {
    bool Committed = false;
    std::vector<JournalEntry> Entries;
};

Journal ParseJournal(const QString& path)
{
    const QByteArray text = ReadWholeFile(path, kMaxJournalBytes);
    const auto damaged = [&](const QString& why) {
        return Error(QStringLiteral("%1: damaged commit journal (%2); the files it names were left as they are")
                         .arg(path, why));
    };
    const QList<QByteArray> lines = text.split('\n');
    // Splitting a journal that ends in '\n' yields a trailing empty piece, so even an empty group
    // has four pieces: magic, state, end line and the empty piece; lines after the end line are
    // not read.
    if (lines.size() < 4 || lines[0] != kJournalMagic)
        throw damaged(QStringLiteral("not a journal of this program"));
    Journal j;
    if (lines[1] == "commit")
        j.Committed = true;
    else if (lines[1] != "prepare")
        throw damaged(QStringLiteral("unknown state"));
    const QString folder = FolderOf(path);
    bool ended = false;
    for (qsizetype i = 2; i < lines.size() && !ended; ++i) {
        const QList<QByteArray> f = lines[i].split('\t');
        if (f[0] == "write" && f.size() == 3) {
            // The fields are temporary then target, the order JournalText writes them.
            JournalEntry e{Decode(f[2]), Decode(f[1])};
            // Only a temporary of the target itself is ever renamed over it.
            if (FolderOf(e.Temporary) != FolderOf(e.Target) ||
                !IsTemporaryOf(QFileInfo(e.Temporary).fileName(), QFileInfo(e.Target).fileName()))
                throw damaged(QStringLiteral("%1 is no temporary of %2").arg(e.Temporary, e.Target));
            j.Entries.push_back(e);
        } else if (f[0] == "remove" && f.size() == 2) {
            JournalEntry e{Decode(f[1]), {}};
            // Removal is limited to the journal's own folder, the same rule
            // FileGroupCommit::Remove keeps.
            if (FolderOf(e.Target) != folder)
                throw damaged(QStringLiteral("%1 lies outside the journal's folder").arg(e.Target));
            j.Entries.push_back(e);
        } else if (f[0] == "end" && f.size() == 2) {
            // The count must equal the entries read: "end\t2" after one write and one remove
            // passes, "end\t3" does not.
            if (f[1].toLongLong() != qint64(j.Entries.size()))
                throw damaged(QStringLiteral("entries missing"));
            ended = true;
        } else {
            throw damaged(QStringLiteral("line %1 is not understood").arg(i + 1));
        }
    }
    if (!ended)
        throw damaged(QStringLiteral("it has no end line"));
    return j;
}

// The renames and removals of a committed group; each one may already have happened.
void RollForward(const std::vector<JournalEntry>& entries)
{
    QStringList touched;
    for (const JournalEntry& e : entries) {
        // Any step may already have run before a crash: an absent file is no error, and a
        // temporary that no longer exists was already renamed, so running this twice gives the
        // same result.
        if (e.Temporary.isEmpty()) {
            file_hooks::Step(QStringLiteral("remove ") + QFileInfo(e.Target).fileName());
            RemoveFileIfPresent(e.Target);
        } else if (QFileInfo::exists(e.Temporary)) {
            file_hooks::Step(QStringLiteral("rename ") + QFileInfo(e.Target).fileName());
            RenameFile(e.Temporary, e.Target);
        }
        touched << e.Target;
    }
    file_hooks::Step(QStringLiteral("sync folders"));
    SyncFolders(touched);
}

// Used when the group never reached its commit point: targets stay as they were, and only
// temporaries go; absent ones are skipped.
void RemoveTemporaries(const std::vector<JournalEntry>& entries)
{
    for (const JournalEntry& e : entries)
        if (!e.Temporary.isEmpty())
            RemoveFileIfPresent(e.Temporary);
}

} // namespace

FileGroupCommit::FileGroupCommit(QString journalPath) : journal_(std::move(journalPath)) {}

void FileGroupCommit::Add(Entry entry)
{
    // A link is followed: the file it names is replaced, and the link stays.
    const QFileInfo info(entry.Target);
    // A removal removes the link itself rather than the file it names; everything is stored as an
    // absolute path, so two spellings of one file are caught as duplicates.
    const QString absolute = info.isSymLink() && !entry.Removal ? info.symLinkTarget() : info.absoluteFilePath();
    for (const Entry& e : entries_)
        if (QFileInfo(e.Target).absoluteFilePath() == absolute)
            throw Error(QStringLiteral("%1: named twice in one group of files").arg(entry.Target));
    entry.Target = absolute;
    entries_.push_back(std::move(entry));
}

void FileGroupCommit::Write(const QString& target, QByteArray bytes)
{
    Entry e;
    e.Target = target;
    e.Bytes = std::move(bytes);
    Add(std::move(e));
}

void FileGroupCommit::WriteWith(const QString& target, std::function<void(StagedFile&)> fill)
{
    Entry e;
    e.Target = target;
    e.Fill = std::move(fill);
    Add(std::move(e));
}

void FileGroupCommit::WriteConcurrently(const QString& target, std::function<void(StagedFile&)> fill)
{
    Entry e;
    e.Target = target;
    e.Fill = std::move(fill);
    e.Concurrent = true;
    Add(std::move(e));
}

void FileGroupCommit::Remove(const QString& target)
{
    Entry e;
    e.Target = target;
    e.Removal = true;
    Add(std::move(e));
    // Checked against the path Add resolved; the parser refuses a remove line outside the
    // journal's folder, so recovery could not replay one.
    if (FolderOf(entries_.back().Target) != FolderOf(QFileInfo(journal_).absoluteFilePath()))
        throw Error(QStringLiteral("%1: a group removes files of its own folder only").arg(target));
}

QByteArray FileGroupCommit::JournalText(bool committed) const
{
    QByteArray t = kJournalMagic + '\n' + (committed ? "commit" : "prepare") + '\n';
    for (const Entry& e : entries_) {
        if (!e.Removal)
            t += "write\t" + Encode(e.Temporary) + '\t' + Encode(e.Target) + '\n';
        else
            t += "remove\t" + Encode(e.Target) + '\n';
    }
    t += "end\t" + QByteArray::number(qsizetype(entries_.size())) + '\n';
    return t;
}

void FileGroupCommit::Commit()
{
    // A journal left by a crash is finished first: this commit starts from a settled state.
    RecoverFileGroup(journal_);

    // What a rename could not replace is refused before anything is written: after the commit
    // point every rename has to succeed.
    for (const Entry& e : entries_) {
        const QFileInfo info(e.Target);
        if (!e.Removal && info.exists() && !info.isFile())
            throw Error(QStringLiteral("%1: not a regular file; it cannot be replaced").arg(e.Target));
        if (!e.Removal && !info.absoluteDir().exists())
            throw Error(QStringLiteral("%1: the folder %2 does not exist").arg(e.Target, info.absolutePath()));
    }

    // Every temporary is named before the first is created, so that a crash while they are
    // written leaves a journal that names them all.
    for (Entry& e : entries_) {
        if (e.Removal)
            continue;
        // Removal entries keep an empty Temporary, which is how the plan marks a removal.
        e.Temporary = NewTemporaryName(e.Target);
    }
    std::vector<JournalEntry> plan;
    for (const Entry& e : entries_)
        plan.push_back({e.Target, e.Temporary});

    file_hooks::Step(QStringLiteral("journal prepare"));
    WriteJournal(journal_, JournalText(false));
    try {
        std::vector<std::unique_ptr<StagedFile>> staged;
        std::vector<std::pair<Entry*, StagedFile*>> concurrent;
        for (Entry& e : entries_) {
            if (e.Temporary.isEmpty())
                continue;
            file_hooks::Step(QStringLiteral("stage ") + QFileInfo(e.Target).fileName());
            // The StagedFile of every entry, concurrent or not, is created here one at a time;
            // only the filling and finishing of concurrent entries is deferred.
            staged.push_back(std::make_unique<StagedFile>(e.Target, e.Temporary));
            if (e.Concurrent) {
                concurrent.emplace_back(&e, staged.back().get());
                continue;
            }
            if (e.Fill)
                e.Fill(*staged.back());
            else
                staged.back()->Write(e.Bytes);
            staged.back()->Finish();
            // Releases each entry's content once it is on the disk.
            e.Bytes = QByteArray();
        }
        // One thread each, whatever the core count: they were asked to run side by side.
        ParallelForOptions together;
        together.Threads = int(concurrent.size());
        ParallelFor(
            int(concurrent.size()),
            [&](int index, int) {
                auto& [e, file] = concurrent[size_t(index)];
                e->Fill(*file);
                file->Finish();
            },
            together);
        file_hooks::Step(QStringLiteral("journal commit"));
        // Once this journal is in place, the group counts as committed, and recovery after a crash
        // rolls it forward instead of back.
        WriteJournal(journal_, JournalText(true));
        for (auto& s : staged)
            s->Keep(); // the journal owns them now
    } catch (...) {
        // Nothing of the group replaced anything yet: remove what was written, then the journal.
        try {
            // The staged vector was destroyed on leaving the try block, so its destructors already
            // unlinked every file not kept; this covers any planned temporary still present.
            RemoveTemporaries(plan);
            RemoveFileIfPresent(journal_);
        } catch (const Error&) {
            // The first error is the one to report; the next recovery removes the rest.
        }
        throw;
    }

    try {
        // RollForward is the same code recovery runs, so a failure midway leaves a commit journal
        // that the next recovery can finish.
        RollForward(plan);
        file_hooks::Step(QStringLiteral("journal remove"));
        RemoveFileIfPresent(journal_);
        SyncFolder(FolderOf(journal_));
    } catch (const Error& e) {
        throw Error(e.message() +
                    QStringLiteral("; the new files are complete and will be put in place when %1 is next opened")
                        .arg(QFileInfo(journal_).absolutePath()));
    }
}

void RecoverFileGroup(const QString& journalPath)
{
    // No journal means no group was left unfinished.
    if (!QFileInfo::exists(journalPath))
        return;
    // A damaged journal throws from here, leaving the journal and every file it names untouched.
    const Journal j = ParseJournal(journalPath);
    if (j.Committed)
        RollForward(j.Entries);
    else
        RemoveTemporaries(j.Entries);
    file_hooks::Step(QStringLiteral("journal remove"));
    RemoveFileIfPresent(journalPath);
    SyncFolder(FolderOf(journalPath));
}

int RemoveStrayTemporaries(const QString& folder, const QStringList& names)
{
    const QDir dir(folder);
    int removed = 0;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        for (const QString& name : names) {
            if (IsTemporaryOf(entry, name)) {
                RemoveFileIfPresent(dir.filePath(entry));
                ++removed;
                break;
            }
        }
    }
    return removed;
}

namespace {

void RecoverPlace(const FileGroupPlace& place)
{
    RecoverFileGroup(place.Journal);
    QStringList names = place.Names;
    // The journal's name is added so that temporaries left by WriteJournal's own atomic writes are
    // removed too. Recovery runs first because a committed journal's temporaries must be renamed,
    // not deleted as strays.
    names << QFileInfo(place.Journal).fileName();
    RemoveStrayTemporaries(place.Folder, names);
}

} // namespace

std::unique_ptr<ProjectLock> LockFileGroup(const FileGroupPlace& place)
{
    // The lock is taken before recovery runs, and the caller keeps holding it through the returned
    // pointer.
    auto lock = std::make_unique<ProjectLock>(place.LockPath, place.What);
    RecoverPlace(place);
    return lock;
}

namespace {

bool HasStrayTemporaries(const FileGroupPlace& place)
{
    QStringList names = place.Names;
    names << QFileInfo(place.Journal).fileName();
    for (const QString& entry : QDir(place.Folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        for (const QString& name : names)
            if (IsTemporaryOf(entry, name))
                return true;
    return false;
}

} // namespace

void SettleFileGroup(const FileGroupPlace& place)
{
    // In the common case, with no journal and no temporaries, this returns without touching the
    // lock.
    if (!QFileInfo::exists(place.Journal) && !HasStrayTemporaries(place))
        return;
    // Up to 40 tries 50 ms apart, about two seconds, after which the place is left as it is.
    for (int attempt = 0; attempt < 40; ++attempt) {
        // When this process already holds the lock, recovery runs directly, without trying to take
        // the lock again.
        if (ProjectLock::HeldHere(place.LockPath)) {
            RecoverPlace(place);
            return;
        }
        // The lock taken for recovery is released when lock leaves this scope.
        if (const auto lock = ProjectLock::TryTake(place.LockPath, place.What)) {
            RecoverPlace(place);
            return;
        }
        if (!QFileInfo::exists(place.Journal))
            return; // the holder's commit ended; its temporaries are its own
        QThread::msleep(50);
    }
}

} // namespace tess
