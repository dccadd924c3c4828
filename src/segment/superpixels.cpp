#include "segment/superpixels.h"

#include "base/error.h"
#include "base/free_memory.h"
#include "base/parallel_for.h"
#include "base/random.h"
#include "segment/segment_picture.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace tess {

namespace {

// More superpixels than pieces are asked for, so that merging the most alike neighbours (rather
// than the superpixel grid) settles the final count.
constexpr double kOversegment = 1.2;

// Superpixels are cut on a copy of at most this many pixels; the borders are then settled again at
// full size (RefineBorders), which costs far less than cutting the full picture.
constexpr double kWorkPixels = 0.7e6;

// BGR bytes of the rows [y0, y1) of `area` in `argb` (ARGB32, RGB32 or RGB888: see
// ReadableForSegmenting).
cv::Mat BgrRows(const QImage& argb, const QRect& area, int y0, int y1)
{
    cv::Mat bgr(y1 - y0, area.width(), CV_8UC3);
    if (argb.format() == QImage::Format_RGB888) {
        const cv::Mat rgb(argb.height(), argb.width(), CV_8UC3, const_cast<uchar*>(argb.constBits()),
                          std::size_t(argb.bytesPerLine()));
        cv::cvtColor(rgb(cv::Rect(area.left(), area.top() + y0, area.width(), y1 - y0)), bgr, cv::COLOR_RGB2BGR);
        return bgr;
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // ARGB32 words lie in memory as B, G, R, A bytes: OpenCV's BGRA.
    const cv::Mat bgra(argb.height(), argb.width(), CV_8UC4, const_cast<uchar*>(argb.constBits()),
                       std::size_t(argb.bytesPerLine()));
    cv::cvtColor(bgra(cv::Rect(area.left(), area.top() + y0, area.width(), y1 - y0)), bgr, cv::COLOR_BGRA2BGR);
#else
    for (int y = y0; y < y1; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(area.top() + y)) + area.left();
        auto* dst = bgr.ptr<cv::Vec3b>(y - y0);
        for (int x = 0; x < area.width(); ++x)
            dst[x] = cv::Vec3b(uchar(qBlue(src[x])), uchar(qGreen(src[x])), uchar(qRed(src[x])));
    }
#endif
    return bgr;
}

// Rows [y0, y1) of the Lab picture of `area` in `argb`, lightly blurred so that noise does not make
// ragged borders: made from those rows and one more on either side (all the 3 x 3 blur reads).
cv::Mat LabRows(const QImage& argb, const QRect& area, int y0, int y1)
{
    const int b0 = std::max(0, y0 - 1), b1 = std::min(area.height(), y1 + 1);
    cv::Mat bgr = BgrRows(argb, area, b0, b1);
    cv::GaussianBlur(bgr, bgr, cv::Size(3, 3), 0.8);
    cv::Mat lab;
    cv::cvtColor(bgr.rowRange(y0 - b0, y1 - b0), lab, cv::COLOR_BGR2Lab);
    return lab;
}

// Lab picture of `area`, lightly blurred so that noise does not make ragged borders; made a band
// of rows at a time, so that no whole-area copy is needed beside it.
cv::Mat LabPicture(const QImage& picture, const QRect& area)
{
    const QImage argb = ReadableForSegmenting(picture);
    cv::Mat lab(area.height(), area.width(), CV_8UC3);
    for (int y = 0; y < area.height(); y += 256) {
        const int y1 = std::min(area.height(), y + 256);
        LabRows(argb, area, y, y1).copyTo(lab.rowRange(y, y1));
    }
    return lab;
}

// One tap of OpenCV's area averaging (INTER_AREA when shrinking by a factor that is not a whole
// number): destination element Dst takes source element Src times Weight.
struct AreaTap {
    int Src;
    int Dst;
    float Weight;
};

// The taps along one axis, in the order and with the weights OpenCV's resize uses, so that the
// sums below come out the same to the bit.
std::vector<AreaTap> AreaTaps(int srcSize, int dstSize, int channels)
{
    const double scale = 1.0 / (double(dstSize) / double(srcSize));
    std::vector<AreaTap> taps;
    for (int d = 0; d < dstSize; ++d) {
        const double from = d * scale, to = from + scale;
        const double width = std::min(scale, srcSize - from);
        int first = int(std::ceil(from)), last = int(std::floor(to));
        last = std::min(last, srcSize - 1);
        first = std::min(first, last);
        if (first - from > 1e-3)
            taps.push_back({(first - 1) * channels, d * channels, float((first - from) / width)});
        for (int s = first; s < last; ++s)
            taps.push_back({s * channels, d * channels, float(1.0 / width)});
        if (to - last > 1e-3)
            taps.push_back({last * channels, d * channels, float(std::min(std::min(to - last, 1.0), width) / width)});
    }
    return taps;
}

// True when OpenCV shrinks from `from` to `to` by its whole-factor averaging instead.
bool WholeFactors(cv::Size from, cv::Size to)
{
    const double sx = 1.0 / (double(to.width) / from.width), sy = 1.0 / (double(to.height) / from.height);
    return std::abs(sx - cv::saturate_cast<int>(sx)) < DBL_EPSILON && std::abs(sy - cv::saturate_cast<int>(sy)) < DBL_EPSILON;
}

// The Lab picture of `area` shrunk to `size` as cv::resize with INTER_AREA makes it from the whole
// LabPicture, but from Lab rows made a band at a time: no whole-area Lab picture is needed. Each
// destination row is summed from its source rows exactly as OpenCV sums it.
cv::Mat ShrunkLabByBands(const QImage& argb, const QRect& area, cv::Size size)
{
    const int w = area.width(), h = area.height();
    const std::vector<AreaTap> xtaps = AreaTaps(w, size.width, 3), ytaps = AreaTaps(h, size.height, 1);
    cv::Mat out(size, CV_8UC3);
    const int n = size.width * 3;
    std::vector<float> buf(std::size_t(n), 0.0f), sum(std::size_t(n), 0.0f);
    cv::Mat band;
    int b0 = 0, b1 = 0; // the rows of `area` in `band`
    for (std::size_t j = 0; j < ytaps.size();) {
        const int dy = ytaps[j].Dst;
        std::size_t end = j;
        while (end < ytaps.size() && ytaps[end].Dst == dy)
            ++end;
        const int first = ytaps[j].Src, last = ytaps[end - 1].Src;
        if (first < b0 || last >= b1) {
            b0 = first;
            b1 = std::min(h, std::max(last + 1, first + 256));
            band = LabRows(argb, area, b0, b1);
        }
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (; j < end; ++j) {
            const float beta = ytaps[j].Weight;
            const uchar* row = band.ptr<uchar>(ytaps[j].Src - b0);
            std::fill(buf.begin(), buf.end(), 0.0f);
            for (const AreaTap& t : xtaps) {
                const float t0 = buf[std::size_t(t.Dst)] + float(row[t.Src]) * t.Weight;
                const float t1 = buf[std::size_t(t.Dst) + 1] + float(row[t.Src + 1]) * t.Weight;
                const float t2 = buf[std::size_t(t.Dst) + 2] + float(row[t.Src + 2]) * t.Weight;
                buf[std::size_t(t.Dst)] = t0;
                buf[std::size_t(t.Dst) + 1] = t1;
                buf[std::size_t(t.Dst) + 2] = t2;
            }
            for (int x = 0; x < n; ++x)
                sum[std::size_t(x)] += beta * buf[std::size_t(x)];
        }
        uchar* dst = out.ptr<uchar>(dy);
        for (int x = 0; x < n; ++x)
            dst[x] = cv::saturate_cast<uchar>(sum[std::size_t(x)]);
    }
    return out;
}

// The same the straightforward way: the whole Lab picture, shrunk by OpenCV.
cv::Mat ShrunkLabReference(const QImage& picture, const QRect& area, cv::Size size)
{
    const cv::Mat lab = LabPicture(picture, area);
    cv::Mat out;
    cv::resize(lab, out, size, 0, 0, cv::INTER_AREA);
    return out;
}

cv::Mat ShrunkLab(const QImage& picture, const QRect& area, cv::Size size)
{
    if (WholeFactors(cv::Size(area.width(), area.height()), size) || size.width > area.width() ||
        size.height > area.height())
        return ShrunkLabReference(picture, area, size);
    return ShrunkLabByBands(ReadableForSegmenting(picture), area, size);
}

// Settles the pixels along the borders of a label map cut at a smaller scale: each border pixel
// takes, among the labels around it, the one nearest in the SLIC sense (colour distance plus the
// distance to the piece's centre weighted by compactness / grid step). Rows are done in parallel
// from the previous pass's labels, so the result does not depend on the thread count.
template <class T>
void RefineBorders(std::vector<T>& label, int count, const QImage& argb, const QRect& area,
                   double compactness, double step, int passes)
{
    const int w = area.width(), h = area.height();
    constexpr int kBand = 64; // rows of Lab colours made at a time
    const double spatial = (compactness / step) * (compactness / step);
    // Only border pixels can change: each row's changes (column, new label) are kept apart and
    // written once every row has been judged from the previous pass's labels.
    std::vector<std::vector<std::pair<int, T>>> changes(static_cast<std::size_t>(h));
    cv::Mat lab;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<std::array<double, 6>> sum(std::size_t(count), {0, 0, 0, 0, 0, 0});
        for (int y = 0; y < h; ++y) {
            if (y % kBand == 0) {
                lab.release(); // not held while the next band is made
                lab = LabRows(argb, area, y, std::min(h, y + kBand));
            }
            const auto* row = lab.ptr<cv::Vec3b>(y % kBand);
            for (int x = 0; x < w; ++x) {
                auto& s = sum[std::size_t(label[std::size_t(y) * std::size_t(w) + std::size_t(x)])];
                s[0] += row[x][0];
                s[1] += row[x][1];
                s[2] += row[x][2];
                s[3] += x;
                s[4] += y;
                s[5] += 1;
            }
        }
        for (auto& s : sum)
            if (s[5] > 0)
                for (int c = 0; c < 5; ++c)
                    s[std::size_t(c)] /= s[5];
        for (int y0 = 0; y0 < h; y0 += kBand) {
            lab.release();
            lab = LabRows(argb, area, y0, std::min(h, y0 + kBand));
            ParallelFor(std::min(h, y0 + kBand) - y0, [&](int k, int) {
                const int y = y0 + k;
                const auto* row = lab.ptr<cv::Vec3b>(k);
                auto& changed = changes[std::size_t(y)];
                changed.clear();
                for (int x = 0; x < w; ++x) {
                    const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                    const T own = label[i];
                    T candidates[9];
                    int n = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int xx = x + dx, yy = y + dy;
                            if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                                continue;
                            const T l = label[std::size_t(yy) * std::size_t(w) + std::size_t(xx)];
                            if (std::find(candidates, candidates + n, l) == candidates + n)
                                candidates[n++] = l;
                        }
                    if (n == 1)
                        continue;
                    const auto cost = [&](T l) {
                        const auto& s = sum[std::size_t(l)];
                        const double d0 = row[x][0] - s[0], d1 = row[x][1] - s[1], d2 = row[x][2] - s[2];
                        const double dx = x - s[3], dy = y - s[4];
                        return d0 * d0 + d1 * d1 + d2 * d2 + spatial * (dx * dx + dy * dy);
                    };
                    T best = own;
                    double bestCost = cost(own);
                    for (int k = 0; k < n; ++k) {
                        const double c = cost(candidates[k]);
                        if (c < bestCost || (c == bestCost && candidates[k] < best)) {
                            best = candidates[k];
                            bestCost = c;
                        }
                    }
                    if (best != own)
                        changed.emplace_back(x, best);
                }
            });
        }
        for (int y = 0; y < h; ++y)
            for (const auto& [x, l] : changes[std::size_t(y)])
                label[std::size_t(y) * std::size_t(w) + std::size_t(x)] = l;
    }
}

} // namespace

