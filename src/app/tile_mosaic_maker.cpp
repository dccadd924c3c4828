/*
 * A tool window that shows the tile libraries in one column and, once attached to a document
 * session, runs the cell-plan commands in the other: load, save, read colours, render and save the
 * bill. Each command goes through RunCommand, which skips it until AttachDocument has set the plan
 * and turns a thrown std::exception into the prompts' error dialog. Plan changes go through
 * session_->ChangePlan, so each is one undo step. A render fills bom_ and order_, ShowBom puts
 * them into the tree and the totals label, and loading a plan empties both. Library lines are
 * shown through ShowLibrary, with shownRow_ keeping a click and a row change from loading the same
 * line twice.
 */
#include "app/tile_mosaic_maker.h"

#include "base/binary_io.h"

#include "app/image_view.h"
#include "base/error.h"
#include "base/settings.h"
#include "editor/document_session.h"
#include "project/design_commands.h"
#include "tiles/cell_plan.h"
#include "tiles/tilelib.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace tess {

namespace {

// Shown through TellWhy when ReadColor or Render Mosaic finds a plan with zero cells.
const QString kNoCellsText = QStringLiteral("The cell plan has no cells yet: pack tiles into regions with the "
                                            "\"Tile Planner\" or \"Auto Fill All Regions\" first.");

// The wait cursor while a long step runs, restored however the step ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt's override cursors stack, so each destructor pops exactly the one its constructor pushed,
    // even when the step throws.
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted so that no copy can restore the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// Builds two columns: the render controls with stretch 1, and the library column (list, read-only
// info text, unscaled preview) with stretch 0. The three references are stored as they are, so the
// caller's objects must outlive the window.
TileMosaicMaker::TileMosaicMaker(TileLibrary& library, TileLibList& libs, const Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), library_(library), libs_(libs), settings_(settings)
{
    setObjectName(QStringLiteral("TFormTMRender"));
    setWindowTitle(QStringLiteral("Tile Mosaic Maker"));

    auto* layout = new QHBoxLayout(this);
    renderColumn_ = new QVBoxLayout;
    BuildRenderControls();
    layout->addLayout(renderColumn_, 1);

    auto* libraryColumn = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Tile Library"), this);
    caption->setObjectName(QStringLiteral("Label_tilelib"));
    libraryColumn->addWidget(caption);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox_tilelib"));
    list_->setMinimumWidth(300);
    libraryColumn->addWidget(list_, 2);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    libraryColumn->addWidget(memo_, 3);

    // Created with no parent because setWidget below hands it to the scroll area, which then owns
    // it.
    preview_ = new ImageView(QStringLiteral("Img_imglibpreview"), ImageView::Mode::Unscaled);
    previewScroll_ = new QScrollArea(this);
    previewScroll_->setObjectName(QStringLiteral("VertScrollBox_preview"));
    // Only the vertical scroll bar is offered; the preview is sized to its sheet.
    previewScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewScroll_->setWidget(preview_);
    previewScroll_->setMinimumWidth(300);
    libraryColumn->addWidget(previewScroll_, 4);
    layout->addLayout(libraryColumn, 0);

    // A click shows the line it hits; moving through the list with the keyboard does the same.
    // A click on the line already selected (the default library at start) fires no row change, so
    // the click handler covers it, and the row change covers the rest without loading twice.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means no line is current, and there is nothing to show.
        if (row >= 0)
            ShowLibrary(row);
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        // shownRow_ is the row ShowLibrary last accepted, and -1 after FillLibraryList.
        if (row != shownRow_)
            ShowLibrary(row);
    });
    resize(900, 700);
}

