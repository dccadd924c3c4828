// Scripted drawing: 1,224 lines (splines, polylines, polygons, ellipses, closed splines and seeded
// tearers over a 4000 x 3000 project) drawn by one `tessarine-cli draw DIR --file LINES.txt`
// against 1,224 single `draw` calls, each of which loads and saves the project. The single calls
// run once (they take long); their network must be the same file byte for byte.

#include "base/binary_io.h"
#include "base/geometry.h"
#include "base/random.h"
#include "cli/commands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

using namespace tess;

constexpr int kLines = 1224;

// One line of arguments per drawn line.
QList<QStringList> Lines()
{
    QList<QStringList> lines;
    Random rng(1224);
    auto pt = [&](double x0, double x1, double y0, double y1) {
        return QStringLiteral("%1,%2").arg(rng.Uniform(x0, x1), 0, 'f', 1).arg(rng.Uniform(y0, y1), 0, 'f', 1);
    };
    for (int i = 0; i < kLines; ++i) {
        QStringList points;
        switch (i % 6) {
        case 0:
        case 1: {
            const int n = 3 + int(rng.Below(4));
            const double x = rng.Uniform(0, 3800), y = rng.Uniform(0, 2800);
            for (int k = 0; k < n; ++k)
                points << pt(x + 25 * k, x + 25 * k + 20, y - 30, y + 30);
            // Unsnapped: two clicks snapped onto one end would fold a spline back onto itself.
            lines.append({i % 6 == 0 ? QStringLiteral("spline") : QStringLiteral("polyline"), points.join(' '),
                          QStringLiteral("--no-snap")});
            break;
        }
        case 2: {
            const double x = rng.Uniform(100, 3900), y = rng.Uniform(100, 2900);
            points << QStringLiteral("%1,%2").arg(x).arg(y) << pt(x + 8, x + 25, y - 5, y + 5);
            lines.append({QStringLiteral("ellipse"), points.join(' ')});
            break;
        }
        case 3: {
            const double x = rng.Uniform(60, 3900), y = rng.Uniform(60, 2900);
            for (int k = 0; k < 4; ++k)
                points << pt(x - 15, x + 15, y - 15, y + 15);
            lines.append({QStringLiteral("polygon"), points.join(' ')});
            break;
        }
        case 4: {
            // Far enough for a walk of a few steps (a tearer shorter than one step has no walk).
            const double x = rng.Uniform(0, 4000), y = rng.Uniform(0, 3000);
            const double a = rng.Uniform(0, 2 * kPi), r = rng.Uniform(60, 150);
            points << QStringLiteral("%1,%2").arg(x).arg(y)
                   << QStringLiteral("%1,%2").arg(x + r * std::cos(a), 0, 'f', 1).arg(y + r * std::sin(a), 0, 'f', 1);
            lines.append({QStringLiteral("tearer"), points.join(' '), QStringLiteral("--seed"), QString::number(i)});
            break;
        }
        default: {
            const double x = rng.Uniform(60, 3900), y = rng.Uniform(60, 2900);
            for (int k = 0; k < 4; ++k)
                points << pt(x - 25, x + 25, y - 25, y + 25);
            lines.append({QStringLiteral("closed-spline"), points.join(' ')});
            break;
        }
        }
    }
    return lines;
}

int Cli(const QStringList& args)
{
    std::FILE* sink = std::fopen("/dev/null", "w");
    const int status = cli::Run(args, sink, stderr);
    std::fclose(sink);
    return status;
}

QString NewProject(const QTemporaryDir& tmp, const QString& name)
{
    const QString dir = tmp.filePath(name);
    if (Cli({QStringLiteral("new"), dir, QStringLiteral("--size"), QStringLiteral("4000x3000")}) != 0)
        std::abort();
    return dir;
}

void BM_DrawFile(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("lines.txt"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write("# generated drawing\n");
        for (const QStringList& line : Lines()) {
            QStringList quoted = line;
            quoted[1] = QLatin1Char('"') + quoted[1] + QLatin1Char('"');
            f.write((quoted.join(' ') + QLatin1Char('\n')).toUtf8());
        }
    }
    QByteArray batch;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString dir = NewProject(tmp, QStringLiteral("batch%1").arg(round++));
        state.ResumeTiming();
        if (Cli({QStringLiteral("draw"), dir, QStringLiteral("--file"), file}) != 0) {
            state.SkipWithError("draw --file failed");
            return;
        }
        state.PauseTiming();
        batch = ReadWholeFile(QDir(dir).filePath(QStringLiteral("vector.VLdata")));
        state.ResumeTiming();
    }
    state.counters["lines"] = kLines;
    state.counters["file_bytes"] = double(batch.size());

    // The same lines one call at a time, once.
    const QString single = NewProject(tmp, QStringLiteral("single"));
    for (const QStringList& line : Lines())
        if (Cli(QStringList{QStringLiteral("draw"), single} + line) != 0)
            state.SkipWithError("a single draw call failed");
    if (ReadWholeFile(QDir(single).filePath(QStringLiteral("vector.VLdata"))) != batch)
        state.SkipWithError("the single calls gave another network");
}

BENCHMARK(BM_DrawFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
