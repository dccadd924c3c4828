#pragma once
// Crashes injected at every step of a write: the write runs in a child process that ends itself
// (_exit, no clean-up, as a kill would) just before its n-th step, for every n, and the caller
// then checks what the crash left behind.

#include "base/atomic_file.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace tess::testing {

// While it lives, syncs succeed without touching the disk: a crash simulated by ending the
// process loses nothing the kernel holds, so the kill tests need not wait for the disk.
class SkipSyncs {
public:
    SkipSyncs() { file_hooks::SetSyncFunction([](int) { return 0; }); }
    ~SkipSyncs() { file_hooks::SetSyncFunction(nullptr); }
    SkipSyncs(const SkipSyncs&) = delete;
    SkipSyncs& operator=(const SkipSyncs&) = delete;
};

// The steps `write` takes, by name, in this process.
inline QStringList StepsOf(const std::function<void()>& write)
{
    QStringList steps;
    file_hooks::SetStepFunction([&](const QString& step) { steps << step; });
    write();
    file_hooks::SetStepFunction(nullptr);
    return steps;
}

// Runs `write` in a child process that ends just before step `n` (0-based); a child that gets
// through every step ends normally. Returns true when the child ended at that step.
inline bool RunKilledAtStep(const std::function<void()>& write, int n)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int seen = 0;
        file_hooks::SetStepFunction([&](const QString&) {
            if (seen++ == n)
                ::_exit(42);
        });
        try {
            write();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

// The names of the files in `folder`, sorted.
inline QStringList FilesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return names;
}

} // namespace tess::testing
