/*
 * A dialog that exports the main window's mosaic as a PDF work plan. ShowWorkPlanDialog reuses one
 * dialog that is a direct child of the window, and Prepare refills the file name and the library
 * label before each showing. ExportClick gathers FileName, Options and a WorkPlanDesign snapshot
 * and hands them to SaveWorkPlan. A thrown Error keeps the dialog open behind the error prompt;
 * success logs a line in the main window's message box and accepts.
 */
#include "app/work_plan_dialog.h"

#include "app/editor_canvas.h"
#include "app/layer_view.h"
#include "app/main_window.h"
#include "base/error.h"
#include "tiles/tilelib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tess {

namespace {

// Used by BrowseClick.
const FileDialogSpec kWorkPlanFileDialog{kWorkPlanDialogTitle, QStringLiteral("pdf"), QStringLiteral("PDF | *.pdf")};

} // namespace

// Every control is a child of the dialog; the window reference is kept for Prepare, BrowseClick
// and ExportClick.
WorkPlanDialog::WorkPlanDialog(MainWindow& window) : QDialog(&window), window_(window)
{
    setObjectName(QStringLiteral("WorkPlanDialog"));
    setWindowTitle(kWorkPlanDialogTitle);
    auto* form = new QFormLayout(this);

    auto* fileRow = new QHBoxLayout;
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("Edit_file"));
    file_->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("Button_browse"));
    connect(browse, &QPushButton::clicked, this, &WorkPlanDialog::BrowseClick);
    fileRow->addWidget(file_);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("File:"), fileRow);

    paper_ = new QComboBox(this);
    paper_->setObjectName(QStringLiteral("Combo_paper"));
    // Each item carries its WorkPlanPaper as int data, which Options converts back.
    paper_->addItem(QStringLiteral("A4"), int(WorkPlanPaper::A4));
    paper_->addItem(QStringLiteral("Letter"), int(WorkPlanPaper::Letter));
    paper_->addItem(QStringLiteral("A3"), int(WorkPlanPaper::A3));
    form->addRow(QStringLiteral("Paper:"), paper_);
    landscape_ = new QCheckBox(QStringLiteral("Landscape"), this);
    landscape_->setObjectName(QStringLiteral("Check_landscape"));
    form->addRow(QString(), landscape_);

    scale_ = new QDoubleSpinBox(this);
    scale_->setObjectName(QStringLiteral("Spin_scale"));
    scale_->setRange(kMinWorkPlanScale, kMaxWorkPlanScale);
    scale_->setDecimals(2);
    scale_->setSingleStep(0.05);
    // Starts at full size: one millimetre on paper for each millimetre of the mosaic.
    scale_->setValue(1.0);
    scale_->setToolTip(QStringLiteral("Millimetres on paper per millimetre of the mosaic: 1 is full size, 0.5 half"));
    form->addRow(QStringLiteral("Scale:"), scale_);

    tint_ = new QCheckBox(QStringLiteral("Print the colours lightly under the codes"), this);
    tint_->setObjectName(QStringLiteral("Check_tint"));
    form->addRow(QString(), tint_);

    library_ = new QLabel(this);
    library_->setObjectName(QStringLiteral("Label_library"));
    form->addRow(QStringLiteral("Tile library:"), library_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* exportButton = buttons->addButton(QStringLiteral("Export"), QDialogButtonBox::AcceptRole);
    exportButton->setObjectName(QStringLiteral("Button_export"));
    // As the default button, Enter exports.
    exportButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Accepting goes through ExportClick so that a failed export keeps the dialog open.
    connect(exportButton, &QPushButton::clicked, this, &WorkPlanDialog::ExportClick);
    // Cancel rejects directly without any check.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void WorkPlanDialog::Prepare()
{
    // Rebuilt on each Prepare, so a name typed at an earlier opening is replaced.
    file_->setText(DefaultWorkPlanPath(window_.workFolders().WorkplanFolder, window_.document().Prjcfg.Name()));
    const TileLibrary& lib = window_.tileLibrary();
    // Shows "(none)" when no library is loaded.
    library_->setText(lib.IsLoaded() ? ShortText(lib.CurrentLib().Head.Name) : QStringLiteral("(none)"));
}

WorkPlanOptions WorkPlanDialog::Options() const
{
    WorkPlanOptions o;
    o.Paper = WorkPlanPaper(paper_->currentData().toInt());
    o.Landscape = landscape_->isChecked();
    o.Scale = scale_->value();
    o.TintCells = tint_->isChecked();
    return o;
}

// Trimmed, so a name of only spaces counts as empty.
QString WorkPlanDialog::FileName() const { return file_->text().trimmed(); }

void WorkPlanDialog::BrowseClick()
{
    const QString name = window_.prompts().SaveFileName(this, kWorkPlanFileDialog);
    // A cancelled browse leaves the typed name as it is.
    if (!name.isEmpty())
        file_->setText(name);
}

void WorkPlanDialog::ExportClick()
{
    const QString name = FileName();
    try {
        // Thrown so that a missing name takes the same error path as a failed save.
        if (name.isEmpty())
            throw Error(QStringLiteral("a file name is needed"));
        const WorkPlanSummary s = SaveWorkPlan(WorkPlanDesignOf(window_), Options(), name);
        window_.messageBox()->appendPlainText(QStringLiteral("Work plan: %1, %2 pages (%3 x %4 design pages) at scale %5")
                                                  .arg(QFileInfo(name).fileName())
                                                  .arg(s.Pages)
                                                  .arg(s.Columns)
                                                  .arg(s.Rows)
                                                  .arg(WorkPlanScaleText(Options().Scale)));
        // Accepts only after the save and the log line have both succeeded.
        accept();
    } catch (const Error& e) {
        QString text = e.message();
        // Prefixes the file name unless the message already contains it, e.g. "plan.pdf: a file
        // name is needed" style text.
        if (!name.isEmpty() && !text.contains(name))
            text = QStringLiteral("%1: %2").arg(name, text);
        window_.prompts().ShowError(this, kWorkPlanDialogTitle, text);
    }
}

// Network, Plan and Library point into the window's document and library, so the design is valid
// only while those live.
WorkPlanDesign WorkPlanDesignOf(MainWindow& window)
{
    const Document& doc = window.document();
    WorkPlanDesign d;
    d.Name = doc.Prjcfg.Name();
    d.WidthPx = doc.Prjcfg.WidthPx;
    d.HeightPx = doc.Prjcfg.HeightPx;
    d.Ppi = double(doc.Prjcfg.ppi);
    d.Network = &doc.Network;
    d.Plan = &doc.Plan;
    // Null when no library is loaded.
    d.Library = window.tileLibrary().IsLoaded() ? &window.tileLibrary() : nullptr;
    // The mosaic layer shows the last render, tile or photo mosaic; an empty layer makes the plan
    // draw its own cover picture.
    d.Picture = window.canvas()->MosaicLayer()->Bitmap();
    d.Source = doc.SrcReadyBitmap;
    d.CellPlanScale = window.settings().CellPlanScale;
    return d;
}

void ShowWorkPlanDialog(MainWindow& window)
{
    // Only direct children are searched, so the dialog made on the first call is found and reused
    // afterwards.
    auto* dialog = window.findChild<WorkPlanDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new WorkPlanDialog(window);
    dialog->Prepare();
    // open() shows the dialog window-modal and returns at once.
    dialog->open();
}

} // namespace tess
