/*
 * Carries out the main window's project commands (new, save, save as, load) on the
 * DocumentSession. It asks the user through ProjectPrompts and reports failures through Prompts.
 * The controller owns a NewProjectDialog and an ImageLoaderWindow, both parented to the window.
 * The dialog's CreateClicked leads to CreateProjectClick. New and Load first pass through
 * ConfirmDiscardChanges, whose Save answer runs the normal save path. lock_ holds the open
 * project's folder lock: a successful save or load replaces it and a new project releases it.
 * After a project is replaced, the view hooks redraw the window, and each hook is called only when
 * it is set.
 */
#include "app/project_controller.h"

#include "app/image_loader_window.h"
#include "app/new_project_dialog.h"
#include "app/prompts.h"
#include "app/save_folder.h"
#include "base/error.h"
#include "base/settings.h"
#include "editor/document_session.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "project/project_guard.h"
#include "project/source_picture.h"
#include "tiles/cell_plan.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace tess {

// Every prompt here is backed by a modal Qt dialog titled "Tessarine".
ProjectPrompts ProjectPrompts::Standard()
{
    ProjectPrompts p;
    p.ChooseFolder = [](QWidget* parent, const QString& title, const QString& startFolder) {
        return QFileDialog::getExistingDirectory(parent, title, startFolder);
    };
    // Escape and closing the box both fall to the default branch, so they mean Cancel.
    p.AskUnsaved = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Tessarine"), text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Save: return UnsavedChoice::Save;
        case QMessageBox::Discard: return UnsavedChoice::Discard;
        default: return UnsavedChoice::Cancel;
        }
    };
    p.ChooseSaveFolder = [](QWidget* parent, const QString& title, const QString& proposed) {
        return SaveFolderDialog::Ask(parent, title, proposed);
    };
    // No is the default button, so pressing Enter does not confirm.
    p.Confirm = [](QWidget* parent, const QString& text) {
        return QMessageBox::question(parent, QStringLiteral("Tessarine"), text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    return p;
}

// The controller is a child of the window, so it is deleted together with it.
ProjectController::ProjectController(DocumentSession& session, Settings& settings, WorkFolders folders,
                                     const Prompts& prompts, ProjectPrompts projectPrompts, ProjectViewHooks hooks,
                                     QWidget* window)
    : QObject(window),
      session_(session),
      doc_(session.Doc()),
      settings_(settings),
      folders_(std::move(folders)),
      prompts_(prompts),
      projectPrompts_(std::move(projectPrompts)),
      hooks_(std::move(hooks)),
      window_(window)
{
    dialog_ = new NewProjectDialog(window);
    dialog_->SetSideMaximum(kNewProjectMaxSide);
    loader_ = new ImageLoaderWindow(session_, settings_, prompts_, hooks_, window);
    connect(dialog_, &NewProjectDialog::CreateClicked, this, &ProjectController::CreateProjectClick);
}

void ProjectController::ReportError(const QString& title, const QString& text)
{
    // When no ShowError is set, the error is not shown anywhere.
    if (prompts_.ShowError)
        prompts_.ShowError(window_, title, text);
}

void ProjectController::ShowWindow(QWidget* w)
{
    // raise brings a window that is already open to the front.
    w->show();
    w->raise();
}

// Returns whether the caller may go on. A Save answer returns SaveClick's result, so a cancelled
// or failed save stops New or Load.
bool ProjectController::ConfirmDiscardChanges()
{
    if (!doc_.HasUnsavedChanges())
        return true;
    switch (projectPrompts_.AskUnsaved(window_, kUnsavedQuestion)) {
    case UnsavedChoice::Save: return SaveClick();
    case UnsavedChoice::Discard: return true;
    case UnsavedChoice::Cancel: break;
    }
    return false;
}

void ProjectController::NewClick()
{
    if (!ConfirmDiscardChanges())
        return;
    dialog_->Prepare(doc_.DrawingPPI());
    ShowWindow(dialog_);
}

void ProjectController::CreateProjectClick()
{
    // Written as !(ppi > 0) so that NaN is rejected as well as zero and negative values.
    const float ppi = dialog_->PPI();
    // The record divides by the resolution.
    if (!(ppi > 0.0f)) {
        ReportError(QStringLiteral("New Project"), QStringLiteral("The resolution must be greater than 0 pixels per inch."));
        return;
    }
    try {
        // When this throws, the dialog stays open and none of the view updates below run.
        session_.NewProject(dialog_->Name(), dialog_->WidthPx(), dialog_->HeightPx(), ppi);
    } catch (const tess::Error& e) {
        ReportError(QStringLiteral("New Project"), e.message());
        return;
    }
    lock_.reset(); // the new project has no folder yet
    if (hooks_.BuildLayers)
        hooks_.BuildLayers();
    if (hooks_.RedrawVectorLayer)
        hooks_.RedrawVectorLayer();
    // The previous crop is not part of the new project; the original stays to be cropped again.
    if (hooks_.ShowCroppedThumb)
        hooks_.ShowCroppedThumb(QImage());
    // The image loader is given the new project's size before it is shown.
    loader_->SetProjectSize(doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx);
    ShowWindow(loader_);
    dialog_->hide();
    session_.ForgetProjectFolder(); // the first save of the new project asks where it goes
    if (hooks_.ProjectReplaced)
        hooks_.ProjectReplaced();
    emit Created();
}

bool ProjectController::SaveClick()
{
    // A recorded folder that no longer exists counts as no folder, and the command falls through
    // to Save As.
    if (!doc_.ProjectFolder.isEmpty() && QFileInfo(doc_.ProjectFolder).isDir())
        return SaveInto(doc_.ProjectFolder);
    return SaveAsClick();
}

bool ProjectController::SaveAsClick()
{
    const QString proposed = doc_.ProjectFolder.isEmpty() ? ProposedProjectFolder(folders_, doc_.Prjcfg.Name())
                                                          : doc_.ProjectFolder;
    // ChooseSaveFolder is used when it is set; otherwise the plain ChooseFolder prompt must be
    // set.
    const QString folder = projectPrompts_.ChooseSaveFolder
                               ? projectPrompts_.ChooseSaveFolder(window_, kSaveAsTitle, proposed)
                               : projectPrompts_.ChooseFolder(window_, kProjectFolderTitle, proposed);
    if (folder.isEmpty())
        return false;
    const QString warning = SaveFolderWarning(folders_, folder);
    // A warning with no Confirm prompt set counts as a refusal.
    if (!warning.isEmpty() && !(projectPrompts_.Confirm && projectPrompts_.Confirm(window_, warning)))
        return false;
    // mkpath also creates any missing parent folders.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        ReportError(QStringLiteral("Save"), QStringLiteral("%1: the folder cannot be created.").arg(folder));
        return false;
    }
    return SaveInto(folder);
}

