#pragma once
// Windows that fit the screen and come back where they were: each top-level window remembers its
// size and position in the user's settings when it is hidden or closed, takes them back when it
// is first shown, and is kept within the screen's available area (so a window never opens past
// the bottom of a small screen or on a screen that is gone).

#include <QRect>
#include <QString>

class QWidget;

namespace tess {

// `available` is a screen's usable area; `frame` the window's frame and `client` its client area
// (the frame less the title bar and borders). Returns the client geometry that keeps the frame
// within `available`: a window too large shrinks (not below `minimum`), then it moves inside.
QRect FitClientGeometry(const QRect& client, const QRect& frame, const QRect& available, const QSize& minimum);

// Keeps `window` within its screen whenever it is shown, and remembers its geometry under `key`
// ("MainWindow", "TileFiller", ...). The first show takes the remembered geometry, if any, or
// else `firstSize` when it is valid.
void ManagePlacement(QWidget* window, const QString& key, QSize firstSize = QSize());

// Moves and, if needed, shrinks a shown or about-to-be-shown window into its screen's available area.
void FitOnScreen(QWidget* window);

} // namespace tess
