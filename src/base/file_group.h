#pragma once
// All-or-nothing writes of a group of files, across crashes. A commit writes a journal first,
// which names a temporary for every file of the group; then writes and syncs the temporaries;
// then marks the journal committed (an atomic rename: the commit point); then renames the
// temporaries over their targets and removes the files the group drops; and finally removes the
// journal. A crash before the commit point leaves the old files, after it the new ones: whichever
// process next holds the group's lock calls RecoverFileGroup, which removes the temporaries of an
// uncommitted journal or finishes the renames of a committed one.
//
// The journal is a small text file:
//   tessarine-file-group 1
//   prepare | commit
//   write <TAB> temporary <TAB> target      (paths percent-encoded UTF-8)
//   remove <TAB> target
//   end <TAB> number of entries
//
// Callers hold the lock that covers the journal (project_lock.h) while they commit or recover.

#include "base/atomic_file.h"
#include "base/project_lock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tess {

class FileGroupCommit {
public:
    explicit FileGroupCommit(QString journalPath);

    // The new content of `target`. A target in the group once only.
    void Write(const QString& target, QByteArray bytes);
    // The content written by `fill` into the staged file, for files too large to hold twice.
    void WriteWith(const QString& target, std::function<void(StagedFile&)> fill);
    // WriteWith for fills that may run at the same time as each other: once every file of the
    // group has been created, the fills added this way run side by side, one thread each (large
    // pictures encoded straight into their files). They must not share state without locks.
    void WriteConcurrently(const QString& target, std::function<void(StagedFile&)> fill);
    // `target` is removed (when present) with the group; "remove" entries lie in the journal's
    // folder.
    void Remove(const QString& target);

    // Writes the group. On an Error before the commit point nothing changed and no temporary is
    // left; an Error after it (a rename refused) leaves the journal for the next recovery to
    // finish, and says so.
    void Commit();

private:
    struct Entry {
        QString Target;
        QString Temporary; // empty for a removal
        QByteArray Bytes;
        std::function<void(StagedFile&)> Fill;
        bool Concurrent = false; // Fill runs beside the other concurrent fills
        bool Removal = false;
    };
    void Add(Entry entry);
    QByteArray JournalText(bool committed) const;

    QString journal_;
    std::vector<Entry> entries_;
};

// Finishes or undoes the commit the journal at `journalPath` describes, if there is one, and
// removes the journal. Throws Error naming the journal when it is damaged or a step fails.
void RecoverFileGroup(const QString& journalPath);

// Removes the temporaries a crashed single-file write left beside the files `names` of `folder`
// ("<name>.tmp-XXXXXX", and "<name>.XXXXXX" of earlier versions). Returns how many it removed.
int RemoveStrayTemporaries(const QString& folder, const QStringList& names);

// Where a group of files lives: its journal, its lock file, the name used in messages, and the
// folder and names of its files (for the stray temporaries).
struct FileGroupPlace {
    QString Journal;
    QString LockPath;
    QString What;
    QString Folder;
    QStringList Names;
};

// Takes the group's lock (ProjectLock), then recovers an interrupted commit and removes stray
// temporaries. Throws Error "<What> is in use by another Tessarine (pid N)".
std::unique_ptr<ProjectLock> LockFileGroup(const FileGroupPlace& place);

// For readers, who do not take the lock: when a journal or a stray temporary is left and nobody
// holds the lock (or this process does), recovers as LockFileGroup does; while another process holds it, waits up
// to two seconds for its commit to end, then reads what is there.
void SettleFileGroup(const FileGroupPlace& place);

} // namespace tess