// Fills renderColumn_, so the constructor must create that layout before calling this. It ends
// with ShowBom so that the totals label shows the empty bill from the start.
void TileMosaicMaker::BuildRenderControls()
{
    auto* group = new QGroupBox(QStringLiteral("Mosaic Render"), this);
    group->setObjectName(QStringLiteral("GroupBox_MosaicRender"));
    auto* g = new QVBoxLayout(group);
    // Every button is a child of the group and runs a member command on click.
    auto button = [&](const QString& caption, const QString& name, void (TileMosaicMaker::*command)()) {
        auto* b = new QPushButton(caption, group);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, command);
        g->addWidget(b);
        return b;
    };
    // "Clear Cellplan" runs the same command as "Load Cellplan": loading a plan is how one is
    // replaced (an empty plan file clears it).
    button(QStringLiteral("Clear Cellplan"), QStringLiteral("Button3"), &TileMosaicMaker::LoadCellplanClick);
    button(QStringLiteral("Load Cellplan"), QStringLiteral("Button_load"), &TileMosaicMaker::LoadCellplanClick);
    button(QStringLiteral("Save Cellplan"), QStringLiteral("Button_save"), &TileMosaicMaker::SaveCellplanClick);
    g->addSpacing(8);
    button(QStringLiteral("ReadColor"), QStringLiteral("Button_ReadColor"), &TileMosaicMaker::ReadColorClick);
    button(QStringLiteral("Render Mosaic >>"), QStringLiteral("Button1"), &TileMosaicMaker::RenderClick);

    ditherBox_ = new QCheckBox(QStringLiteral("Enable Dithering"), group);
    ditherBox_->setObjectName(QStringLiteral("CheckBox_dither"));
    ditherBox_->setChecked(false);
    g->addWidget(ditherBox_);
    auto* rangeRow = new QHBoxLayout;
    auto* rangeLabel = new QLabel(QStringLiteral("Dither Distance mm"), group);
    rangeLabel->setObjectName(QStringLiteral("Label_drange"));
    ditherRange_ = new QDoubleSpinBox(group);
    ditherRange_->setObjectName(QStringLiteral("NumberBox_drange"));
    ditherRange_->setRange(0.0, 1000.0);
    ditherRange_->setDecimals(1);
    ditherRange_->setValue(double(kDefaultDitherDistance));
    rangeLabel->setBuddy(ditherRange_);
    rangeRow->addWidget(rangeLabel);
    rangeRow->addWidget(ditherRange_);
    g->addLayout(rangeRow);
    auto* orderForm = new QFormLayout;
    matchBox_ = new QComboBox(group);
    matchBox_->setObjectName(QStringLiteral("ComboBox_match"));
    // Each item carries its TileMatch as int data; RenderClick converts currentData back, so the
    // order of the items does not matter.
    matchBox_->addItem(QStringLiteral("RGB"), int(TileMatch::Rgb));
    matchBox_->addItem(QStringLiteral("Perceptual (CIEDE2000)"), int(TileMatch::Perceptual));
    orderForm->addRow(QStringLiteral("Tile choice"), matchBox_);
    piecesBox_ = new QSpinBox(group);
    piecesBox_->setObjectName(QStringLiteral("NumberBox_piecesPerTile"));
    piecesBox_->setRange(1, kMaxPiecesPerTile);
    piecesBox_->setValue(kDefaultPiecesPerTile);
    orderForm->addRow(QStringLiteral("Cut pieces per tile"), piecesBox_);
    wasteBox_ = new QDoubleSpinBox(group);
    wasteBox_->setObjectName(QStringLiteral("NumberBox_waste"));
    wasteBox_->setRange(0.0, kMaxWastePercent);
    wasteBox_->setDecimals(1);
    wasteBox_->setSuffix(QStringLiteral(" %"));
    wasteBox_->setValue(kDefaultWastePercent);
    orderForm->addRow(QStringLiteral("Waste"), wasteBox_);
    g->addLayout(orderForm);
    renderColumn_->addWidget(group);

    auto* bomGroup = new QGroupBox(QStringLiteral("Bill of Materials"), this);
    bomGroup->setObjectName(QStringLiteral("GroupBox_bom"));
    auto* b = new QVBoxLayout(bomGroup);
    bomList_ = new QTreeWidget(bomGroup);
    bomList_->setObjectName(QStringLiteral("ListBox_bom"));
    bomList_->setRootIsDecorated(false);
    bomList_->setHeaderLabels(OrderBillColumns()); // the columns of the saved CSV
    bomList_->header()->setStretchLastSection(false);
    // Column 1 takes the spare width; ShowBom sizes every other column to its contents.
    bomList_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    b->addWidget(bomList_, 1);
    bomTotals_ = new QLabel(bomGroup);
    bomTotals_->setObjectName(QStringLiteral("Label_bomTotals"));
    bomTotals_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    b->addWidget(bomTotals_);
    saveBom_ = new QPushButton(QStringLiteral("Save BOM"), bomGroup);
    saveBom_->setObjectName(QStringLiteral("Button_saveBom"));
    // Stays disabled until ShowBom finds a bill with lines.
    saveBom_->setEnabled(false);
    connect(saveBom_, &QPushButton::clicked, this, &TileMosaicMaker::SaveBomClick);
    b->addWidget(saveBom_);
    renderColumn_->addWidget(bomGroup, 1);
    ShowBom();
}

