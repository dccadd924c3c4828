#include "project/document.h"

#include "base/error.h"
#include "crack/vector_file.h"
#include "project/design_change.h"

#include <QCryptographicHash>

namespace tess {

Document::Document()
{
    Painting.BgColor = 0x00FFFFFF; // transparent white
    MarkSaved();
}

void Document::NewProjectRecord(const QString& name, int widthPx, int heightPx, float ppi)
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
    ResetCrackNetwork(Network, widthPx, heightPx);
}

void Document::NewProject(const QString& name, int widthPx, int heightPx, float ppi)
{
    NewProjectRecord(name, widthPx, heightPx, ppi); // validates before anything changes
    Painting.clear();
    ClearCellPlan(Plan);
    MosaicBitmap = QImage(widthPx, heightPx, QImage::Format_ARGB32);
    MosaicBitmap.fill(Qt::transparent);
    // The colour source of both mosaics must have the project's size: the previous project's crop
    // at its old size would be read out of bounds.
    SrcReadyBitmap = QImage(widthPx, heightPx, QImage::Format_ARGB32);
    SrcReadyBitmap.fill(0xFFFFFFFFu);
    ReadyHasPicture = false;
    ProjectReady = true;
    History.Clear(); // the steps belong to the previous project
    MarkSaved();
}

Document::SavedState Document::Snapshot() const
{
    SavedState s;
    s.Prjcfg = PrjcfgToBytes(Prjcfg);
    try {
        s.Network = QCryptographicHash::hash(VectorFileBytes(Network), QCryptographicHash::Sha1);
    } catch (const Error&) {
        s.Network = QByteArrayLiteral("unsavable"); // a network the file cannot hold counts as changed
    }
    s.Plan = QCryptographicHash::hash(CellPlanToBytes(Plan), QCryptographicHash::Sha1);
    s.SrcOrg = SrcOrgBitmap.cacheKey();
    s.SrcReady = SrcReadyBitmap.cacheKey();
    return s;
}

bool Document::HasUnsavedChanges() const
{
    if (Modified)
        return true;
    const SavedState now = Snapshot();
    return now.Prjcfg != saved_.Prjcfg || now.Network != saved_.Network || now.Plan != saved_.Plan ||
           now.SrcOrg != saved_.SrcOrg ||
           now.SrcReady != saved_.SrcReady;
}

void Document::MarkSaved()
{
    saved_ = Snapshot();
    Modified = false;
    History.SetClean();
}

void Document::Record(const QString& text, unsigned parts, const std::function<void()>& change)
{
    auto step = std::make_unique<DesignChange>(*this, parts);
    try {
        change();
    } catch (...) {
        if (step->Finish())
            History.Push(text, std::move(step));
        throw;
    }
    if (step->Finish())
        History.Push(text, std::move(step));
}

} // namespace tess
