#pragma once
// The demo source picture: a sunset landscape drawn with QPainter, the same pixels on every run.
// It has broad colour fields, soft gradients and sharp edges, so both mosaics show what they do.

#include <QImage>

namespace tess {

QImage DrawDemoPicture(int width, int height);

// A variation of the demo picture for a demo photo library: turned, zoomed and tinted by `index`.
QImage DemoPhotoVariation(const QImage& picture, int index, int side);

} // namespace tess
