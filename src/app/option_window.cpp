/*
 * Builds a tool window of grouped controls for the crack drawing's display options and writes them
 * into a TDisplayOption shared with the caller. The grid and line-number boxes each write their
 * own field and call the repaint callback on every toggle. OK copies every control into the
 * options at once and then repaints. Nothing here reads the options back into the controls.
 */
#include "app/option_window.h"

#include "app/color_box.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tess {

OptionWindow::OptionWindow(TDisplayOption& option, std::function<void()> repaint, QWidget* parent)
    : QWidget(parent, Qt::Window), option_(option), repaint_(std::move(repaint))
{
    setObjectName(QStringLiteral("Form_Option"));
    setWindowTitle(QStringLiteral("Option"));

    auto* top = new QGroupBox(QStringLiteral("Top Layer"), this);
    showGrid_ = new QCheckBox(QStringLiteral("Show Grid"), top);
    showGrid_->setObjectName(QStringLiteral("CheckBox_ShowGrid"));
    // The grid box starts checked. ShowGrid is written only when the box toggles or OK is pressed.
    showGrid_->setChecked(true);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->addWidget(showGrid_);

    auto* vector = new QGroupBox(QStringLiteral("Vector Layer"), this);
    showLineID_ = new QCheckBox(QStringLiteral("Show Line ID"), vector);
    showLineID_->setObjectName(QStringLiteral("CheckBox_ShowLineID"));
    lineSize_ = new QDoubleSpinBox(vector);
    lineSize_->setObjectName(QStringLiteral("NumberBox_LineSize"));
    // Line width in millimetres, from 0.1 to 50, starting at 1.5.
    lineSize_->setRange(0.1, 50.0);
    lineSize_->setSingleStep(0.5);
    lineSize_->setDecimals(2);
    lineSize_->setValue(1.5);
    line_ = new ColorBox(QStringLiteral("ColorBox_Line"), 0xFF000000, vector);
    selected_ = new ColorBox(QStringLiteral("ColorBox_SelectedLine"), 0xFF00FF00, vector);
    border_ = new ColorBox(QStringLiteral("ColorBox_LineBorder"), 0xFF191970, vector);
    singleHead_ = new ColorBox(QStringLiteral("ColorBox_LineSingleHead"), 0xFFEE82EE, vector);
    auto* form = new QFormLayout(vector);
    form->addRow(showLineID_);
    form->addRow(QStringLiteral("Line Size (mm)"), lineSize_);
    form->addRow(QStringLiteral("Line"), line_);
    form->addRow(QStringLiteral("Selected Line"), selected_);
    form->addRow(QStringLiteral("Line - Border"), border_);
    form->addRow(QStringLiteral("Line - Single Head"), singleHead_);

    auto* mosaic = new QGroupBox(QStringLiteral("Mosaic Layer"), this);
    // The mosaic group has no controls; the minimum height keeps it visible as an empty box.
    mosaic->setMinimumHeight(40);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(vector);
    layout->addWidget(mosaic);
    layout->addWidget(ok, 0, Qt::AlignRight);

    // Takes effect on each toggle, without waiting for OK.
    connect(showGrid_, &QCheckBox::toggled, this, [this](bool on) {
        option_.ShowGrid = on ? 1 : 0;
        repaint_();
    });
    // Path numbers live in the vector layer: they appear with its next redraw, not here.
    connect(showLineID_, &QCheckBox::toggled, this, [this](bool on) {
        option_.ShowLineID = on ? 1 : 0;
        repaint_();
    });
    connect(ok, &QPushButton::clicked, this, &OptionWindow::Apply);
}

// Writes each edited field unconditionally, including the two check states already written on
// toggle.
void OptionWindow::Apply()
{
    option_.ShowGrid = showGrid_->isChecked() ? 1 : 0;
    option_.ShowLineID = showLineID_->isChecked() ? 1 : 0;
    option_.BaseLineWidth = float(lineSize_->value());
    option_.LineColor = line_->Color();
    option_.LineSelectedColor = selected_->Color();
    // The single selected-line colour box also sets the selected-region colour.
    option_.RegionSelectedColor = selected_->Color();
    option_.LineBorderColor = border_->Color();
    option_.LineSingleHeadColor = singleHead_->Color();
    repaint_();
}

} // namespace tess
