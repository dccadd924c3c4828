#pragma once
// The region preview ("Region Preview"): every region of the last rebuild filled in its own random
// colour, fitted into an 800 x 800 view; "Save Pic" writes the picture at project size.

#include <QWidget>

namespace tess {

class ImageView;
struct Prompts;

class RegionPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // `prompts` must outlive the window.
    explicit RegionPreviewWindow(const Prompts& prompts, QWidget* parent = nullptr);

    // The preview picture (project size once drawn); call View()->BitmapChanged() after drawing.
    ImageView* View() const { return view_; }

    // "Save Pic": asks for a file name (no filter) and writes the picture in the format of its
    // extension; a failure is reported and nothing is written.
    void SavePic();

private:
    const Prompts& prompts_;
    ImageView* view_;
};

} // namespace tess
