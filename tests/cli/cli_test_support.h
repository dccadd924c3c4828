// What the command-line tests share: running a command with its printed output captured through
// temporary files, and a fixture holding a project folder inside a temporary folder.
#pragma once

#include "cli/commands.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

namespace tess::cli {

struct CommandResult {
    int status;
    QString out;
    QString err;
};

// Everything written to f, as UTF-8 text; closes f.
inline QString Slurp(std::FILE* f)
{
    std::rewind(f);
    QByteArray bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, qsizetype(n));
    std::fclose(f);
    return QString::fromUtf8(bytes);
}

// A whole command line through the dispatcher, as tessarine-cli runs it.
inline CommandResult Cli(const QStringList& args)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = Run(args, out, err);
    return {status, Slurp(out), Slurp(err)};
}

// One command the way the dispatcher runs it: an exception is status 1 with its message.
inline CommandResult RunCommand(int (*command)(const QStringList&, std::FILE*), const QStringList& args)
{
    std::FILE* out = std::tmpfile();
    int status = 1;
    QString err;
    try {
        status = command(args, out);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    return {status, Slurp(out), err};
}

// A temporary folder with the path of a project folder "proj" inside it (not yet made).
class ProjectFolderTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString dir = tmp.filePath(QStringLiteral("proj"));

    QString file(const QString& name) const { return QDir(dir).filePath(name); }
};

} // namespace tess::cli
