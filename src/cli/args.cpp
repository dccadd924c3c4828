/*
 * Turns a command's raw argument list into a CommandLine and converts option texts into numbers,
 * sizes, point lists and integer lists. ParseCommandLine walks the arguments once and sorts each
 * into a positional argument, a valued option or a flag. The Parse* helpers then read the stored
 * strings and throw Error, naming the option, when a text does not fit. ParseSize and ParsePoints
 * are built on ParseInt and ParseFloat, so every numeric piece passes the same checks.
 */
#include "cli/args.h"

#include "base/error.h"

#include <cmath>

namespace tess::cli {

// Example: with "regions" as a value option and "keep-lines" as a flag,
// {"DIR","--regions","40","--keep-lines"} gives positional ["DIR"], values {regions: "40"} and
// flags {keep-lines}. "--regions=40" stores the same value. A repeated value option replaces the
// earlier value in the hash.
CommandLine ParseCommandLine(const QStringList& args, const QSet<QString>& valueOptions,
                             const QSet<QString>& flagOptions, int minPositional, int maxPositional,
                             const QString& usage)
{
    CommandLine line;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A bare "--" (size 2) and any single-dash text such as "-5" are not options, so they fall
        // through to the positional list.
        if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            QString name = a.mid(2);
            QString inlineValue;
            const qsizetype eq = name.indexOf(QLatin1Char('='));
            const bool hasInline = eq >= 0;
            if (hasInline) {
                inlineValue = name.mid(eq + 1);
                name = name.left(eq);
            }
            if (valueOptions.contains(name)) {
                if (hasInline) {
                    line.values.insert(name, inlineValue);
                } else {
                    if (i + 1 >= args.size())
                        throw Error(QStringLiteral("option --%1 needs a value (usage: %2)").arg(name, usage));
                    // The next argument is taken as the value whatever it looks like, so "--seed
                    // --x" stores "--x". The ++i also keeps the loop from reading that argument
                    // again.
                    line.values.insert(name, args[++i]);
                }
            } else if (flagOptions.contains(name) && !hasInline) {
                line.flags.insert(name);
            } else {
                // This branch catches unknown names and also flags given an inline value, such as
                // --keep-lines=1.
                throw Error(QStringLiteral("unknown option %1 (usage: %2)").arg(a, usage));
            }
        } else {
            line.positional << a;
        }
    }
    // The count is checked only after every argument is read, so options and positionals may come
    // in any order.
    if (line.positional.size() < minPositional || line.positional.size() > maxPositional)
        throw Error(QStringLiteral("wrong number of arguments (usage: %1)").arg(usage));
    return line;
}

int ParseInt(const QString& text, const QString& what)
{
    bool ok = false;
    // Whitespace around the number is allowed: " 12 " gives 12. "1.5" and values outside int fail.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("%1: expected a whole number, got \"%2\"").arg(what, text));
    return v;
}

float ParseFloat(const QString& text, const QString& what)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Infinity, NaN and magnitudes above 3.0e38 are refused, so the narrowing to float below stays
    // inside float's range.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 3.0e38)
        throw Error(QStringLiteral("%1: expected a number, got \"%2\"").arg(what, text));
    return float(v);
}

QPair<int, int> ParseSize(const QString& text, const QString& what)
{
    // The text is split on 'x' or 'X' with empty parts kept. "100x" yields an empty piece that
    // ParseInt rejects, and "1x2x3" fails the count of two.
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() != 2)
        throw Error(QStringLiteral("%1: expected WIDTHxHEIGHT, got \"%2\"").arg(what, text));
    const int w = ParseInt(parts[0], what);
    const int h = ParseInt(parts[1], what);
    if (w <= 0 || h <= 0)
        throw Error(QStringLiteral("%1: width and height must be positive, got \"%2\"").arg(what, text));
    return {w, h};
}

QList<TPointF> ParsePoints(const QString& text, const QString& what)
{
    QList<TPointF> points;
    // simplified() folds tabs and runs of spaces into single spaces, so "1,2  3,4" gives two
    // points. An empty text gives an empty list, not an error.
    const QStringList pairs = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        const QStringList xy = pair.split(QLatin1Char(','));
        if (xy.size() != 2)
            throw Error(QStringLiteral("%1: expected points as \"x,y x,y ...\", got \"%2\"").arg(what, pair));
        points << TPointF{ParseFloat(xy[0], what), ParseFloat(xy[1], what)};
    }
    return points;
}

QList<int> ParseIntList(const QString& text, const QString& what)
{
    QList<int> values;
    // Empty pieces are skipped: "1,,2" gives [1, 2] and "" gives an empty list.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        values << ParseInt(part, what);
    return values;
}

} // namespace tess::cli
