#pragma once
// Crash-safe file writing on the system's own calls, so that every failure is reported with the
// system's message ("No space left on device", "Input/output error"): the new content goes to a
// temporary file beside the target ("<target>.tmp-XXXXXX"), which is written, synced to the disk,
// renamed over the target, and then the folder itself is synced so that the rename survives a
// power cut. WriteFileAtomic (binary_io.h) is built from these parts, and so is the file-group
// commit (file_group.h).

#include <QByteArray>
#include <QString>

#include <functional>

namespace tess {

// The system's text for an errno value, never "Unknown error" for a known code.
QString SystemErrorText(int err);

// Test hooks, process-wide. Both are off (nullptr) in the program.
namespace file_hooks {
// Replaces fdatasync(2) on written files and fsync(2) on folders: returns 0, or -1 with errno set.
using SyncFunction = int (*)(int fd);
void SetSyncFunction(SyncFunction f);
// Called with a short name of each step of a write or a group commit just before it runs
// ("stage", "rename", "journal prepare", ...): a test that ends the process here sees what a
// crash at that step leaves.
using StepFunction = std::function<void(const QString& step)>;
void SetStepFunction(StepFunction f);
// Calls the step hook when one is set.
void Step(const QString& step);
} // namespace file_hooks

// The temporary name a write of `target` uses: "<target>.tmp-" and six random letters or digits.
QString NewTemporaryName(const QString& target);
// True when `name` (a file name without folder) is a temporary of the file named `targetName`:
// this program's "<target>.tmp-XXXXXX" or the "<target>.XXXXXX" of earlier writers.
bool IsTemporaryOf(const QString& name, const QString& targetName);

// A temporary file being written for `target`. It is created when constructed (never over an
// existing file) with the target's permissions when the target exists; the destructor removes it
// unless Keep() was called. Every failure throws Error naming the target and the system's reason.
class StagedFile {
public:
    StagedFile(const QString& target, const QString& temporary);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void Write(const char* data, qint64 n);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    // Syncs the content to the disk and closes the file.
    void Finish();
    // The temporary stays when this object goes.
    void Keep() { keep_ = true; }

    const QString& Target() const { return target_; }
    const QString& TemporaryPath() const { return temporary_; }

private:
    [[noreturn]] void Fail(const QString& what, int err);
    QString target_;
    QString temporary_;
    int fd_ = -1;
    bool keep_ = false;
};

// WriteFileAtomic (binary_io.h) with the content written by `fill` into the staged file, for
// content made piece by piece (an encoder writing straight to the file) instead of held whole.
// An exception from `fill` leaves any earlier file as it was and no temporary.
void WriteFileAtomicWith(const QString& name, const std::function<void(StagedFile&)>& fill);

// rename(2); throws Error naming both files and the system's reason.
void RenameFile(const QString& from, const QString& to);
// unlink(2) of a file that may be absent; throws Error for any other failure.
void RemoveFileIfPresent(const QString& path);
// Syncs a folder's entries (renames, new and removed files) to the disk; throws Error.
void SyncFolder(const QString& folder);

} // namespace tess