void TileMosaicMaker::AttachDocument(DocumentSession& session, QImage& mosaicLayer, const Prompts& prompts)
{
    // Wraps the fixed bitmap in a getter. The lambda holds a reference, so mosaicLayer must
    // outlive the window.
    AttachDocument(session, [&mosaicLayer]() -> QImage& { return mosaicLayer; }, prompts);
}

void TileMosaicMaker::AttachDocument(DocumentSession& session, std::function<QImage&()> mosaicLayer,
                                     const Prompts& prompts)
{
    // Setting plan_ is what lets RunCommand run commands; plan_ and source_ point into the
    // session's document.
    session_ = &session;
    plan_ = &session.Doc().Plan;
    source_ = &session.Doc().SrcReadyBitmap;
    mosaicLayer_ = std::move(mosaicLayer);
    prompts_ = &prompts;
}

void TileMosaicMaker::TellWhy(const QString& text)
{
    // Silent when no prompts are attached or no message callback is set.
    if (prompts_ && prompts_->ShowMessage)
        prompts_->ShowMessage(this, text);
}

template <typename F>
void TileMosaicMaker::RunCommand(const QString& title, F&& command)
{
    // Before AttachDocument there is no plan, so every wrapped command is skipped.
    if (!plan_)
        return;
    try {
        command();
    } catch (const std::exception& e) {
        if (prompts_ && prompts_->ShowError)
            prompts_->ShowError(this, title, QString::fromUtf8(e.what()));
    }
}

void TileMosaicMaker::LoadCellplanClick()
{
    if (!plan_ || !prompts_->OpenFileName)
        return;
    const QString name = prompts_->OpenFileName(this, kOpenCellPlanDialog);
    // An empty name, as from a cancelled dialog, changes nothing.
    if (name.isEmpty())
        return;
    // If ChangePlan throws, the later steps never run, so the bill and the mosaic layer stay as
    // they were.
    RunCommand(kOpenCellPlanDialog.Title, [&] {
        // A refused file leaves the plan as it was.
        session_->ChangePlan(kStepLoadCellPlan, [&](CellPlan& plan) { LoadCellPlan(plan, name); });
        // The tiles of the last render no longer describe the plan.
        bom_ = BillOfMaterials{};
        order_ = OrderBill{};
        ShowBom();
        emit CellPlanChanged();
        // Redraws the layer in flat mode from the loaded plan with the current library and the
        // display scale.
        DrawCellPlan(*plan_, mosaicLayer_(), CellDrawMode::Flat, &library_, settings_.CellPlanScale);
        emit MosaicLayerChanged();
    });
}

void TileMosaicMaker::SaveCellplanClick()
{
    if (!plan_ || !prompts_->SaveFileName)
        return;
    const QString name = prompts_->SaveFileName(this, kSaveCellPlanDialog);
    if (name.isEmpty())
        return;
    // Saving only reads the plan, so it makes no undo step.
    RunCommand(kSaveCellPlanDialog.Title, [&] { SaveCellPlan(*plan_, name); });
}

