#pragma once
// The options window ("Option"): edits the display options of the crack drawing. The two check
// boxes act at once; "OK" copies every control into the options. The controls keep their own
// values while the window is hidden.

#include "base/settings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;

namespace tess {

class ColorBox;

class OptionWindow : public QWidget {
    Q_OBJECT
public:
    // `repaint` repaints the paint surface of the canvas. Both must outlive the window.
    OptionWindow(TDisplayOption& option, std::function<void()> repaint, QWidget* parent = nullptr);

    // "OK": copies every control into the display options, then repaints.
    void Apply();

    QCheckBox* ShowGridBox() const { return showGrid_; }
    QCheckBox* ShowLineIDBox() const { return showLineID_; }
    QDoubleSpinBox* LineSizeBox() const { return lineSize_; }
    ColorBox* LineColorBox() const { return line_; }
    ColorBox* SelectedLineColorBox() const { return selected_; }
    ColorBox* BorderColorBox() const { return border_; }
    ColorBox* SingleHeadColorBox() const { return singleHead_; }

private:
    TDisplayOption& option_;
    std::function<void()> repaint_;
    QCheckBox* showGrid_;
    QCheckBox* showLineID_;
    QDoubleSpinBox* lineSize_;
    ColorBox* line_;
    ColorBox* selected_;
    ColorBox* border_;
    ColorBox* singleHead_;
};

} // namespace tess
