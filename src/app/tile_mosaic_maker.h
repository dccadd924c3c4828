#pragma once
// The Tile Mosaic Maker ("Tile Mosaic Maker"): on the right the tile libraries — the library list,
// the information text of the library clicked and a preview of its swatch sheet; on the left the
// "Mosaic Render" controls that turn the cell plan into a tile mosaic, and the bill of materials
// of the last render.

#include "app/prompts.h"
#include "imaging/color.h"
#include "tiles/bill_of_materials.h"
#include "tiles/order_bill.h"
#include "tiles/tile_render.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QComboBox;
class QSpinBox;
class QVBoxLayout;

namespace tess {

class DocumentSession;
class ImageView;
class TileLibList;
class TileLibrary;
struct CellPlan;
struct Settings;

// File dialogs of the window.
inline const FileDialogSpec kOpenCellPlanDialog{QStringLiteral("Open Cell Plan"), QStringLiteral("Celldata"),
                                                QStringLiteral("Cellplan File | *.Celldata")};
inline const FileDialogSpec kSaveCellPlanDialog{QStringLiteral("Save Cell Plan"), QStringLiteral("Celldata"),
                                                QStringLiteral("Cellplan File | *.Celldata")};
inline const FileDialogSpec kSaveBomDialog{QStringLiteral("Save Bill of Materials"), QStringLiteral("csv"),
                                           QStringLiteral("CSV | *.csv")};

class TileMosaicMaker : public QWidget {
    Q_OBJECT
public:
    // The library objects and the settings (for the display scale) belong to the caller and must
    // outlive the window.
    TileMosaicMaker(TileLibrary& library, TileLibList& libs, const Settings& settings, QWidget* parent = nullptr);

    // Start-up: lists the libraries of the working folder and `tilelibFolder`, then selects and
    // loads the default one ("demo10", else the first). The information text and the preview
    // appear only once the user clicks a line.
    void FillLibraryList(const QString& tilelibFolder);
    // Selects and loads the default library of the list; -1 (nothing loaded) for an empty list.
    int SelectDefaultLib();

    // The list click: shows the information text of line `row` and, when its "tilelib.dat" still
    // exists, loads the library and shows its swatch sheet.
    void ShowLibrary(int row);

    // Connects the render half to the open project: the session (its cell plan, and the source
    // picture colours are read from, SrcReadyBitmap), the bitmap of the main window's mosaic layer
    // the mosaic is drawn into, and the dialogs. All belong to the caller and must outlive the
    // window. Until this is called the render commands do nothing. "Load Cellplan", "ReadColor"
    // and "Render Mosaic >>" change the plan as one undo step each.
    void AttachDocument(DocumentSession& session, QImage& mosaicLayer, const Prompts& prompts);
    // The same with the mosaic layer's bitmap asked for only when a command draws into it (a layer
    // makes its pixels on first use).
    void AttachDocument(DocumentSession& session, std::function<QImage&()> mosaicLayer, const Prompts& prompts);

    // The commands of the "Mosaic Render" group. A failing command reports through the prompts'
    // error dialog and leaves everything as it was.
    // "Load Cellplan" (also "Clear Cellplan"): choose a file, load it, draw the plan flat.
    void LoadCellplanClick();
    // "Save Cellplan": choose a file and save the plan to it.
    void SaveCellplanClick();
    // "ReadColor": read every cell's colours from the source picture.
    void ReadColorClick();
    // "Render Mosaic >>": choose the tiles (with the dither settings of the controls), draw the
    // mosaic into the mosaic layer and list the bill of materials.
    void RenderClick();
    // "Save BOM": choose a file and write the bill of materials of the last render as CSV.
    void SaveBomClick();

    // The settings of the last render.
    const DitherSettings& LastDitherSettings() const { return dither_; }
    // The bill of materials on show (empty before the first render and after a load).
    const BillOfMaterials& Bom() const { return bom_; }
    // The bill to order from of the last render: the list and the saved CSV show its columns.
    const OrderBill& Order() const { return order_; }
    // Fills in the project's ppi and pixel size for the bill's areas; the owner sets it. Unset,
    // the bill leaves the areas out.
    std::function<void(OrderOptions&)> ProjectScale;

    // Where the render controls go.
    QVBoxLayout* RenderColumn() const { return renderColumn_; }

    QListWidget* LibraryList() const { return list_; }
    QPlainTextEdit* InfoMemo() const { return memo_; }
    ImageView* Preview() const { return preview_; }
    QTreeWidget* BomList() const { return bomList_; }

signals:
    // Lines for the main window's text box: libraries refused, sheets missing, libraries skipped,
    // cells whose colours could not be read.
    void Messages(const QStringList& lines);
    // The mosaic layer's bitmap was drawn into (a render, a loaded plan): repaint it.
    void MosaicLayerChanged();
    // The cell plan was replaced or its colours or tiles changed (count label, unsaved changes).
    void CellPlanChanged();

private:
    void Report(const QStringList& lines);
    void BuildRenderControls();
    void ShowBom();
    // A command that cannot run says why.
    void TellWhy(const QString& text);
    // Runs a command, reporting an Error through the error dialog.
    template <typename F>
    void RunCommand(const QString& title, F&& command);

    TileLibrary& library_;
    TileLibList& libs_;
    const Settings& settings_;
    int shownRow_ = -1; // the line whose information is on show

    DocumentSession* session_ = nullptr;
    const CellPlan* plan_ = nullptr; // the session's
    const QImage* source_ = nullptr; // the session's SrcReadyBitmap
    std::function<QImage&()> mosaicLayer_;
    const Prompts* prompts_ = nullptr;
    ColorTables tables_;
    DitherSettings dither_;
    BillOfMaterials bom_;
    OrderBill order_;
    QComboBox* matchBox_ = nullptr;
    QSpinBox* piecesBox_ = nullptr;
    QDoubleSpinBox* wasteBox_ = nullptr;

    QVBoxLayout* renderColumn_ = nullptr;
    QCheckBox* ditherBox_ = nullptr;
    QDoubleSpinBox* ditherRange_ = nullptr;
    QTreeWidget* bomList_ = nullptr;
    QLabel* bomTotals_ = nullptr;
    QPushButton* saveBom_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QScrollArea* previewScroll_ = nullptr;
    ImageView* preview_ = nullptr;
};

} // namespace tess