void TileMosaicMaker::ReadColorClick()
{
    // With no plan attached this check is skipped, and RunCommand then returns without running.
    if (plan_ && plan_->CellCount() == 0) {
        TellWhy(kNoCellsText);
        return;
    }
    RunCommand(QStringLiteral("ReadColor"), [&] {
        // Declared outside the ChangePlan lambda so that its results outlive the undo step and can
        // be reported.
        ReadColorsReport report;
        {
            // The inner braces end the wait cursor before the messages are reported.
            const WaitCursor wait;
            // The cells' colours, one undo step.
            session_->ChangePlan(QStringLiteral("ReadColor"), [&](CellPlan& plan) {
                report = ReadCellColors(plan, *source_, settings_.CellPlanScale);
            });
        }
        emit CellPlanChanged();
        Report(ReadColorsMessages(report));
    });
}

void TileMosaicMaker::RenderClick()
{
    RunCommand(QStringLiteral("Render Mosaic"), [&] {
        // Stored before the empty check, so LastDitherSettings follows the controls of the last
        // click even when nothing renders.
        dither_.DitherOn = ditherBox_->isChecked();
        dither_.DitherDistance = float(ditherRange_->value());
        if (plan_->CellCount() == 0) {
            TellWhy(kNoCellsText);
            return; // an empty plan renders nothing and leaves the mosaic layer as it is
        }
        {
            const WaitCursor wait;
            // The tiles chosen for the cells (and their colours after dithering), one undo step.
            session_->ChangePlan(QStringLiteral("Render Mosaic"), [&](CellPlan& plan) {
                // tables_ is a member, so the same colour tables are used in every render.
                RenderTileMosaic(tables_, plan, library_, dither_, mosaicLayer_(), settings_.CellPlanScale,
                                 NeighbourSearch::Grid, TileMatch(matchBox_->currentData().toInt()));
            });
        }
        // Made after the undo step, from the plan as the render left it.
        bom_ = MakeBillOfMaterials(*plan_, library_.CurrentLib());
        OrderOptions options;
        options.PiecesPerTile = piecesBox_->value();
        options.WastePercent = wasteBox_->value();
        options.CellPlanScale = settings_.CellPlanScale;
        // Called after the three fields are set, so the owner can change any of them.
        if (ProjectScale)
            ProjectScale(options);
        order_ = MakeOrderBill(*plan_, library_.CurrentLib(), options);
        ShowBom();
        emit CellPlanChanged();
        emit MosaicLayerChanged();
    });
}

void TileMosaicMaker::SaveBomClick()
{
    // Nothing to save before a render has produced bill lines.
    if (!plan_ || !prompts_->SaveFileName || bom_.Lines.empty())
        return;
    const QString name = prompts_->SaveFileName(this, kSaveBomDialog);
    if (name.isEmpty())
        return;
    // Writes the CSV of order_, the same columns as the list.
    RunCommand(kSaveBomDialog.Title, [&] { WriteFileAtomic(name, OrderBillCsv(order_)); });
}

