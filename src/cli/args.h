#pragma once
// Command-line parsing for tessarine-cli: positional arguments, "--name value" options and
// "--flag" switches, and the value syntaxes the commands share. Every malformed value throws an
// Error naming the option and what was expected.

#include "base/geometry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tess::cli {

struct CommandLine {
    QStringList positional;
    QHash<QString, QString> values; // option name (without dashes) -> value
    QSet<QString> flags;

    bool has(const QString& name) const { return values.contains(name) || flags.contains(name); }
    QString value(const QString& name, const QString& fallback = {}) const { return values.value(name, fallback); }
};

// Splits `args`; options not in `valueOptions` or `flagOptions` are refused, and so is a count of
// positional arguments outside [minPositional, maxPositional].
CommandLine ParseCommandLine(const QStringList& args, const QSet<QString>& valueOptions,
                             const QSet<QString>& flagOptions, int minPositional, int maxPositional,
                             const QString& usage);

int ParseInt(const QString& text, const QString& what);
float ParseFloat(const QString& text, const QString& what);
// "WxH" with positive integers.
QPair<int, int> ParseSize(const QString& text, const QString& what);
// "x,y x,y ..." (whitespace-separated pairs of finite numbers).
QList<TPointF> ParsePoints(const QString& text, const QString& what);
// "a,b,c" integers.
QList<int> ParseIntList(const QString& text, const QString& what);

} // namespace tess::cli
