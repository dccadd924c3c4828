// Blind pieces for comparison: Voronoi cells of random points.

#include "base/random.h"
#include "segment/auto_crack.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace tess {

// Labels each pixel by its nearest random seed pixel through OpenCV's L2 distance transform, which
// gives every seed pixel its own label; Count is one more than the largest label found.
LabelMap VoronoiPieces(int width, int height, int count, std::uint64_t seed)
{
    LabelMap map;
    map.Width = std::max(0, width);
    map.Height = std::max(0, height);
    // A zero or negative size gives a map with no labels.
    if (map.Width == 0 || map.Height == 0)
        return map;
    cv::Mat mask(map.Height, map.Width, CV_8U, cv::Scalar(255));
    Random rng(seed);
    // At least one seed is drawn even when count is below 1, and seeds landing on the same pixel
    // become one, so there may be fewer cells than count.
    for (int i = 0; i < std::max(1, count); ++i)
        mask.at<uchar>(int(rng.Below(std::uint64_t(map.Height))), int(rng.Below(std::uint64_t(map.Width)))) = 0;
    cv::Mat distance, labels;
    cv::distanceTransform(mask, distance, labels, cv::DIST_L2, cv::DIST_MASK_5, cv::DIST_LABEL_PIXEL);
    map.Label.resize(std::size_t(map.Width) * std::size_t(map.Height));
    int maxLabel = 0;
    for (int y = 0; y < map.Height; ++y) {
        const int* row = labels.ptr<int>(y);
        for (int x = 0; x < map.Width; ++x) {
            map.Label[std::size_t(y) * std::size_t(map.Width) + std::size_t(x)] = row[x];
            maxLabel = std::max(maxLabel, row[x]);
        }
    }
    map.Count = maxLabel + 1;
    return map;
}

} // namespace tess
