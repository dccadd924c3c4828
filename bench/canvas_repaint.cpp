// The main window's canvas on the largest project (8000 x 6000, 500 regions, 3,000 cells): a
// repaint of the part in view (1600 x 1000 logical pixels) at the zooms of the Display Scale, the
// four layers painted from their own pixels against the way the canvas painted them when it kept a
// premultiplied copy of every layer (whole copies drawn under a clip), a changed layer shown (the
// copy was made anew on every change), and the pictures and memory the window holds once the
// project is loaded. Runs on Qt's offscreen platform.
#include "app/editor_canvas.h"
#include "app/image_view.h"
#include "app/layer_paint.h"
#include "app/layer_view.h"
#include "app/main_window.h"
#include "app/ruler.h"
#include "project/project_folder.h"

#include "../tests/app/large_project.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace tess;

constexpr QSize kView(1600, 1000);

qint64 ProcessMemory(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

struct Loaded {
    QTemporaryDir Dir;
    std::unique_ptr<MainWindow> Window;
    testing::LargeProjectSpec Spec;
    double Picture = 0; // bytes of one picture of project size
    qint64 RssBefore = 0, RssAfter = 0;
};

// Everything silent: no dialog may open in a benchmark.
Prompts QuietPrompts()
{
    Prompts p;
    p.SaveFileName = [](QWidget*, const FileDialogSpec&) { return QString(); };
    p.OpenFileName = [](QWidget*, const FileDialogSpec&) { return QString(); };
    p.AskYesNo = [](QWidget*, const QString&, std::function<void(bool)> answer) { answer(false); };
    p.ShowMessage = [](QWidget*, const QString&) {};
    p.ShowError = [](QWidget*, const QString& title, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    };
    return p;
}

Loaded& Project()
{
    static Loaded* loaded = [] {
        auto* l = new Loaded;
        l->Picture = double(l->Spec.Width) * l->Spec.Height * 4;
        testing::WriteLargeProject(l->Dir.path(), l->Spec);
        l->Window = std::make_unique<MainWindow>(QuietPrompts());
        l->Window->resize(1900, 1200);
        l->Window->show();
        QCoreApplication::processEvents();
        l->RssBefore = ProcessMemory("VmRSS");
        if (!l->Window->projects()->LoadFolder(l->Dir.path()))
            std::fprintf(stderr, "the project did not load\n");
        QCoreApplication::processEvents();
        l->RssAfter = ProcessMemory("VmRSS");
        return l;
    }();
    return *loaded;
}

// Zooms to `percent` and scrolls the view to the middle of the picture; returns the part of the
// canvas in view, kView large.
QRect ViewAt(Loaded& l, int percent)
{
    MainWindow& w = *l.Window;
    w.ZoomAbout(percent / 100.0, QPointF(0, 0));
    QCoreApplication::processEvents();
    LayerView* layer = w.canvas()->VectorLayer();
    const QPoint centre = layer->rect().center();
    const QRect view = QRect(centre - QPoint(kView.width() / 2, kView.height() / 2), kView).intersected(layer->rect());
    // Once before timing: the first paint fills Qt's caches (glyphs, pens).
    QImage device(view.size(), QImage::Format_ARGB32_Premultiplied);
    w.canvas()->findChild<QWidget*>(QStringLiteral("Layout_canvas"))
        ->render(&device, QPoint(), QRegion(view), QWidget::DrawChildren);
    return view;
}

// The whole canvas as the window repaints it: the four layers and the paint surface (working lines,
// guide, selected regions) of the part in view.
void BM_RepaintInView(benchmark::State& state)
{
    Loaded& l = Project();
    const QRect view = ViewAt(l, int(state.range(0)));
    QWidget* stack = l.Window->canvas()->findChild<QWidget*>(QStringLiteral("Layout_canvas"));
    QImage device(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        device.fill(Qt::darkGray);
        stack->render(&device, QPoint(), QRegion(view), QWidget::DrawChildren);
        benchmark::DoNotOptimize(device.constBits());
    }
    state.counters["view_px"] = double(view.width()) * view.height();
}

// The four layers alone, painted from their own pixels.
void BM_LayersInView(benchmark::State& state)
{
    Loaded& l = Project();
    const QRect view = ViewAt(l, int(state.range(0)));
    EditorCanvas* c = l.Window->canvas();
    QImage device(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        device.fill(Qt::darkGray);
        for (LayerView* layer : {c->RefLayer(), c->EdgeLayer(), c->MosaicLayer(), c->VectorLayer()})
            layer->render(&device, QPoint(), QRegion(view), QWidget::RenderFlags());
        benchmark::DoNotOptimize(device.constBits());
    }
}

// The same as the canvas painted it before: a premultiplied copy of every layer (made once, as the
// canvas kept them), each drawn whole under a clip to the part in view.
void BM_LayersInView_Reference(benchmark::State& state)
{
    Loaded& l = Project();
    const QRect view = ViewAt(l, int(state.range(0)));
    EditorCanvas* c = l.Window->canvas();
    const double scale = double(l.Window->settings().DisplayScale) / double(l.Window->settings().SceneScale);
    struct Copy {
        QImage Picture;
        double Opacity;
    };
    std::vector<Copy> copies;
    for (LayerView* layer : {c->RefLayer(), c->EdgeLayer(), c->MosaicLayer(), c->VectorLayer()})
        copies.push_back({layer->Picture().convertToFormat(QImage::Format_ARGB32_Premultiplied), layer->Opacity()});
    QImage device(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        device.fill(Qt::darkGray);
        QPainter painter(&device);
        painter.translate(-view.topLeft());
        for (const Copy& copy : copies) {
            if (copy.Opacity <= 0.0)
                continue;
            painter.setOpacity(copy.Opacity);
            PaintLayerReference(painter, copy.Picture, QRegion(view), scale, std::abs(scale - 1.0) >= 1e-9);
        }
        painter.end();
        benchmark::DoNotOptimize(device.constBits());
    }
}

// A changed layer shown: the vector layer after a line was drawn, then the part in view painted.
void BM_ShowChangedLayer(benchmark::State& state)
{
    Loaded& l = Project();
    const QRect view = ViewAt(l, 100);
    LayerView* layer = l.Window->canvas()->VectorLayer();
    QImage device(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        layer->BitmapChanged();
        device.fill(Qt::darkGray);
        layer->render(&device, QPoint(), QRegion(view), QWidget::RenderFlags());
        benchmark::DoNotOptimize(device.constBits());
    }
}

// The same as before: every change made a premultiplied copy of the whole layer to paint from.
void BM_ShowChangedLayer_Reference(benchmark::State& state)
{
    Loaded& l = Project();
    const QRect view = ViewAt(l, 100);
    LayerView* layer = l.Window->canvas()->VectorLayer();
    QImage device(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const QImage copy = layer->Bitmap().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        device.fill(Qt::darkGray);
        QPainter painter(&device);
        painter.translate(-view.topLeft());
        PaintLayerReference(painter, copy, QRegion(view), 1.0, false);
        painter.end();
        benchmark::DoNotOptimize(device.constBits());
    }
}

// What the loaded window holds: the distinct pictures of the window, its tool windows and the
// document (shared ones once), and the process's memory, all in pictures of project size.
void BM_LoadedWindowMemory(benchmark::State& state)
{
    Loaded& l = Project();
    MainWindow& w = *l.Window;
    std::map<qint64, qint64> distinct;
    const auto add = [&](const QImage& picture) {
        if (!picture.isNull())
            distinct.emplace(picture.cacheKey(), picture.sizeInBytes());
    };
    for (auto _ : state) {
        distinct.clear();
        const Document& doc = w.document();
        add(doc.SrcOrgBitmap);
        add(doc.SrcReadyBitmap);
        add(doc.MosaicBitmap);
        for (LayerView* layer : w.findChildren<LayerView*>())
            add(layer->Bitmap());
        for (RulerView* ruler : w.findChildren<RulerView*>())
            add(ruler->Bitmap);
        for (ImageView* view : w.findChildren<ImageView*>())
            add(view->Bitmap);
    }
    double held = 0;
    for (const auto& [key, bytes] : distinct)
        held += double(bytes);
    state.counters["held_pictures"] = held / l.Picture;
    state.counters["rss_pictures"] = double(l.RssAfter) / l.Picture;
    state.counters["rss_growth_pictures"] = double(l.RssAfter - l.RssBefore) / l.Picture;
    state.counters["peak_pictures"] = double(ProcessMemory("VmHWM")) / l.Picture;
}

BENCHMARK(BM_LoadedWindowMemory)->Iterations(1);
// Qt spreads some painting over worker threads: the times are wall-clock times.
BENCHMARK(BM_RepaintInView)->Arg(100)->Arg(50)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayersInView)->Arg(100)->Arg(50)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayersInView_Reference)->Arg(100)->Arg(50)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowChangedLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowChangedLayer_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Offscreen, with the user's settings and documents folder in a scratch folder of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
