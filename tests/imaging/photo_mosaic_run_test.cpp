// A whole photo mosaic run on a generated photo set with the traits of real collections: distinct
// photos, near-duplicates, flat gradients that match almost anything a little, and photos that are
// mostly transparent over a hidden black.
#include "imaging/photo_mosaic_run.h"

#include "imaging/photo_flatten.h"
#include "imaging/photo_library.h"
#include "imaging/photo_search.h"
#include "photo_fixtures.h"

#include <QFile>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace tess {
namespace {

using testing::PaintedPhoto;

constexpr int kCols = 20, kRows = 10;          // 200 regions
constexpr int kWidth = 1000, kHeight = 500;    // the source picture
// As many photos as regions, near enough: 80 painted, 40 near-duplicates, 30 gradients, 2 mostly
// transparent.
constexpr int kPainted = 80, kGradients = 30, kTransparentPhotos = 2;

// A 20 x 10 grid of jittered quadrilaterals over the picture.
std::vector<TRegionJob> GridJobs()
{
    Random rnd(515);
    const double cw = double(kWidth) / kCols, ch = double(kHeight) / kRows;
    std::vector<TPointF> corners;
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kCols; ++x) {
            const bool edgeX = x == 0 || x == kCols, edgeY = y == 0 || y == kRows;
            corners.push_back({float(x * cw + (edgeX ? 0 : rnd.Uniform(-0.25, 0.25) * cw)),
                               float(y * ch + (edgeY ? 0 : rnd.Uniform(-0.25, 0.25) * ch))});
        }
    const auto at = [&](int x, int y) { return corners[std::size_t(y * (kCols + 1) + x)]; };
    std::vector<TRegionJob> jobs;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x)
            jobs.push_back({y * kCols + x, {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1), at(x, y)}});
    return jobs;
}

// A painted picture whose lower fifth is near black.
QImage Source()
{
    QImage img = PaintedPhoto(4040, kWidth, kHeight);
    QPainter p(&img);
    QLinearGradient dark(0, kHeight * 0.8, kWidth, kHeight);
    dark.setColorAt(0, QColor(20, 18, 25));
    dark.setColorAt(1, QColor(5, 10, 8));
    p.fillRect(QRectF(0, kHeight * 0.8, kWidth, kHeight * 0.2), dark);
    return img;
}

QImage Gradient(QColor a, QColor b)
{
    QImage img(160, 120, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 160, 120);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    return img;
}

// Transparent black with an opaque patch of colour in one corner: matched on what it hides, it
// would fill every dark region with white.
QImage MostlyTransparent(QColor patch)
{
    QImage img(160, 120, QImage::Format_ARGB32);
    img.fill(0x00000000u);
    QPainter(&img).fillRect(0, 0, 30, 20, patch);
    return img;
}

struct PhotoSet {
    QTemporaryDir dir;
    PhotoLibContent library;
    std::vector<int> transparent; // indices of the mostly transparent photos

    PhotoSet()
    {
        std::vector<QImage> pictures;
        for (int i = 0; i < kPainted; ++i)
            pictures.push_back(PaintedPhoto(7000 + std::uint64_t(i), 160, 120));
        for (int i = 0; i < kPainted / 2; ++i) { // near-duplicates of the first half
            QImage img = pictures[std::size_t(i)];
            QPainter(&img).fillRect(QRect(0, 0, 8, 8), QColor(128, 128, 128));
            pictures.push_back(img);
        }
        Random rnd(99);
        for (int i = 0; i < kGradients; ++i) // soft gradients in middling colours
            pictures.push_back(Gradient(QColor(60 + int(rnd.Below(120)), 60 + int(rnd.Below(120)), 60 + int(rnd.Below(120))),
                                        QColor(60 + int(rnd.Below(120)), 60 + int(rnd.Below(120)), 60 + int(rnd.Below(120)))));
        for (int i = 0; i < kTransparentPhotos; ++i) {
            transparent.push_back(int(pictures.size()));
            pictures.push_back(MostlyTransparent(i == 0 ? Qt::red : Qt::blue));
        }
        QStringList paths;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            paths << dir.filePath(QStringLiteral("photo%1.png").arg(i));
            pictures[i].save(paths.back());
        }
        library.Paths = paths;
        library.Samples = *BuildPhotoSamples(paths, 50);
    }
};