void TileMosaicMaker::ShowBom()
{
    // The list is rebuilt from scratch on each call.
    bomList_->clear();
    for (const OrderLine& l : order_.Lines) {
        auto* item = new QTreeWidgetItem(bomList_);
        const QStringList texts = OrderLineTexts(l);
        for (int c = 0; c < int(texts.size()); ++c) {
            item->setText(c, texts[c]);
            // Columns 1 and 2 stay left-aligned; every other column is right-aligned.
            if (c != 1 && c != 2)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        QPixmap swatch(16, 16);
        // The alpha byte is forced to opaque so that a colour with zero alpha still shows.
        swatch.fill(QColor::fromRgba(Color5ToARGB(l.Color) | 0xFF000000u));
        {
            // The painter is scoped so that it ends before the pixmap becomes an icon.
            QPainter p(&swatch);
            p.setPen(Qt::black);
            // With a 1-pixel pen, a rectangle from 0,0 to 15,15 outlines the edge of the 16 x 16
            // swatch.
            p.drawRect(0, 0, 15, 15);
        }
        item->setIcon(2, QIcon(swatch));
    }
    for (int c = 0; c < bomList_->columnCount(); ++c)
        if (c != 1)
            bomList_->resizeColumnToContents(c);
    // Two totals a line keep the list its room: tiles and weight, then the two costs.
    const QStringList t = BomTotalsText(bom_);
    QStringList lines;
    if (!bom_.LibraryName.isEmpty())
        lines << QStringLiteral("%1 (%2)").arg(bom_.LibraryName, bom_.TileSize);
    lines << t[0] + QStringLiteral("    ") + t[3] << t[1] + QStringLiteral("    ") + t[2];
    for (qsizetype i = 4; i < t.size(); ++i)
        lines << t[i];
    if (!order_.Lines.empty()) {
        // The order: what is needed with its packs, its cost and weight, and the areas.
        const QStringList o = OrderBillTotalsText(order_);
        // Indexes 0, 1, 2, 4 and 5 are read, index 3 is left out, and the loop appends the rest
        // from index 6 on.
        lines << o[0] << o[1] << o[2] << o[4] + QStringLiteral("    ") + o[5];
        for (qsizetype i = 6; i < o.size(); ++i)
            lines << o[i];
    }
    bomTotals_->setText(lines.join(QLatin1Char('\n')));
    // The button follows bom_, while the list and the saved CSV come from order_.
    saveBom_->setEnabled(!bom_.Lines.empty());
}

void TileMosaicMaker::FillLibraryList(const QString& tilelibFolder)
{
    QStringList messages;
    libs_.ListTileLibs(tilelibFolder, messages);
    {
        // Blocking signals keeps clear and addItems from firing currentRowChanged, which would
        // load one library per row.
        const QSignalBlocker block(list_);
        list_->clear();
        list_->addItems(libs_.Lines());
    }
    // Reset so that the first click on any line, even the one made current below, shows it.
    shownRow_ = -1;
    memo_->clear();
    Report(messages);
    if (!libs_.IsEmpty())
        SelectDefaultLib();
}

int TileMosaicMaker::SelectDefaultLib()
{
    const int row = libs_.SelectDefaultLib();
    if (row < 0)
        return row;
    {
        // Blocked so that making the row current does not call ShowLibrary; the default is loaded
        // here without its info text or preview.
        const QSignalBlocker block(list_);
        list_->setCurrentRow(row);
    }
    QStringList messages;
    library_.LoadTileLib(libs_, row, settings_.SceneScale, messages);
    Report(messages);
    return row;
}

void TileMosaicMaker::ShowLibrary(int row)
{
    if (row < 0 || row >= libs_.Count())
        return;
    // Set before the file check, so a line whose file is gone still counts as shown, and another
    // click on it does nothing.
    shownRow_ = row;
    const TileLibEntry& entry = libs_.Entry(row);
    memo_->setPlainText(LibInfoText(entry.Head).join(QLatin1Char('\n')));

    // The folder is joined directly to the file name, so it must end in a separator.
    const QString path = entry.Folder + QString::fromLatin1(kTileLibFileName);
    if (!QFileInfo::exists(path))
        return;
    QStringList messages;
    // On a failed read the preview keeps the previous sheet, and the messages are still reported.
    if (library_.ReadTileLib(path, settings_.SceneScale, messages)) {
        preview_->Bitmap = library_.PickerSheet();
        // The view is unscaled, so it is resized to the sheet for the scroll area to scroll over
        // it.
        preview_->resize(preview_->Bitmap.size());
        preview_->BitmapChanged();
    }
    Report(messages);
}

void TileMosaicMaker::Report(const QStringList& lines)
{
    // An empty list emits nothing.
    if (!lines.isEmpty())
        emit Messages(lines);
}

} // namespace tess
