#pragma once
// What the project commands and the image loader ask of the main window's canvas. The main window
// fills these with its own operations; a hook left empty is skipped, so a test can watch only the
// ones it cares about.

#include <QImage>
#include <QStringList>

#include <functional>

namespace tess {

struct ProjectViewHooks {
    // Sizes and clears every layer and the rulers for the document's project size (BuildLayers).
    std::function<void()> BuildLayers;
    // Clears the vector layer and draws every crack path into it (RedrawVectorLayer).
    std::function<void()> RedrawVectorLayer;
    // Shows the ready picture in the reference layer and its edge map in the edge layer; both are
    // project size (the edge map is cleared to 0x01010101 with the edge pixels over it). A null
    // edge map (no source picture) leaves the edge layer all its clear colour. The layers share
    // the pictures, they do not copy them.
    std::function<void(const QImage& ready, const QImage& edges)> ShowReference;
    // The "Original Picture" and "Cropped" thumbnails of the Reference tab (a null picture clears).
    std::function<void(const QImage& picture)> ShowOriginalThumb;
    std::function<void(const QImage& picture)> ShowCroppedThumb;
    // A load rebuilt the regions: append the listing to the message box, draw the region preview
    // into its window and show it.
    std::function<void(const QStringList& listing)> ShowRegions;
    // New content of the mosaic layer (project size).
    std::function<void(const QImage& mosaic)> ShowMosaic;
    // The project was replaced by New or Load: forget the working lines, update the status texts
    // and repaint.
    std::function<void()> ProjectReplaced;
};

} // namespace tess