const PhotoSet& Photos()
{
    static const PhotoSet set;
    return set;
}

struct GridRun {
    TPhotoMosaicSummary summary;
    std::vector<std::optional<PhotoChoice>> choices;
    QImage mosaic;
};

GridRun RenderGrid(const PhotoMosaicParams& params, int threads = 0)
{
    const std::vector<TRegionJob> jobs = GridJobs();
    GridRun run;
    run.mosaic = QImage(kWidth, kHeight, QImage::Format_ARGB32);
    run.mosaic.fill(0);
    TPhotoMosaicRunControl control;
    control.Threads = threads;
    control.Rendered = [&](RegionRender& r) {
        run.choices.push_back(r.Choice);
        if (r.Piece)
            DrawPhotoPiece(run.mosaic, *r.Piece);
    };
    run.summary = RenderPhotoMosaic(jobs, Source(), Photos().library, run.mosaic.size(), params, control);
    return run;
}

const GridRun& Unlimited()
{
    static const GridRun run = RenderGrid(PhotoMosaicParams{});
    return run;
}

const GridRun& WithDefaults()
{
    static const GridRun run = [] {
        PhotoMosaicParams defaults;
        defaults.MaxUses = kDefaultMaxUses;
        defaults.MinDistance = kDefaultMinDistance;
        return RenderGrid(defaults);
    }();
    return run;
}

QPointF Centre(const TRegionJob& job)
{
    float l = job.Outline[0].x, r = l, t = job.Outline[0].y, b = t;
    for (const TPointF& p : job.Outline) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    return {(double(l) + r) / 2, (double(t) + b) / 2};
}

// With no limit every region takes its own best choice: what the single-region search gives,
// whatever the number of threads.
TEST(PhotoMosaicRun, WithoutLimitsEveryRegionTakesItsOwnBest)
{
    const std::vector<TRegionJob> all = GridJobs();
    const std::vector<TRegionJob> jobs(all.begin() + 100, all.begin() + 160); // the dark part included
    const QImage source = Source();
    PhotoMosaicParams params;
    for (int threads : {1, 3}) {
        TPhotoMosaicRunControl control;
        control.Threads = threads;
        const TPhotoMosaicPlan plan = PlanPhotoMosaic(jobs, source, Photos().library, params, control);
        ASSERT_EQ(plan.Choices.size(), jobs.size());
        for (std::size_t i = 0; i < jobs.size(); i += 3) {
            QStringList log;
            const TRegionWork w = PrepareRegion(jobs[i].Index, jobs[i].Outline, source, 30, log);
            PhotoSearchOptions one;
            one.Threads = 1;
            EXPECT_EQ(plan.Choices[i], SearchPhotoSamples(w.TurnSamples, Photos().library.Samples, one)) << "region " << i;
        }
    }
}