bool ProjectController::SaveInto(const QString& folder)
{
    try {
        std::unique_ptr<ProjectLock> lock;
        if (QFileInfo(folder).isDir()) // SaveProject names a missing folder itself
            lock = LockProjectFolder(folder);
        session_.Save(folder);
        // The previous lock is released only here, after the save succeeded. On a throw the new
        // lock is dropped and lock_ is unchanged.
        lock_ = std::move(lock);
    } catch (const tess::Error& e) {
        ReportError(QStringLiteral("Save"), e.message());
        return false;
    }
    // Reports the folder the document now records after the save.
    emit Saved(doc_.ProjectFolder);
    return true;
}

void ProjectController::LoadClick()
{
    if (!ConfirmDiscardChanges())
        return;
    const QString folder = projectPrompts_.ChooseFolder(window_, kProjectFolderTitle, folders_.ProjectsFolder);
    if (folder.isEmpty())
        return;
    LoadFrom(folder);
}

bool ProjectController::LoadFolder(const QString& folder)
{
    if (!ConfirmDiscardChanges())
        return false;
    return LoadFrom(folder);
}

bool ProjectController::LoadFrom(const QString& folder)
{
    // The folder is locked before loading. If locking or loading throws, lock_ keeps the lock it
    // had and Loaded is not emitted.
    ProjectLoadReport report;
    try {
        auto lock = LockProjectFolder(folder);
        // The mosaic picture is made by the photo mosaic when it first draws. The load empties the
        // history: its steps belong to the project that was open.
        report = session_.Load(folder, ProjectLoadParts{true, true, false});
        session_.ResetMosaicPicture(); // the previous project's
        lock_ = std::move(lock);
    } catch (const tess::Error& e) {
        ReportError(QStringLiteral("Load"), e.message());
        return false;
    }
    ShowLoadedProject(report);
    emit Loaded(doc_.ProjectFolder);
    return true;
}

QString ProjectController::WindowTitle() const
{
    // For example, a folder ".../Harbour" with unsaved changes gives "Harbour* - Tessarine". With
    // no folder and an empty project name, it gives "untitled - Tessarine".
    QString name = doc_.ProjectFolder.isEmpty() ? doc_.Prjcfg.Name() : QFileInfo(doc_.ProjectFolder).fileName();
    if (name.isEmpty())
        name = QStringLiteral("untitled");
    if (doc_.HasUnsavedChanges())
        name += QLatin1Char('*');
    return name + QStringLiteral(" - Tessarine");
}

void ProjectController::ShowLoadedProject(const ProjectLoadReport& report)
{
    // Layers are built first so that the hooks below draw into the new ones.
    if (hooks_.BuildLayers)
        hooks_.BuildLayers();
    if (hooks_.ShowReference)
        hooks_.ShowReference(doc_.SrcReadyBitmap,
                             doc_.ReadyHasPicture ? EdgeLayerBitmap(doc_.SrcReadyBitmap) : QImage());
    if (report.OriginalLoaded)
        loader_->ShowSourcePicture();
    if (hooks_.ShowCroppedThumb)
        hooks_.ShowCroppedThumb(doc_.ReadyHasPicture ? doc_.SrcReadyBitmap : QImage());
    loader_->SetProjectSize(doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx);
    // The layers were cleared: the network is drawn again whether or not the folder held one.
    if (hooks_.RedrawVectorLayer)
        hooks_.RedrawVectorLayer();
    if (report.VectorLoaded && hooks_.ShowRegions)
        hooks_.ShowRegions(report.RegionListing);
    if (report.CellPlanLoaded && hooks_.ShowMosaic) {
        // The cell plan is drawn flat onto a transparent canvas of the project's size, at the
        // scale the settings give.
        QImage mosaic(doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx, QImage::Format_ARGB32);
        mosaic.fill(Qt::transparent);
        DrawCellPlan(doc_.Plan, mosaic, CellDrawMode::Flat, nullptr, settings_.CellPlanScale);
        hooks_.ShowMosaic(mosaic);
    }
    if (hooks_.ProjectReplaced)
        hooks_.ProjectReplaced();
}

void ProjectController::ShowImageLoader()
{
    // The size is refreshed on every show, because the project may have changed since the loader
    // was last open.
    loader_->SetProjectSize(doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx);
    ShowWindow(loader_);
}

} // namespace tess
