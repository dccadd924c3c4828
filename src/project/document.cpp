#include "project/document.h"

#include "base/error.h"

namespace tess {

Document::Document()
{
    Painting.BgColor = 0x00FFFFFF; // transparent white
}

void Document::NewProject(const QString& name, int widthPx, int heightPx, float ppi)
{
    if (widthPx > kMaxProjectSide || heightPx > kMaxProjectSide)
        throw Error(QStringLiteral("the project size %1 x %2 pixels is above the largest of %3 x %3")
                        .arg(widthPx)
                        .arg(heightPx)
                        .arg(kMaxProjectSide));
    Tprjcfg next = Prjcfg;
    tess::NewProject(next, name, widthPx, heightPx, ppi); // validates before anything changes
    Prjcfg = next;
    drawingPPI_ = ppi;
    Painting.clear();
    ResetCrackNetwork(Network, widthPx, heightPx);
    MosaicBitmap = QImage(widthPx, heightPx, QImage::Format_ARGB32);
    MosaicBitmap.fill(Qt::transparent);
    ProjectReady = true;
}

} // namespace tess
