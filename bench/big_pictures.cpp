// Source pictures of the largest project (8000 x 6000): writing the two PNG files as the program
// does now against the writer as it was (Qt's default PNG level, one picture after the other), and
// the peak memory of each command-line command run on such a project in a child process.
#include "base/file_group.h"
#include "project/source_picture.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kW = 8000;
constexpr int kH = 6000;
constexpr double kPictureBytes = double(kW) * kH * 4; // one ARGB32 picture of project size

// A photograph-like picture: smooth colour fields with a little grain, deterministic.
QImage TestPicture(int w, int h, unsigned seed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    unsigned state = seed;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 29) - 4;
            const int r = int(128 + 100 * std::sin(x * 0.0011 + y * 0.0004)) + grain;
            const int g = int(128 + 90 * std::sin(y * 0.0017 - x * 0.0003)) + grain;
            const int b = int(128 + 80 * std::cos((x + y) * 0.0007)) + grain;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

const QImage& Original()
{
    static const QImage image = TestPicture(kW, kH, 1);
    return image;
}

const QImage& Ready()
{
    static const QImage image = TestPicture(kW, kH, 2);
    return image;
}

// The PNG file the user hands to `source`.
const QByteArray& OriginalFile()
{
    static const QByteArray bytes = tess::PngBytes(Original(), QStringLiteral("original.png"));
    return bytes;
}

// The writer as it was: Qt's default PNG level, the pictures one after the other.
QByteArray ReferencePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// ---- Peak memory of the command-line commands --------------------------------------------------

// tessarine-cli beside the benchmarks' folder, or where TESSARINE_CLI names it.
QString CliPath()
{
    if (const char* env = std::getenv("TESSARINE_CLI"))
        return QString::fromLocal8Bit(env);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).dir().filePath(QStringLiteral("../src/tessarine-cli"));
}

// Runs the command line in a child process; returns its peak resident size in bytes, or -1 when
// it could not run or failed.
double RunPeakRss(const QStringList& args)
{
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(CliPath()));
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) * 1024.0;
}

struct Project {
    QTemporaryDir dir;
    QString folder;
    QString picture;
    QString jpeg;   // the same picture as a JPEG file
    QString svg;    // a small drawing for import-svg
    QString plt;    // a small plotter file for gcode
    QString photos; // a photo library for photo-mosaic
    bool ok = false;
    QString Out(const QString& name) const { return dir.filePath(name); }
};

bool PutText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// An 8000 x 6000 project with a source picture, a grid of lines across it and a filled cell plan.
Project& BigProject()
{
    static Project p = [] {
        Project p;
        p.folder = p.dir.filePath(QStringLiteral("big"));
        p.picture = p.dir.filePath(QStringLiteral("picture.png"));
        p.jpeg = p.dir.filePath(QStringLiteral("picture.jpg"));
        p.svg = p.dir.filePath(QStringLiteral("lines.svg"));
        p.plt = p.dir.filePath(QStringLiteral("lines.plt"));
        p.photos = p.dir.filePath(QStringLiteral("photos.lib"));
        // The picture is made in a child process: a child's peak memory starts from its parent's
        // size at the fork, so the benchmark process itself stays small until the commands ran
        // (these benchmarks come first for that reason).
        const pid_t maker = fork();
        if (maker == 0) {
            QFile f(p.picture);
            bool written = f.open(QIODevice::WriteOnly) && f.write(OriginalFile()) == OriginalFile().size();
            f.close();
            written = written && Original().save(p.jpeg, "JPG", 90);
            _exit(written ? 0 : 1);
        }
        int status = 1;
        p.ok = maker > 0 && waitpid(maker, &status, 0) == maker && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // A grid of lines across the picture: 10 x 8 regions of about 800 x 750 pixels.
        QByteArray grid;
        for (int x = 800; x < kW; x += 800)
            grid += "polyline \"" + QByteArray::number(x) + ",0 " + QByteArray::number(x + 40) + "," + QByteArray::number(kH) + "\"\n";
        for (int y = 750; y < kH; y += 750)
            grid += "polyline \"0," + QByteArray::number(y) + " " + QByteArray::number(kW) + "," + QByteArray::number(y + 30) + "\"\n";
        p.ok = p.ok && PutText(p.dir.filePath(QStringLiteral("grid.txt")), grid);
        const QList<QStringList> steps = {
            {QStringLiteral("new"), p.folder, QStringLiteral("--size"), QStringLiteral("8000x6000")},
            {QStringLiteral("source"), p.folder, p.picture},
            {QStringLiteral("draw"), p.folder, QStringLiteral("--file"), p.dir.filePath(QStringLiteral("grid.txt"))},
            {QStringLiteral("trim"), p.folder},
            {QStringLiteral("fill"), p.folder, QStringLiteral("--region"), QStringLiteral("0"), QStringLiteral("--size"),
             QStringLiteral("60")},
        };
        for (const QStringList& s : steps)
            p.ok = p.ok && RunPeakRss(s) >= 0;
        // The demo's photos make the photo library.
        const QString demo = p.dir.filePath(QStringLiteral("demo"));
        p.ok = p.ok && RunPeakRss({QStringLiteral("demo"), demo}) >= 0;
        QStringList photolib = {QStringLiteral("photolib"), p.photos};
        for (const QString& name : QDir(demo + QStringLiteral("/photos")).entryList({QStringLiteral("*.png")}))
            photolib << demo + QStringLiteral("/photos/") + name;
        p.ok = p.ok && RunPeakRss(photolib) >= 0;
        p.ok = p.ok && PutText(p.svg, "<svg xmlns='http://www.w3.org/2000/svg' width='200mm' height='150mm' "
                                      "viewBox='0 0 200 150'><path d='M10 10 C 60 140, 140 10, 190 140' "
                                      "fill='none' stroke='black'/></svg>\n");
        p.ok = p.ok && PutText(p.plt, "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;\n");
        return p;
    }();
    return p;
}

