#pragma once
// A picture view of the tool windows: shows a bitmap at the top left, one bitmap pixel per unit and
// clipped to the view, or fitted into the view keeping its shape.

#include <QImage>
#include <QWidget>

namespace tess {

class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Unscaled, Fit };
    ImageView(const QString& name, Mode mode, QWidget* parent = nullptr);

    QImage Bitmap; // call BitmapChanged() after changing it
    void BitmapChanged() { update(); }
    Mode DisplayMode() const { return mode_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Mode mode_;
};

} // namespace tess
