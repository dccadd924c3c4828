/*
 * Builds the "PLT Loader" dialog and runs its one command. The constructor makes the three number
 * boxes from their Plt*Setting records (range, step, default) through MakeBox and lays them out
 * with the spline check box above the "Load PLT" button. Button_importPltClick copies the
 * controls' values into loader_ before importing, because Import reads them from there. The import
 * then runs inside one ChangePainting step of the session. Imported is emitted and the dialog
 * hidden only when that step succeeds.
 */
#include "app/plt_loader_dialog.h"

#include "base/error.h"
#include "editor/document_session.h"
#include "project/document.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tess {

namespace {

// Two decimals show every range end and default (0.01, 0.15) as it is.
constexpr int kBoxDecimals = 2;

// Decimals are set first because QDoubleSpinBox rounds its range and value to its current
// decimals. The range comes before the value so that the default is not clamped to the box's
// initial 0 to 99.99 range.
QDoubleSpinBox* MakeBox(const QString& name, const PltNumberSetting& setting, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(kBoxDecimals);
    box->setRange(setting.Min, setting.Max);
    box->setSingleStep(setting.Step);
    box->setValue(setting.Default);
    return box;
}

} // namespace

PltLoaderDialog::PltLoaderDialog(DocumentSession& session, Prompts& prompts, QWidget* parent)
    : QDialog(parent), session_(session), doc_(session.Doc()), prompts_(prompts)
{
    setObjectName(QStringLiteral("Floadplt"));
    setWindowTitle(QStringLiteral("PLT Loader"));
    resize(kPltLoaderWidth, kPltLoaderHeight); // the layout keeps it from getting smaller than its controls

    width_ = MakeBox(QStringLiteral("SpinBox_defaultWidth"), kPltWidthSetting, this);
    head_ = MakeBox(QStringLiteral("SpinBox_defaultHead"), kPltHeadSetting, this);
    tail_ = MakeBox(QStringLiteral("SpinBox_DefaultTail"), kPltTailSetting, this);
    spline_ = new QCheckBox(QStringLiteral("Spline Mode"), this);
    spline_->setObjectName(QStringLiteral("CheckBox_Spline"));
    spline_->setChecked(false);
    auto* load = new QPushButton(QStringLiteral("Load PLT"), this);
    load->setObjectName(QStringLiteral("Button_importPlt"));
    // Without this the button would act as the dialog's default button, and pressing Enter in a
    // number box would start an import.
    load->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, &PltLoaderDialog::Button_importPltClick);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Line Size (mm)"), width_);
    form->addRow(QStringLiteral("Head (Percent)"), head_);
    form->addRow(QStringLiteral("Tail "), tail_);
    form->addRow(spline_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addStretch();
    column->addWidget(load);
}

void PltLoaderDialog::ShowCentred()
{
    if (QWidget* p = parentWidget()) {
        const QPoint centre = p->frameGeometry().center();
        // Both centres are taken from frame geometry, so the outer frames line up. For example, a
        // parent centre of (500, 400) and a 300×320 frame move the dialog to (350, 240).
        move(centre - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void PltLoaderDialog::Button_importPltClick()
{
    // An empty name means the chooser was cancelled; the loader's values are left as they were.
    const QString file = prompts_.OpenFileName(this, kOpenPltDialog);
    if (file.isEmpty())
        return;
    // The values stay in loader_ even when the import below fails, so Loader() still reports them.
    loader_.DefaultWidth = float(width_->value());
    loader_.DefaultHead = float(head_->value());
    loader_.DefaultTail = float(tail_->value());
    loader_.SplineMode = spline_->isChecked();
    try {
        // All or nothing: a failed import leaves the painting as it was.
        session_.ChangePainting(QStringLiteral("Import Plotter File"), [&](TooPainting& painting) {
            // The project's pixel size is passed so that Import fits the plotter lines to the
            // project.
            loader_.Import(file, painting, doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx);
        });
    } catch (const Error& e) {
        // Nothing is emitted and the dialog is not hidden, so the user can change values and try
        // again.
        prompts_.ShowError(this, windowTitle(), e.message());
        return;
    }
    emit Imported(file);
    // The dialog is hidden, not closed, so its controls keep their values for the next import.
    hide();
}

} // namespace tess
