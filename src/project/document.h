#pragma once
// One open project: its configuration record, the crack network, the stored lines of the painting,
// the shared pictures and the random source of everything drawn at random. The application holds
// one Document; tests and the command line make their own.

#include "base/random.h"
#include "crack/crack_network.h"
#include "drawing/painting.h"
#include "project/picture_origin.h"
#include "project/prjcfg.h"
#include "project/undo_history.h"
#include "tiles/cell_plan.h"

#include <QImage>
#include <QString>

#include <functional>

namespace tess {

class Document {
public:
    Document();

    // Fills the configuration for a new project and resets the drawing: the painting's stored
    // lines are emptied, the crack network becomes the four border paths, the mosaic picture is
    // cleared to transparent and the project is ready. The ready picture becomes the new size,
    // opaque white, until a crop is applied; the loaded original is kept so that it can be cropped
    // again for the new shape. The new project counts as saved and its undo history is empty.
    // Throws Error (nothing changed) for a resolution that is not positive or a size outside
    // 1..kMaxProjectSide.
    void NewProject(const QString& name, int widthPx, int heightPx, float ppi);
    // NewProject's configuration, resolution and border network alone, the pictures and the rest
    // untouched: for a caller that writes a new project's files and keeps no pictures. Same checks.
    void NewProjectRecord(const QString& name, int widthPx, int heightPx, float ppi);

    // Unsaved changes: the configuration, the crack network, the cell plan or the source pictures
    // differ from what the last save or load (or NewProject) left, or Modified was set for a change
    // the document cannot see (a picture counts as changed when it was replaced or written to, even
    // with the same pixels).
    bool HasUnsavedChanges() const;
    // Records the current state as the saved one (also the clean state of the history) and clears
    // Modified.
    void MarkSaved();

    // Runs `change`, which alters the parts of the design named by `parts` (DesignPart flags), and
    // records what it did as one undoable step called `text`; nothing is recorded when nothing
    // changed. When `change` throws, whatever it had changed is still recorded before the
    // exception goes on, so that the history always matches the design.
    void Record(const QString& text, unsigned parts, const std::function<void()>& change);

    // The context lines are drawn with: project size and drawing resolution.
    float DrawingPPI() const { return drawingPPI_; }
    void SetDrawingPPI(float ppi) { drawingPPI_ = ppi; }

    Tprjcfg Prjcfg;
    CrackNetwork Network;
    CellPlan Plan; // the tile cells; emptied by NewProject
    TooPainting Painting;
    Random Rng;

    QImage SrcOrgBitmap;   // the source picture as loaded
    PictureOrigin SrcOrgOrigin; // the PNG file SrcOrgBitmap was decoded from, for the save
    QImage SrcReadyBitmap; // the cropped source at project size
    // SrcReadyBitmap holds a picture (a crop was applied, or a project load read one) rather than
    // the white of a project without a source picture.
    bool ReadyHasPicture = false;
    QImage MosaicBitmap;   // the photo-mosaic canvas, project size

    QString ProjectFolder; // folder of the last save or load; empty until then
    bool ProjectReady = false;
    bool Modified = false; // set by a change HasUnsavedChanges cannot see

    // Undo and redo of the design changes. A copied document starts with an empty history.
    UndoHistory History;

private:
    // What MarkSaved saw: digests of the record and the network, identities of the pictures.
    struct SavedState {
        QByteArray Prjcfg;
        QByteArray Network;
        QByteArray Plan;
        qint64 SrcOrg = 0;
        qint64 SrcReady = 0;
    };
    SavedState Snapshot() const;

    float drawingPPI_ = 50.8f;
    SavedState saved_;
};

} // namespace tess
