#pragma once
// The open project as the windows see it: the Document, its undo history and the drawing-tool
// state machine, behind one narrow interface.
//
// Windows read the document through Doc() (const) and change it only through the operations
// below. Every change of the design (the crack paths, the cell plan, the painting's lines, the
// ready and mosaic pictures) is recorded as one undo step under the name the Undo entry shows;
// there is no way to change one of these parts without its step. A pointer gesture of the editor
// still under way is recorded first, so that the steps stay in the order they happened.
//
// Not design changes, and so not in the history: the regions and their selection (derived from
// the paths by Rebuild), the loaded original picture (what the crop is cut from), and the project
// operations that replace or store the whole project (New and Load empty the history, Save marks
// its clean state).

#include "editor/editor.h"
#include "project/auto_crack_command.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "project/vector_import.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace tess {

class CropEditor;
struct Settings;

class DocumentSession {
public:
    // The settings belong to the caller and must outlive the session (the editor keeps them).
    explicit DocumentSession(Settings& settings);
    DocumentSession(const DocumentSession&) = delete;
    DocumentSession& operator=(const DocumentSession&) = delete;

    const Document& Doc() const { return doc_; }
    // The drawing tools; each of the editor's changes of the design is recorded by the editor.
    Editor& Tools() { return editor_; }
    const Editor& Tools() const { return editor_; }

    // ---- history ----
    const UndoHistory& History() const { return doc_.History; }
    void Undo();
    void Redo();
    // DesignPart flags of everything undone or redone since the last call, and clears them.
    unsigned TakeChangedParts() { return doc_.History.TakeChangedParts(); }

    // ---- changes of the design, each one undo step called `step` ----
    // Each hands `change` the one part it records; nothing is recorded when nothing changed, and
    // what a throwing `change` had changed is recorded before the exception goes on.
    void ChangePlan(const QString& step, const std::function<void(CellPlan&)>& change);
    void ChangePainting(const QString& step, const std::function<void(TooPainting&)>& change);
    // The picture `picture` becomes the mosaic picture.
    void SetMosaicPicture(const QString& step, const QImage& picture);
    // The commands of project/design_commands.h and the imports, under their own step names.
    void DeleteSelectedLines();
    void TrimAll();
    void LoadVector(const QString& fileName, QStringList& listing);
    bool UseCrop(const CropEditor& crop, float sceneScale);
    SvgImportSummary ImportSvg(const QString& file, SvgPlacement placement);
    void AutoCrack(const AutoCrackPlan& plan, QStringList& listing);

    // ---- not recorded ----
    // Walks the network into its regions (their listing lines appended to `listing`).
    void RebuildRegions(QStringList& listing);
    // The loaded original picture the crop is cut from, and the file it was decoded from (for the
    // save; none for a picture that came from no file).
    void SetOriginalPicture(const QImage& picture, const PictureOrigin& origin = {});
    // Drops the mosaic picture (the canvas layers are built anew, a project is loaded): none is a
    // transparent one, made when the photo mosaic first draws.
    void ResetMosaicPicture();
    // The random source of the region preview's colours (and of the tearer).
    Random& Rng() { return doc_.Rng; }

    // ---- the whole project ----
    // Document::NewProject; the history is emptied. Same errors.
    void NewProject(const QString& name, int widthPx, int heightPx, float ppi);
    // LoadProject of `parts`; on success the history is emptied (its steps belong to the project
    // that was open). A refused folder changes nothing.
    ProjectLoadReport Load(const QString& folder, const ProjectLoadParts& parts = {});
    // SaveProject into `folder`: the folder becomes the project's and the state counts as saved.
    void Save(const QString& folder);
    // The project has no folder yet: its first save asks where it goes.
    void ForgetProjectFolder();

    // The document itself, for setting a session up outside the history (tests, a batch job). No
    // window calls it: the document_access test refuses it in src/app.
    Document& Unrecorded() { return doc_; }

private:
    Document doc_;
    Editor editor_; // after doc_: it is destroyed first and empties the history
};

} // namespace tess
