#pragma once
// One open project: its configuration record, the crack network, the stored lines of the painting,
// the shared pictures and the random source of everything drawn at random. The application holds
// one Document; tests and the command line make their own.

#include "base/random.h"
#include "crack/crack_network.h"
#include "drawing/painting.h"
#include "project/prjcfg.h"

#include <QImage>
#include <QString>

namespace tess {

class Document {
public:
    Document();

    // Fills the configuration for a new project and resets the drawing: the painting's stored
    // lines are emptied, the crack network becomes the four border paths, the mosaic picture is
    // cleared to transparent and the project is ready. Throws Error (nothing changed) for a
    // resolution that is not positive or a size outside 1..kMaxProjectSide.
    void NewProject(const QString& name, int widthPx, int heightPx, float ppi);

    // The context lines are drawn with: project size and drawing resolution.
    float DrawingPPI() const { return drawingPPI_; }
    void SetDrawingPPI(float ppi) { drawingPPI_ = ppi; }

    Tprjcfg Prjcfg;
    CrackNetwork Network;
    TooPainting Painting;
    Random Rng;

    QImage SrcOrgBitmap;   // the source picture as loaded
    QImage SrcReadyBitmap; // the cropped source at project size
    QImage MosaicBitmap;   // the photo-mosaic canvas, project size

    QString ProjectFolder; // folder of the last save or load; empty until then
    bool ProjectReady = false;

private:
    float drawingPPI_ = 50.8f;
};

} // namespace tess
