/*
 * Builds the new-project form: a name, two pixel-size boxes, a resolution box and a status line.
 * The create click is reported only as a signal. Callers call Prepare before each showing and may
 * narrow the size boxes with SetSideMaximum. After CreateClicked fires they read the entered
 * values through the four getters.
 */
#include "app/new_project_dialog.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tess {

NewProjectDialog::NewProjectDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ufNewProject"));
    setWindowTitle(QStringLiteral("New Project"));

    name_ = new QLineEdit(QStringLiteral("New Drawing"), this);
    name_->setObjectName(QStringLiteral("Edit_name"));
    // Both size boxes start between 1000 and 8000 at 2000, and the helper keeps their setup
    // identical.
    const auto sizeBox = [this](const char* objectName) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QLatin1String(objectName));
        box->setRange(kNewProjectMinSide, kNewProjectBoxMaxSide);
        box->setValue(kNewProjectStartSide);
        return box;
    };
    width_ = sizeBox("SpinBox_PRJwidth");
    height_ = sizeBox("SpinBox_PRJheight");
    screenPPI_ = new QLabel(this);
    screenPPI_->setObjectName(QStringLiteral("Label_screenppi"));
    ppi_ = new QDoubleSpinBox(this);
    ppi_->setObjectName(QStringLiteral("SpinBox_PPI"));
    // The dialog itself accepts zero, so it sets no lower bound on the resolution.
    ppi_->setRange(0.0, kNewProjectMaxPPI);
    ppi_->setDecimals(2);
    ppi_->setSingleStep(0.1);
    create_ = new QPushButton(QStringLiteral("Create Project and Load Source Pic >>"), this);
    create_->setObjectName(QStringLiteral("Button2"));
    create_->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Width Pixels"), width_);
    form->addRow(QStringLiteral("Height Pixels"), height_);
    form->addRow(screenPPI_);
    form->addRow(QStringLiteral("Resolution"), ppi_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(create_);

    connect(create_, &QPushButton::clicked, this, &NewProjectDialog::CreateClicked);
    // Gives a starting resolution so that the status line and the box are filled even if Prepare
    // is never called.
    Prepare(50.8f);
}

void NewProjectDialog::Prepare(float drawingPPI)
{
    screenPPI_->setText(QString::asprintf("Display res: %5.1f  Pixels per Inch", double(drawingPPI)));
    ppi_->setValue(double(drawingPPI));
}

// Qt's setMaximum pulls a larger current value down, so a width of 6000 becomes 4000 after
// SetSideMaximum(4000).
void NewProjectDialog::SetSideMaximum(int maximum)
{
    width_->setMaximum(maximum);
    height_->setMaximum(maximum);
}

QString NewProjectDialog::Name() const { return name_->text(); }
int NewProjectDialog::WidthPx() const { return width_->value(); }
int NewProjectDialog::HeightPx() const { return height_->value(); }
float NewProjectDialog::PPI() const { return float(ppi_->value()); }

} // namespace tess