// The default limit keeps every photo at no more than 5 % of the 200 regions and uses at least twice
// as many photos as unlimited matching for at most 10 % more colour error. Tighter limits with a minimum
// distance use at least twice as many photos, and keep regions that show one photo apart.
TEST(PhotoMosaicRun, VarietyLimitsSpreadThePhotosAtLittleCost)
{
    const GridRun& unlimited = Unlimited();
    ASSERT_EQ(unlimited.summary.Regions, kCols * kRows);
    ASSERT_GT(unlimited.summary.LargestRepeat, kCols * kRows / 20) << "the set must tempt a photo into many regions";

    const GridRun& limited = WithDefaults();
    ASSERT_EQ(limited.summary.Regions, kCols * kRows);
    EXPECT_LE(limited.summary.LargestRepeat, kCols * kRows / 20);
    EXPECT_GE(limited.summary.DistinctPhotos, 2 * unlimited.summary.DistinctPhotos)
        << limited.summary.DistinctPhotos << " against " << unlimited.summary.DistinctPhotos;
    EXPECT_LE(limited.summary.MeanColourError, 1.10 * unlimited.summary.MeanColourError)
        << limited.summary.MeanColourError << " against " << unlimited.summary.MeanColourError;
    std::map<int, int> uses;
    for (const std::optional<PhotoChoice>& c : limited.choices)
        ++uses[c.value().Photo];
    for (const auto& [photo, count] : uses)
        EXPECT_LE(count, kDefaultMaxUses) << "photo " << photo;
    // The assignment does not depend on the number of threads that searched.
    for (const int threads : {1, 3}) {
        PhotoMosaicParams defaults;
        defaults.MaxUses = kDefaultMaxUses;
        defaults.MinDistance = kDefaultMinDistance;
        TPhotoMosaicRunControl control;
        control.Threads = threads;
        EXPECT_EQ(PlanPhotoMosaic(GridJobs(), Source(), Photos().library, defaults, control).Choices, limited.choices)
            << threads << " threads";
    }

    PhotoMosaicParams apart;
    apart.MaxUses = 4;
    apart.MinDistance = 150;
    const GridRun spread = RenderGrid(apart, 2);
    const std::vector<TRegionJob> jobs = GridJobs();
    int close = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        for (std::size_t j = i + 1; j < jobs.size(); ++j)
            if (spread.choices[i]->Photo == spread.choices[j]->Photo) {
                const QPointF d = Centre(jobs[i]) - Centre(jobs[j]);
                close += std::hypot(d.x(), d.y()) < 150 ? 1 : 0;
            }
    EXPECT_EQ(close, 0);
    EXPECT_LE(spread.summary.LargestRepeat, 4);
    EXPECT_GE(spread.summary.DistinctPhotos, 2 * unlimited.summary.DistinctPhotos)
        << spread.summary.DistinctPhotos << " against " << unlimited.summary.DistinctPhotos;
    EXPECT_LE(spread.summary.MeanColourError, 1.35 * unlimited.summary.MeanColourError)
        << spread.summary.MeanColourError << " against " << unlimited.summary.MeanColourError;
}

// A mostly transparent photo is sampled as it is drawn, over white: it never fills a dark region.
// Sampled over the black its transparent pixels hide, it would be the best match of every dark
// region and show white there. Without limits nothing drawn where the picture is dark is white.
TEST(PhotoMosaicRun, TransparentPhotosNeverShowWhiteWhereThePictureIsDark)
{
    const TPattern sample = Photos().library.Samples[std::size_t(Photos().transparent[0])];
    EXPECT_EQ(sample.R[40][40], 255);
    EXPECT_EQ(sample.G[40][40], 255);
    EXPECT_EQ(sample.B[40][40], 255);
    EXPECT_EQ(FlattenPhoto(MostlyTransparent(Qt::red)).pixel(100, 100), kPhotoBackground);

    const QImage source = Source();
    const std::vector<TRegionJob> jobs = GridJobs();
    for (const GridRun* run : {&Unlimited(), &WithDefaults()}) {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const int photo = run->choices[i].value().Photo;
            if (std::find(Photos().transparent.begin(), Photos().transparent.end(), photo) == Photos().transparent.end())
                continue;
            const QPointF c = Centre(jobs[i]);
            EXPECT_GT(qGray(source.pixel(c.toPoint())), 60) << "region " << i << " shows transparent photo " << photo;
        }
    }
    {
        const GridRun* run = &Unlimited();
        int whiteOnDark = 0, dark = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb s = source.pixel(x, y);
                if (qRed(s) > 40 || qGreen(s) > 40 || qBlue(s) > 40)
                    continue;
                ++dark;
                const QRgb m = run->mosaic.pixel(x, y);
                whiteOnDark += qAlpha(m) > 0 && qRed(m) > 200 && qGreen(m) > 200 && qBlue(m) > 200 ? 1 : 0;
            }
        EXPECT_GT(dark, kWidth * kHeight / 6);
        EXPECT_EQ(whiteOnDark, 0);
    }
}