bool SuperpixelMethodFromName(const QString& name, SuperpixelMethod& method)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("slic"))
        method = SuperpixelMethod::SLIC;
    else if (n == QLatin1String("lsc"))
        method = SuperpixelMethod::LSC;
    else if (n == QLatin1String("seeds"))
        method = SuperpixelMethod::SEEDS;
    else
        return false;
    return true;
}

QString SuperpixelMethodName(SuperpixelMethod method)
{
    switch (method) {
    case SuperpixelMethod::LSC:
        return QStringLiteral("lsc");
    case SuperpixelMethod::SEEDS:
        return QStringLiteral("seeds");
    case SuperpixelMethod::SLIC:
        break;
    }
    return QStringLiteral("slic");
}

SuperpixelResult ComputeSuperpixels(const QImage& picture, const QRect& area, const SuperpixelParams& params,
                                    const std::function<bool()>& stop, bool smallLabels)
{
    if (area.isEmpty() || !picture.rect().contains(area))
        throw Error(QStringLiteral("the area to cut into pieces lies outside the %1 x %2 picture")
                        .arg(picture.width())
                        .arg(picture.height()));
    if (params.Pieces < 1)
        throw Error(QStringLiteral("the number of pieces must be at least 1, got %1").arg(params.Pieces));
    const auto stopped = [&] { return stop && stop(); };

    SuperpixelResult result;
    const int w = area.width(), h = area.height();
    const int superpixels = std::max(1, int(std::ceil(params.Pieces * kOversegment)));
    const double scale = std::min(1.0, std::sqrt(kWorkPixels / (double(w) * double(h))));
    // The superpixels are cut on a smaller Lab copy; the borders are settled again from Lab rows
    // made a band at a time, so no whole-area Lab picture is kept.
    const cv::Mat work = scale < 1.0 ? ShrunkLab(picture, area,
                                                 cv::Size(std::max(1, int(std::lround(w * scale))),
                                                          std::max(1, int(std::lround(h * scale)))))
                                     : LabPicture(picture, area);
    if (stopped())
        return {};
    const int ww = work.cols, wh = work.rows;
    const int regionSize = std::max(4, int(std::lround(std::sqrt(double(ww) * double(wh) / double(superpixels)))));

    // The seed moves the starting grid by up to one grid step: the picture is padded by mirrored
    // rows and columns at the top and left, cut, and the padding dropped again.
    Random rng(params.Seed);
    const int dx = int(rng.Below(std::uint64_t(regionSize)));
    const int dy = int(rng.Below(std::uint64_t(regionSize)));
    cv::Mat padded;
    cv::copyMakeBorder(work, padded, std::min(dy, wh - 1), 0, std::min(dx, ww - 1), 0, cv::BORDER_REFLECT);
    const int ox = padded.cols - ww, oy = padded.rows - wh;

    cv::Mat labels;
    const float c = std::max(0.0f, params.Compactness);
    switch (params.Method) {
    case SuperpixelMethod::SLIC: {
        auto slic = cv::ximgproc::createSuperpixelSLIC(padded, cv::ximgproc::SLIC, regionSize, std::max(0.01f, c));
        if (stopped())
            return {};
        slic->iterate(10);
        slic->enforceLabelConnectivity(25);
        slic->getLabels(labels);
        break;
    }
    case SuperpixelMethod::LSC: {
        auto lsc = cv::ximgproc::createSuperpixelLSC(padded, regionSize, std::max(0.0001f, 0.0075f * c));
        if (stopped())
            return {};
        lsc->iterate(10);
        lsc->enforceLabelConnectivity(25);
        lsc->getLabels(labels);
        break;
    }
    case SuperpixelMethod::SEEDS: {
        const int count =
            std::max(1, int(std::lround(double(padded.cols) * padded.rows / (double(regionSize) * regionSize))));
        auto seeds = cv::ximgproc::createSuperpixelSEEDS(padded.cols, padded.rows, 3, count, 4,
                                                         std::clamp(int(std::lround(c / 5.0f)), 0, 5), 5, false);
        if (stopped())
            return {};
        seeds->iterate(padded, 4);
        seeds->getLabels(labels);
        break;
    }
    }
    if (stopped())
        return {};

    cv::Mat cropped = labels(cv::Rect(ox, oy, ww, wh)).clone();
    labels.release();
    padded.release();
    cv::max(cropped, 0, cropped);
    ReturnFreeMemory(); // the Lab bands' and the cutting's working buffers, before the full-size labels
    double croppedMax = 0;
    cv::minMaxLoc(cropped, nullptr, &croppedMax);
    // The labels are written straight into the result (a Mat over its memory, of the size and
    // type the resize makes, so OpenCV keeps it).
    const auto toFullSize = [&](auto& map, int type) {
        map.Width = w;
        map.Height = h;
        map.Label.resize(std::size_t(w) * std::size_t(h));
        cv::Mat full(h, w, type, map.Label.data());
        if (scale < 1.0)
            cv::resize(cropped, full, cv::Size(w, h), 0, 0, cv::INTER_NEAREST);
        else
            cropped.copyTo(full);
        cropped.release();
        CV_Assert(full.data == reinterpret_cast<uchar*>(map.Label.data()));
        double maxLabel = 0;
        cv::minMaxLoc(full, nullptr, &maxLabel);
        map.Count = int(maxLabel) + 1;
        if (scale < 1.0 && !stopped())
            RefineBorders(map.Label, map.Count, ReadableForSegmenting(picture), area,
                          std::max(0.01f, c), regionSize / scale, 2);
    };
    if (smallLabels && croppedMax < double(kMaxSmallLabels)) {
        cropped.convertTo(cropped, CV_16U);
        toFullSize(result.SmallLabels, CV_16UC1);
    } else {
        toFullSize(result.Labels, CV_32SC1);
    }
    return result;
}

std::vector<std::uint8_t> ShrunkLabPicture(const QImage& picture, const QRect& area, const QSize& size,
                                           bool reference)
{
    const cv::Size to(size.width(), size.height());
    const cv::Mat lab = reference ? ShrunkLabReference(picture, area, to) : ShrunkLab(picture, area, to);
    std::vector<std::uint8_t> out;
    for (int y = 0; y < lab.rows; ++y)
        out.insert(out.end(), lab.ptr<uchar>(y), lab.ptr<uchar>(y) + std::size_t(lab.cols) * 3);
    return out;
}

} // namespace tess
