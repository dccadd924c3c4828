/*
 * Forwards each operation of the open project to the document, its history and the design
 * commands. Every operation that changes the design, and New and Load, first calls FinishGesture,
 * so a pointer gesture still open is pushed as its own step before the new one. The plan, painting
 * and mosaic changes run inside doc_.Record under one part flag. RebuildRegions, the original
 * picture, Save and the folder reset touch the document directly and open no gesture step.
 */
#include "editor/document_session.h"

#include "crack/regions.h"
#include "project/design_commands.h"

namespace tess {

// doc_ is declared before editor_, so it is already constructed when the editor binds to it.
DocumentSession::DocumentSession(Settings& settings) : editor_(doc_, settings) {}

void DocumentSession::Undo()
{
    // Without this, Undo would take back the step before an unfinished drag rather than the drag
    // itself.
    editor_.FinishGesture();
    doc_.History.Undo();
}

void DocumentSession::Redo()
{
    editor_.FinishGesture();
    doc_.History.Redo();
}

void DocumentSession::ChangePlan(const QString& step, const std::function<void(CellPlan&)>& change)
{
    editor_.FinishGesture();
    // Record calls the lambda straight away, so capturing `change` by reference is enough.
    doc_.Record(step, kPartPlan, [&] { change(doc_.Plan); });
}

void DocumentSession::ChangePainting(const QString& step, const std::function<void(TooPainting&)>& change)
{
    editor_.FinishGesture();
    doc_.Record(step, kPartPainting, [&] { change(doc_.Painting); });
}

void DocumentSession::SetMosaicPicture(const QString& step, const QImage& picture)
{
    editor_.FinishGesture();
    doc_.Record(step, kPartMosaicPicture, [&] { doc_.MosaicBitmap = picture; });
}

void DocumentSession::DeleteSelectedLines()
{
    editor_.FinishGesture();
    DeleteSelectedLinesCommand(doc_);
}

void DocumentSession::TrimAll()
{
    editor_.FinishGesture();
    TrimAllCommand(doc_);
}

void DocumentSession::LoadVector(const QString& fileName, QStringList& listing)
{
    editor_.FinishGesture();
    LoadVectorCommand(doc_, fileName, listing);
}

bool DocumentSession::UseCrop(const CropEditor& crop, float sceneScale)
{
    editor_.FinishGesture();
    return UseCropCommand(doc_, crop, sceneScale);
}

SvgImportSummary DocumentSession::ImportSvg(const QString& file, SvgPlacement placement)
{
    editor_.FinishGesture();
    return ImportSvgCommand(doc_, file, placement);
}

void DocumentSession::AutoCrack(const AutoCrackPlan& plan, QStringList& listing)
{
    editor_.FinishGesture();
    AutoCrackCommand(doc_, plan, listing);
}

void DocumentSession::RebuildRegions(QStringList& listing) { tess::RebuildRegions(doc_.Network, listing); }

void DocumentSession::SetOriginalPicture(const QImage& picture, const PictureOrigin& origin)
{
    doc_.SrcOrgBitmap = picture;
    doc_.SrcOrgOrigin = origin;
}

void DocumentSession::ResetMosaicPicture() { doc_.MosaicBitmap = QImage(); }

void DocumentSession::NewProject(const QString& name, int widthPx, int heightPx, float ppi)
{
    editor_.FinishGesture();
    doc_.NewProject(name, widthPx, heightPx, ppi); // empties the history
}

ProjectLoadReport DocumentSession::Load(const QString& folder, const ProjectLoadParts& parts)
{
    editor_.FinishGesture();
    // The history is cleared only after LoadProject returns; a throw keeps the old steps along
    // with the old project.
    ProjectLoadReport report = LoadProject(doc_, folder, parts); // throws before anything changes
    doc_.History.Clear();
    return report;
}

void DocumentSession::Save(const QString& folder) { SaveProject(doc_, folder); }

void DocumentSession::ForgetProjectFolder() { doc_.ProjectFolder.clear(); }

} // namespace tess
