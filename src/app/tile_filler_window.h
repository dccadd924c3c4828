#pragma once
// The "Tile Filler" window: packs tiles into the selected region by a rigid-body simulation and
// saves them as cells of the cell plan. The world and every command live in TileFiller
// (tiles/filler_world.h); this window holds the controls, steps the world every 30 ms while it is
// shown and paints the visible part of the world.

#include "tiles/auto_fill.h"
#include "tiles/filler_world.h"
#include "tiles/tilelib_format.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
template <typename T>
class QFutureWatcher;

namespace tess {

struct CrackNetwork;
class DocumentSession;
struct CellPlan;
struct Settings;

// The view of the world: a widget of the view's full size inside a scroll area, painting only the
// rectangle it is asked to paint, so a large view at a high scale costs what is visible.
class FillerView : public QWidget {
    Q_OBJECT
public:
    FillerView(const TileFiller& filler, QWidget* parent = nullptr);
    float ViewScale() const { return scale_; }
    void SetViewScale(float s);

signals:
    void Pressed(QPointF pos, Qt::KeyboardModifiers modifiers);
    void Moved(QPointF pos, Qt::KeyboardModifiers modifiers);
    void Released();
    void Wheeled(int delta, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    const TileFiller& filler_;
    float scale_ = 1.0f;
};

// The 128 x 128 gravity indicator; a click sets the gravity direction.
class GravityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit GravityIndicator(QWidget* parent = nullptr);
    QImage Bitmap;

signals:
    void Pressed(QPointF pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class TileFillerWindow : public QWidget {
    Q_OBJECT
public:
    // The session (whose cell plan the window fills) and the settings (FillerScale, CellPlanScale)
    // belong to the caller and must outlive the window. Every change of the plan is one undo step.
    TileFillerWindow(DocumentSession& session, const Settings& settings, QWidget* parent = nullptr);
    ~TileFillerWindow() override;

    // The main window's "Tile Planner" command, in its order: draw the gravity indicator, show the
    // window, tag every cell with its region (one undo step, "Tag Cells"), reset the world, then
    // (if a region is selected) set up the first selected region and load its cells as static
    // tiles.
    void TilePlanner();

    // Empties the world and forgets the region. To be called whenever region indices or the cell
    // plan change under the filler: regions rebuilt, network cleared, project or cell plan loaded.
    void ResetFiller();

    // One timer tick: step the world once and repaint (only while the window is visible).
    void StepOnce();

    // "Auto Fill": packs the region being filled with the shape, size, spacing and seed of the
    // window's boxes on a worker thread (progress bar, "Cancel"; the window goes on stepping and
    // answering meanwhile), then empties the world, adds the tiles frozen and saves them through
    // "Save Changes" (recorded as "Auto Fill"). Cancelled, or overtaken by "Tile Planner" or a
    // reset of the filler, it changes nothing. AutoFillFinished follows in every case.
    void AutoFill();
    void CancelAutoFill();
    bool IsAutoFilling() const;
    // The parameters "Auto Fill" would use now; also what the main window's "Auto Fill All
    // Regions" takes. At true scale (a scale source set and "Size from library" checked) the tile
    // size is the library's nominal size at the project's ppi, and the gap is the grout in mm;
    // otherwise the Width, Height and Spacing boxes as they stand.
    AutoFillParams AutoFillSettings() const;

    // Where true scale comes from: the current library's header (nothing while none is loaded) and
    // the project's ppi. Unset, the window works in the filler's own units only.
    struct ScaleSource {
        std::function<const TTileLibHead*()> Library;
        std::function<double()> Ppi;
    };
    void SetScaleSource(ScaleSource source);

    TileFiller& Filler() { return filler_; }
    FillerView* View() const { return view_; }
    QTimer* StepTimer() const { return timer_; }
    // The last status line ("Saved 12 tiles ...").
    QString StatusText() const;

signals:
    // "Save Changes" changed the cell plan: the owner draws it flat into the mosaic layer
    // (DrawCellPlan(plan, layer bitmap, CellDrawMode::Flat)).
    void CellPlanChanged();
    // Lines for the main window's text box (cells skipped on loading, tiles not saved).
    void Messages(const QStringList& lines);
    // An "Auto Fill" ended: saved, cancelled, dropped or refused (see StatusText).
    void AutoFillFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Report(const QStringList& lines);
    void Run(const std::function<void()>& command);
    void UpdateHeightBox();
    float Scale() const;
    void Redraw();
    void SetAutoFilling(bool running);
    void AutoFillDone();

    // What a running "Auto Fill" packs and the result it hands back.
    struct AutoFillJob {
        AutoFillParams Params;
        int Region = -1;
        unsigned Generation = 0; // FillerRegion generation it was started for
        std::shared_ptr<std::atomic<bool>> Cancel;
        RegionPacking Packing;
        double TileArea = 0.0;
        QString Error;
    };

    DocumentSession& session_;
    const CellPlan& plan_; // the session's
    const Settings& settings_;
    TileFiller filler_;

    QTimer* timer_ = nullptr;
    QButtonGroup* modeGroup_ = nullptr;
    QPushButton* moveButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QComboBox* shapeBox_ = nullptr;
    QDoubleSpinBox* widthBox_ = nullptr;
    QDoubleSpinBox* heightBox_ = nullptr;
    QDoubleSpinBox* scaleBox_ = nullptr;
    GravityIndicator* indicator_ = nullptr;
    QLabel* status_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    FillerView* view_ = nullptr;
    QDoubleSpinBox* spacingBox_ = nullptr;
    QDoubleSpinBox* groutBox_ = nullptr;
    QComboBox* flowBox_ = nullptr;
    QCheckBox* cutBox_ = nullptr;
    QCheckBox* librarySizeBox_ = nullptr;
    ScaleSource scale_;
    void ShowTrueScale(); // the size boxes show the library's size while it is used
    QSpinBox* seedBox_ = nullptr;
    QPushButton* autoFillButton_ = nullptr;
    QPushButton* cancelAutoFillButton_ = nullptr;
    QProgressBar* autoFillProgress_ = nullptr;
    QFutureWatcher<std::shared_ptr<AutoFillJob>>* autoFill_ = nullptr;
    std::shared_ptr<AutoFillJob> autoFillJob_;
    unsigned regionGeneration_ = 0; // counts region changes: "Tile Planner", resets
};

} // namespace tess