void RunCommand(benchmark::State& state, const QStringList& tail, bool freshFolder)
{
    Project& p = BigProject();
    if (!p.ok) {
        state.SkipWithError("the 8000 x 6000 project could not be made (is tessarine-cli built?)");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        QStringList args = tail;
        if (freshFolder) { // `new` needs a folder without a project
            const QString folder = p.dir.filePath(QStringLiteral("new-%1").arg(state.iterations()));
            args.replace(1, folder);
        }
        peak = RunPeakRss(args);
        if (peak < 0) {
            state.SkipWithError("the command failed");
            return;
        }
    }
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
    state.counters["pictures"] = peak / kPictureBytes; // target: at most 2
}

#define TESS_COMMAND_RSS(name, fresh, ...)                                                                 \
    void BM_PeakRss_##name(benchmark::State& state) { RunCommand(state, {__VA_ARGS__}, fresh); }            \
    BENCHMARK(BM_PeakRss_##name)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

QString Folder() { return BigProject().folder; }

TESS_COMMAND_RSS(new, true, QStringLiteral("new"), QString(), QStringLiteral("--size"), QStringLiteral("8000x6000"))
TESS_COMMAND_RSS(source, false, QStringLiteral("source"), Folder(), BigProject().picture)
TESS_COMMAND_RSS(info, false, QStringLiteral("info"), Folder())
TESS_COMMAND_RSS(draw, false, QStringLiteral("draw"), Folder(), QStringLiteral("tearer"), QStringLiteral("100,100 300,200"))
TESS_COMMAND_RSS(regions, false, QStringLiteral("regions"), Folder())
TESS_COMMAND_RSS(fill, false, QStringLiteral("fill"), Folder(), QStringLiteral("--region"), QStringLiteral("1"),
                 QStringLiteral("--size"), QStringLiteral("60"))
TESS_COMMAND_RSS(tile_mosaic, false, QStringLiteral("tile-mosaic"), Folder(), QStringLiteral("--out"),
                 BigProject().Out(QStringLiteral("tiles.png")))
TESS_COMMAND_RSS(trim, false, QStringLiteral("trim"), Folder())
TESS_COMMAND_RSS(regions_preview, false, QStringLiteral("regions"), Folder(), QStringLiteral("--preview"),
                 BigProject().Out(QStringLiteral("regions.png")))
TESS_COMMAND_RSS(photo_mosaic, false, QStringLiteral("photo-mosaic"), Folder(), QStringLiteral("--lib"),
                 BigProject().photos, QStringLiteral("--out"), BigProject().Out(QStringLiteral("photo.png")))
TESS_COMMAND_RSS(workplan, false, QStringLiteral("workplan"), Folder(), QStringLiteral("--out"),
                 BigProject().Out(QStringLiteral("plan.pdf")))
TESS_COMMAND_RSS(export_svg, false, QStringLiteral("export"), Folder(), QStringLiteral("--svg"),
                 BigProject().Out(QStringLiteral("design.svg")))
TESS_COMMAND_RSS(export_pdf, false, QStringLiteral("export"), Folder(), QStringLiteral("--pdf"),
                 BigProject().Out(QStringLiteral("design.pdf")))
TESS_COMMAND_RSS(gcode, false, QStringLiteral("gcode"), BigProject().plt, QStringLiteral("--out"),
                 BigProject().Out(QStringLiteral("lines.nc")))
TESS_COMMAND_RSS(import_svg, false, QStringLiteral("import-svg"), Folder(), BigProject().svg)
// A JPEG original: both pictures are encoded, side by side.
TESS_COMMAND_RSS(source_jpeg, false, QStringLiteral("source"), Folder(), BigProject().jpeg)
// Auto Crack within the grid's cells (the lines are kept; pieces may not leave their cell).
// Measured: 2.25 pictures with the cells as a two-byte index of the whole area, 1.80 with them as
// two bits a pixel (where zones change) painted in bands; 1.76 for the run below (no kept lines).
TESS_COMMAND_RSS(autocrack_keep_lines, false, QStringLiteral("autocrack"), Folder(), QStringLiteral("--regions"),
                 QStringLiteral("100"), QStringLiteral("--keep-lines"))
// Last: it replaces the project's lines.
TESS_COMMAND_RSS(autocrack, false, QStringLiteral("autocrack"), Folder(), QStringLiteral("--regions"),
                 QStringLiteral("100"), QStringLiteral("--preview"), BigProject().Out(QStringLiteral("auto.png")))


void BM_SourceFiles_Reference(benchmark::State& state)
{
    Original();
    Ready();
    QTemporaryDir dir;
    for (auto _ : state) {
        const QByteArray org = ReferencePng(Original());
        const QByteArray ready = ReferencePng(Ready());
        tess::FileGroupCommit group(dir.filePath(QStringLiteral(".journal")));
        group.Write(dir.filePath(QStringLiteral("mainsource_org.png")), org);
        group.Write(dir.filePath(QStringLiteral("mainsource_Ready.png")), ready);
        group.Commit();
    }
}
BENCHMARK(BM_SourceFiles_Reference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Writes the source files into a fresh folder the way a save does now.
void WriteSourceFiles(benchmark::State& state, const tess::PictureOrigin& origin)
{
    QTemporaryDir dir;
    const QString org = dir.filePath(QStringLiteral("mainsource_org.png"));
    const QString ready = dir.filePath(QStringLiteral("mainsource_Ready.png"));
    for (auto _ : state) {
        tess::FileGroupCommit group(dir.filePath(QStringLiteral(".journal")));
        tess::AddSourcePictures(group, Original(), origin, org, Ready(), ready);
        group.Commit();
    }
    state.counters["MB_written"] = double(QFileInfo(org).size() + QFileInfo(ready).size()) / (1024.0 * 1024.0);
}

// The original came from a PNG file: the file is copied as it is; the ready picture is encoded at
// the fast level straight into its file.
void BM_SourceFiles_PngOriginal(benchmark::State& state)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(OriginalFile()) != OriginalFile().size()) {
        state.SkipWithError("cannot write the picture file");
        return;
    }
    f.close();
    tess::PictureOrigin origin;
    const QImage picture = tess::ReadSourcePicture(path, origin);
    // The origin stands for the picture the benchmark hands in (the same pixels).
    origin.PictureKey = Original().cacheKey();
    Ready();
    WriteSourceFiles(state, origin);
    benchmark::DoNotOptimize(picture.constBits());
}
BENCHMARK(BM_SourceFiles_PngOriginal)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The original came from a JPEG: both pictures are encoded, side by side, at the fast level.
void BM_SourceFiles_Encoded(benchmark::State& state)
{
    Original();
    Ready();
    WriteSourceFiles(state, tess::PictureOrigin());
}
BENCHMARK(BM_SourceFiles_Encoded)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