// A chosen photo that cannot be read leaves its regions white and is named once.
TEST(PhotoMosaicRun, MissingPhotosAreNamed)
{
    PhotoSet set;
    const std::vector<TRegionJob> all = GridJobs();
    const std::vector<TRegionJob> jobs(all.begin(), all.begin() + 40);
    PhotoMosaicParams params;
    const TPhotoMosaicPlan plan = PlanPhotoMosaic(jobs, Source(), set.library, params);
    std::map<int, int> uses;
    for (const auto& c : plan.Choices)
        ++uses[c.value().Photo];
    const auto most = std::max_element(uses.begin(), uses.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const QString gone = set.library.Paths[most->first];
    ASSERT_TRUE(QFile::remove(gone));
    const TPhotoMosaicSummary s = RenderPhotoMosaic(jobs, Source(), set.library, QSize(kWidth, kHeight), params);
    EXPECT_EQ(s.UndrawnRegions, most->second);
    EXPECT_EQ(s.MissingPhotos, QStringList{gone});
}

// A run that lets its source go once the photos are chosen (Planned) draws the same pieces, hands
// over the same choices, log lines and counts, and sums up the same, whatever the variety limits,
// the colour adjustment or a region too thin to draw.
TEST(PhotoMosaicRun, SourceReleasedAfterPlanningChangesNothing)
{
    const std::vector<TRegionJob> all = GridJobs();
    std::vector<TRegionJob> jobs(all.begin() + 90, all.begin() + 150); // the dark part included
    jobs.insert(jobs.begin() + 5, TRegionJob{999, {{10, 10}, {400, 10.5f}, {10, 10.5f}, {10, 10}}});
    struct Run {
        TPhotoMosaicSummary summary;
        QImage mosaic;
        std::vector<std::optional<PhotoChoice>> choices;
        std::vector<QStringList> logs;
        std::vector<std::tuple<int, bool, int>> works; // index, valid, last turn's count
        bool released = false;
    };
    const auto render = [&](const PhotoMosaicParams& params, bool release) {
        Run run;
        run.mosaic = QImage(kWidth, kHeight, QImage::Format_ARGB32);
        run.mosaic.fill(0);
        QImage source = Source();
        TPhotoMosaicRunControl control;
        control.Threads = 3;
        if (release)
            control.Planned = [&] {
                source = QImage();
                run.released = run.choices.empty();
            };
        control.Rendered = [&](RegionRender& r) {
            run.choices.push_back(r.Choice);
            run.logs.push_back(r.Log);
            run.works.emplace_back(r.Work.RegionIndex, r.Work.Valid, r.Work.Valid ? r.Work.CurrentSample().Count : -1);
            if (r.Piece)
                DrawPhotoPiece(run.mosaic, *r.Piece);
        };
        run.summary = RenderPhotoMosaic(jobs, source, Photos().library, run.mosaic.size(), params, control);
        return run;
    };
    PhotoMosaicParams unlimited, limited;
    unlimited.Adjust = 0.6;
    limited.MaxUses = 2;
    limited.MinDistance = 150;
    for (const PhotoMosaicParams& params : {unlimited, limited}) {
        const Run kept = render(params, false), released = render(params, true);
        EXPECT_TRUE(released.released);
        ASSERT_EQ(released.choices.size(), jobs.size());
        EXPECT_FALSE(std::get<1>(released.works[5])); // the thin region
        EXPECT_EQ(released.choices, kept.choices);
        EXPECT_EQ(released.logs, kept.logs);
        EXPECT_EQ(released.works, kept.works);
        EXPECT_TRUE(released.mosaic == kept.mosaic);
        EXPECT_EQ(released.summary.Regions, kept.summary.Regions);
        EXPECT_EQ(released.summary.DistinctPhotos, kept.summary.DistinctPhotos);
        EXPECT_EQ(released.summary.LargestRepeat, kept.summary.LargestRepeat);
        EXPECT_EQ(released.summary.LargestRepeatPhoto, kept.summary.LargestRepeatPhoto);
        EXPECT_EQ(released.summary.MaxUses, kept.summary.MaxUses);
        EXPECT_EQ(released.summary.MeanColourError, kept.summary.MeanColourError);
        EXPECT_EQ(SummaryLines(released.summary, params.MaxUses), SummaryLines(kept.summary, params.MaxUses));
    }
}

} // namespace
} // namespace tess
