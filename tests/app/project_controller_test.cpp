// The project commands as the main window calls them: "New" with its dialog, "Save" and "Load"
// with the folder chooser, the question before unsaved changes are dropped, and what reaches the
// canvas through the hooks, in order.
#include "app_test_support.h"

#include "app/image_loader_window.h"
#include "app/new_project_dialog.h"
#include "app/project_controller.h"
#include "app/save_folder.h"
#include "base/binary_io.h"
#include "crack/line_paths.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "editor/document_session.h"
#include "project/crop.h"
#include "project/project_folder.h"
#include "project/source_picture.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tess;
using namespace tess::testing;

namespace {

// Answers of the folder chooser and the unsaved-changes question, and what was asked.
// Records the hooks called, in order, with what they were given.
struct HookLog {
    // Names of the hooks in the order they fired; the tests compare the whole list, so a hook
    // firing out of turn fails them as surely as a missing one.
    QStringList Calls;
    QImage Ready, Edges, Mosaic, Original, Cropped;
    QStringList Listing;

    // The lambdas capture this, so the log must outlive the controller that holds them; in Fixture
    // the controller is declared after the log and so is destroyed before it.
    ProjectViewHooks Make()
    {
        ProjectViewHooks h;
        h.BuildLayers = [this] { Calls << QStringLiteral("BuildLayers"); };
        h.RedrawVectorLayer = [this] { Calls << QStringLiteral("RedrawVectorLayer"); };
        // The reference hook receives the ready picture and its edge layer together; the load test
        // checks Edges against EdgeLayerBitmap of the saved ready picture.
        h.ShowReference = [this](const QImage& r, const QImage& e) {
            Calls << QStringLiteral("ShowReference");
            Ready = r;
            Edges = e;
        };
        h.ShowOriginalThumb = [this](const QImage& p) {
            Calls << QStringLiteral("ShowOriginalThumb");
            Original = p;
        };
        h.ShowCroppedThumb = [this](const QImage& p) {
            Calls << QStringLiteral("ShowCroppedThumb");
            Cropped = p;
        };
        // The whole listing is kept; the load test reads only its last line, the total.
        h.ShowRegions = [this](const QStringList& l) {
            Calls << QStringLiteral("ShowRegions");
            Listing = l;
        };
        h.ShowMosaic = [this](const QImage& m) {
            Calls << QStringLiteral("ShowMosaic");
            Mosaic = m;
        };
        h.ProjectReplaced = [this] { Calls << QStringLiteral("ProjectReplaced"); };
        return h;
    }
};

// One controller with everything it needs, on a plain parent window.
struct Fixture {
    // A fresh temporary directory per fixture; the work folders and every project folder of the
    // tests lie under it.
    QTemporaryDir tmp;
    Settings settings;
    // Members are built in declaration order, so settings exists before the session that takes it,
    // and doc can bind to the session's document on the next line.
    DocumentSession session{settings};
    Document& doc = session.Unrecorded();
    ScriptedPrompts prompts;
    // Built from prompts after prompts exists; the controller gets these callbacks, so errors it
    // shows land in prompts.Errors.
    Prompts standard = prompts.Make();
    // Scripted folder chooser and unsaved-changes question: the queues Folders, Confirms and
    // Choices are answered in turn, and AskedFolders, ConfirmTexts and Questions record what was
    // asked; an empty folder queue acts as a cancelled chooser.
    ScriptedProjectPrompts folders;
    HookLog hooks;
    QWidget window;
    WorkFolders work;
    // Declared last, so it is created after everything it refers to and destroyed first.
    std::unique_ptr<ProjectController> controller;

    Fixture()
    {
        // Only paths: the folders are not created here, and the save tests expect the proposed
        // folder "<ProjectsFolder>/<name>".
        work.DocFolder = tmp.filePath(QStringLiteral("docs"));
        work.ProjectsFolder = tmp.filePath(QStringLiteral("docs/Projects"));
        // 2000 x 2000 at 50.8 pixels per inch is what the New dialog test expects to see offered
        // first.
        doc.NewProject(QStringLiteral("untitled"), 2000, 2000, 50.8f);
        controller = std::make_unique<ProjectController>(session, settings, work, standard, folders.Make(),
                                                         hooks.Make(), &window);
    }
    // Returns a folder under the temporary directory, creating it and any missing parents.
    QString Folder(const char* name)
    {
        const QString f = tmp.filePath(QLatin1String(name));
        QDir().mkpath(f);
        return f;
    }
    NewProjectDialog* Dialog() { return controller->NewDialog(); }
    // Looks a child up by object name; the result is null when no child has that name.
    template <typename T> T* In(QWidget* w, const char* name) { return w->findChild<T*>(QLatin1String(name)); }
};

// A picture, its crop, a divided frame and one cell.
void FillProject(Document& doc)
{
    // A 600 x 400 orange picture with a black 100 x 100 square whose corner is at (250, 150).
    QImage picture(600, 400, QImage::Format_ARGB32);
    picture.fill(QColor(200, 120, 40));
    QPainter(&picture).fillRect(QRect(250, 150, 100, 100), Qt::black);
    doc.SrcOrgBitmap = picture;
    // The ready bitmap is the chosen part of the original fitted to the project's pixel size, so
    // it follows whatever NewProject set before.
    doc.SrcReadyBitmap = CropToProject(picture, {100, 0, 500, 400}, doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx);
    doc.ReadyHasPicture = true;
    Tooline divider; // across the frame: two regions after the rebuild
    divider.LineType = TLineType::LTpolyline;
    // A horizontal line at y = 800 from x = 10 to 10 short of the right edge; for the 1200 x 1000
    // project of the load test this yields the two regions it counts.
    divider.AddCtrlPoint({10, 800}, kSmoothPointType);
    divider.AddCtrlPoint({float(doc.Prjcfg.WidthPx - 10), 800}, kSmoothPointType);
    AddPolylineAsPaths(doc.Network, divider);
    TCell cell = EmptyCell();
    cell.Pos = {300, 300};
    cell.OutlineCount = 3;
    cell.Outline[0] = {250, 250};
    cell.Outline[1] = {350, 250};
    cell.Outline[2] = {300, 350};
    // 0xFF0000FF is opaque blue as an ARGB value, the colour the load test reads back from the
    // mosaic.
    cell.FillColor = 0xFF0000FF;
    // Adding a cell is a change, so after FillProject the document has unsaved changes.
    AppendCell(doc.Plan, cell);
}

} // namespace

class ProjectControllerTest : public QObject {
    Q_OBJECT
private slots:
    void newShowsTheDialogAndCreatesTheProject()
    {
        Fixture f;
        // The dialog's "Display res" label shows this value, hence "50.8" below.
        f.doc.SetDrawingPPI(50.8f);
        f.controller->NewClick();
        NewProjectDialog* d = f.Dialog();
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("New Project"));
        QCOMPARE(f.In<QLabel>(d, "Label_screenppi")->text(), QStringLiteral("Display res:  50.8  Pixels per Inch"));
        QCOMPARE(f.In<QDoubleSpinBox>(d, "SpinBox_PPI")->value(), 50.8);
        QCOMPARE(f.In<QLineEdit>(d, "Edit_name")->text(), QStringLiteral("New Drawing"));
        auto* width = f.In<QSpinBox>(d, "SpinBox_PRJwidth");
        auto* height = f.In<QSpinBox>(d, "SpinBox_PRJheight");
        QCOMPARE(width->value(), 2000);
        QCOMPARE(width->minimum(), 1000);
        QCOMPARE(width->maximum(), 4000);
        QCOMPARE(height->maximum(), 4000);
        QCOMPARE(f.In<QPushButton>(d, "Button2")->text(), QStringLiteral("Create Project and Load Source Pic >>"));
        // The dialog is saved as a picture in TESS_SCREENSHOT_DIR, or in the temporary folder when
        // that variable is unset.
        d->grab().save(QDir(qEnvironmentVariable("TESS_SCREENSHOT_DIR", QDir::tempPath()))
                           .filePath(QStringLiteral("new_project_dialog.png")));

        // A resolution of 0 is refused; the dialog stays and nothing changes.
        f.In<QLineEdit>(d, "Edit_name")->setText(QStringLiteral("Mosaic"));
        width->setValue(1200);
        height->setValue(1000);
        f.In<QDoubleSpinBox>(d, "SpinBox_PPI")->setValue(0.0);
        f.In<QPushButton>(d, "Button2")->click();
        QCOMPARE(f.prompts.Errors,
                 QStringList{QStringLiteral("New Project|The resolution must be greater than 0 pixels per inch.")});
        QVERIFY(d->isVisible());
        QCOMPARE(f.doc.Prjcfg.WidthPx, 2000);
        // The refused click reached no hook, so nothing was rebuilt on the canvas.
        QVERIFY(f.hooks.Calls.isEmpty());

        f.In<QDoubleSpinBox>(d, "SpinBox_PPI")->setValue(96.0);
        // A cell added before the valid click, so the test can see that creating the project
        // empties the cell plan.
        AppendCell(f.doc.Plan, EmptyCell());
        f.In<QPushButton>(d, "Button2")->click();
        // Still the single error of the refused click: the valid one added none.
        QCOMPARE(f.prompts.Errors.size(), 1);
        QVERIFY(!d->isVisible());
        QCOMPARE(f.doc.Prjcfg.Name(), QStringLiteral("Mosaic"));
        QCOMPARE(f.doc.Prjcfg.WidthPx, 1200);
        QCOMPARE(f.doc.Prjcfg.HeightPx, 1000);
        QCOMPARE(f.doc.DrawingPPI(), 96.0f);
        QCOMPARE(f.doc.Plan.CellCount(), 0);
        // The ready bitmap is sized to the new project even though no picture has been loaded yet.
        QCOMPARE(f.doc.SrcReadyBitmap.size(), QSize(1200, 1000));
        // New fires no ShowReference, ShowRegions or ShowMosaic, unlike Load.
        QCOMPARE(f.hooks.Calls, (QStringList{"BuildLayers", "RedrawVectorLayer", "ShowCroppedThumb", "ProjectReplaced"}));
        // After creating, the image loader opens so a source picture can be chosen for the new
        // size.
        ImageLoaderWindow* loader = f.controller->ImageLoader();
        QVERIFY(loader->isVisible());
        QCOMPARE(f.In<QLabel>(loader, "lb_prjsize")->text(), QStringLiteral("Project Size: 1200 x 1000 Pixels"));

        // The next "New" offers the resolution of this project.
        f.controller->NewClick();
        // The same dialog object is shown again, now offering the 96 pixels per inch of the
        // project just created.
        QCOMPARE(f.In<QLabel>(d, "Label_screenppi")->text(), QStringLiteral("Display res:  96.0  Pixels per Inch"));
    }

    void saveThenLoadRebuildsTheCanvas()
    {
        Fixture f;
        f.doc.NewProject(QStringLiteral("Garden"), 1200, 1000, 72.0f);
        FillProject(f.doc);
        const QString folder = f.Folder("garden");
        // The answer the folder chooser gives for this save.
        f.folders.Folders << folder;
        QVERIFY(f.controller->SaveClick());
        // A project without a folder: the first save proposes one under Projects.
        QCOMPARE(f.folders.AskedFolders, QStringList{kSaveAsTitle + QLatin1Char('|') + f.work.ProjectsFolder +
                                                     QStringLiteral("/Garden")});
        QVERIFY(!f.doc.HasUnsavedChanges());
        // A copy of the saved document, compared field by field after the reload.
        const Document saved = f.doc;

        // A folder that cannot be created is reported.
        QFile blocker(f.tmp.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.folders.Folders << f.tmp.filePath(QStringLiteral("blocker/sub"));
        QVERIFY(!f.controller->SaveAsClick());
        QCOMPARE(f.prompts.Errors.size(), 1);
        QVERIFY(f.prompts.Errors[0].startsWith(QStringLiteral("Save|")));
        QVERIFY(f.prompts.Errors[0].contains(QStringLiteral("cannot be created")));
        // The failed Save As leaves the project bound to the folder it was saved in first.
        QCOMPARE(f.doc.ProjectFolder, folder);

        // Another project is open (saved, so no question); then the load.
        f.doc.NewProject(QStringLiteral("other"), 2000, 2000, 50.8f);
        // The original is cleared and the state marked saved: the load must then ask no question,
        // and the original seen afterwards can only come from disk.
        f.doc.SrcOrgBitmap = QImage();
        f.doc.MarkSaved();
        f.hooks.Calls.clear();
        f.folders.AskedFolders.clear();
        f.folders.Folders << folder;
        f.controller->LoadClick();
        QCOMPARE(f.folders.Questions, 0);
        QCOMPARE(f.folders.AskedFolders, QStringList{kProjectFolderTitle + QLatin1Char('|') + f.work.ProjectsFolder});
        // Still only the error of the blocked folder: loading added none.
        QCOMPARE(f.prompts.Errors.size(), 1);
        QCOMPARE(f.hooks.Calls, (QStringList{"BuildLayers", "ShowReference", "ShowOriginalThumb", "ShowCroppedThumb",
                                             "RedrawVectorLayer", "ShowRegions", "ShowMosaic", "ProjectReplaced"}));
        // Compared as serialized bytes, so every field of the configuration must have survived the
        // round trip.
        QCOMPARE(PrjcfgToBytes(f.doc.Prjcfg), PrjcfgToBytes(saved.Prjcfg));
        QCOMPARE(f.doc.DrawingPPI(), 72.0f);
        QCOMPARE(f.hooks.Ready, saved.SrcReadyBitmap);
        QCOMPARE(f.hooks.Edges, EdgeLayerBitmap(saved.SrcReadyBitmap));
        QCOMPARE(f.hooks.Original, saved.SrcOrgBitmap);
        QCOMPARE(VectorFileBytes(f.doc.Network), VectorFileBytes(saved.Network));
        QCOMPARE(f.doc.Network.RegionCount(), 2);
        QCOMPARE(f.hooks.Listing.last(), QStringLiteral("Total2"));
        // The mosaic layer shows the cell plan flat: the blue triangle at cell-plan scale 2.
        QCOMPARE(f.hooks.Mosaic.size(), QSize(1200, 1000));
        // Cell-plan scale 2 doubles the triangle (250,250) (350,250) (300,350) to (500,500)
        // (700,500) (600,700); the pixel (600,560) lies inside it.
        QCOMPARE(f.hooks.Mosaic.pixel(600, 560), 0xFF0000FFu);
        // (100,100) is far from the only cell, so the flat layer stays transparent there.
        QCOMPARE(qAlpha(f.hooks.Mosaic.pixel(100, 100)), 0);
        // The image loader holds the loaded original, ready to be cropped again.
        ImageLoaderWindow* loader = f.controller->ImageLoader();
        // The crop view keeps the shape of the 600 x 400 original: 370 / 246 is about 600 / 400.
        QCOMPARE(loader->Crop().CropViewBitmap.size(), QSize(370, 246));
        QCOMPARE(f.In<QLabel>(loader, "lb_prjsize")->text(), QStringLiteral("Project Size: 1200 x 1000 Pixels"));
        QVERIFY(!f.doc.HasUnsavedChanges());
    }

    void saveAsksOnceThenWritesIntoTheProjectFolder()
    {
        Fixture f;
        // Records each Saved signal; its first argument is the folder written.
        QSignalSpy saved(f.controller.get(), &ProjectController::Saved);
        f.doc.NewProject(QStringLiteral("Sea: Blue"), 1200, 1000, 72.0f);
        FillProject(f.doc);
        // While changes are unsaved the title carries a star after the project name.
        QCOMPARE(f.controller->WindowTitle(), QStringLiteral("Sea: Blue* - Tessarine"));

        // The typed folder does not exist, nor its parent: both are made.
        const QString typed = f.tmp.filePath(QStringLiteral("new/Sea"));
        f.folders.Folders << typed;
        QVERIFY(f.controller->SaveClick());
        // The proposed folder name replaces ':' by '_': "Sea: Blue" becomes "Sea_ Blue".
        QCOMPARE(f.folders.AskedFolders,
                 QStringList{kSaveAsTitle + QLatin1Char('|') + f.work.ProjectsFolder + QStringLiteral("/Sea_ Blue")});
        // A folder that did not exist needs no confirmation.
        QVERIFY(f.folders.ConfirmTexts.isEmpty());
        QVERIFY(QFileInfo::exists(QDir(typed).filePath(kPrjcfgFileName)));
        QCOMPARE(f.doc.ProjectFolder, typed);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved[0][0].toString(), typed);
        // Saved: the star is gone and the title now reads "Sea", the last part of the chosen
        // folder, not the project name "Sea: Blue".
        QCOMPARE(f.controller->WindowTitle(), QStringLiteral("Sea - Tessarine"));

        // A change, then Save: written into the same folder without a question.
        AppendCell(f.doc.Plan, EmptyCell());
        QCOMPARE(f.controller->WindowTitle(), QStringLiteral("Sea* - Tessarine"));
        f.folders.AskedFolders.clear();
        QVERIFY(f.controller->SaveClick());
        QVERIFY(f.folders.AskedFolders.isEmpty());
        QCOMPARE(saved.count(), 2);
        Document check;
        LoadProject(check, typed);
        // Two cells on disk: the triangle from FillProject and the one added above.
        QCOMPARE(check.Plan.CellCount(), 2);
        QCOMPARE(f.controller->WindowTitle(), QStringLiteral("Sea - Tessarine"));

        // "Save As..." asks again, proposing the project's folder.
        QVERIFY(!f.controller->SaveAsClick()); // cancelled
        QCOMPARE(f.folders.AskedFolders, QStringList{kSaveAsTitle + QLatin1Char('|') + typed});

        // A new project has no folder: its first save asks.
        f.controller->NewClick();
        // Creates the project with the dialog's defaults; no question comes first because the last
        // save left nothing unsaved.
        f.controller->CreateProjectClick();
        QVERIFY(f.doc.ProjectFolder.isEmpty());
        f.folders.AskedFolders.clear();
        QVERIFY(!f.controller->SaveClick());
        // The chooser was asked exactly once and, with an empty queue, cancelled the save.
        QCOMPARE(f.folders.AskedFolders.size(), 1);
    }

    void saveAsksBeforeWritingAmongOtherFiles()
    {
        Fixture f;
        QVERIFY(QDir().mkpath(f.work.DocFolder));
        // The files in the work folder before the refused save, to prove that nothing was written
        // there.
        const QStringList before = QDir(f.work.DocFolder).entryList(QDir::Files);

        // The work folder itself: asked, No writes nothing.
        f.folders.Folders << f.work.DocFolder;
        // The empty Confirms queue answers No to the question about the work folder.
        QVERIFY(!f.controller->SaveClick());
        QCOMPARE(f.folders.ConfirmTexts.size(), 1);
        QVERIFY(f.folders.ConfirmTexts[0].contains(QStringLiteral("work folders")));
        QCOMPARE(QDir(f.work.DocFolder).entryList(QDir::Files), before);
        QVERIFY(f.doc.ProjectFolder.isEmpty());

        // A folder with other files: asked, naming them; Yes saves.
        const QString mixed = f.Folder("mixed");
        QFile other(QDir(mixed).filePath(QStringLiteral("holiday.jpg")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        f.folders.Folders << mixed;
        f.folders.Confirms << true;
        QVERIFY(f.controller->SaveClick());
        // A second question, and it names the foreign file so the user knows what shares the
        // folder.
        QCOMPARE(f.folders.ConfirmTexts.size(), 2);
        QVERIFY(f.folders.ConfirmTexts[1].contains(QStringLiteral("holiday.jpg")));
        QVERIFY(QFileInfo::exists(QDir(mixed).filePath(kPrjcfgFileName)));

        // A folder holding only a project: replaced without a question.
        const QString project = f.Folder("project");
        // Written directly, so the folder holds only project files and the next save into it needs
        // no confirmation.
        SaveProject(f.doc, project);
        f.folders.Folders << project;
        QVERIFY(f.controller->SaveAsClick());
        // Still two: replacing a project folder raised no new question.
        QCOMPARE(f.folders.ConfirmTexts.size(), 2);
        QCOMPARE(f.doc.ProjectFolder, project);
    }

    void aFailedLoadChangesNothing()
    {
        Fixture f;
        const QString folder = f.Folder("bad");
        QByteArray record = PrjcfgToBytes(f.doc.Prjcfg);
        const qint32 huge = 100000;
        // Four bytes of the serialized record at offset 252 are overwritten in host byte order
        // with 100000, a value the load refuses, naming the prjcfg file.
        std::memcpy(record.data() + 252, &huge, 4);
        WriteFileAtomic(QDir(folder).filePath(kPrjcfgFileName), record);
        // The current configuration as bytes, to show that the failed load left it untouched.
        const QByteArray before = PrjcfgToBytes(f.doc.Prjcfg);
        f.folders.Folders << folder;
        f.controller->LoadClick();
        QCOMPARE(f.prompts.Errors.size(), 1);
        QVERIFY(f.prompts.Errors[0].startsWith(QStringLiteral("Load|")));
        QVERIFY(f.prompts.Errors[0].contains(kPrjcfgFileName));
        // No hook ran, so nothing on the canvas was replaced.
        QVERIFY(f.hooks.Calls.isEmpty());
        QCOMPARE(PrjcfgToBytes(f.doc.Prjcfg), before);
        QVERIFY(f.doc.ProjectFolder.isEmpty());
    }

    void unsavedChangesAreAskedAbout()
    {
        Fixture f;
        FillProject(f.doc);
        QVERIFY(f.doc.HasUnsavedChanges());

        // Cancel: nothing happens.
        f.folders.Choices << UnsavedChoice::Cancel;
        f.controller->NewClick();
        QCOMPARE(f.folders.Questions, 1);
        QVERIFY(!f.Dialog()->isVisible());
        f.folders.Choices << UnsavedChoice::Cancel;
        f.controller->LoadClick();
        // Load asks the same question first, and on Cancel never opens the folder chooser.
        QVERIFY(f.folders.AskedFolders.isEmpty());

        // Save, but the folder chooser is cancelled: still nothing.
        f.folders.Choices << UnsavedChoice::Save;
        f.controller->NewClick();
        // Choosing Save opened the chooser once; with no folder queued it was cancelled, so New
        // stops there too.
        QCOMPARE(f.folders.AskedFolders.size(), 1);
        QVERIFY(!f.Dialog()->isVisible());
        QVERIFY(!f.controller->ConfirmDiscardChanges()); // the empty queue answers Cancel

        // Save into a folder: saved, then the dialog opens.
        const QString folder = f.Folder("kept");
        f.folders.Choices << UnsavedChoice::Save;
        f.folders.Folders << folder;
        f.controller->NewClick();
        QVERIFY(f.Dialog()->isVisible());
        // The saved folder holds the ready picture, so the save really ran before the dialog
        // opened.
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(kSourceReadyFileName)));
        QVERIFY(!f.doc.HasUnsavedChanges());
        // Hidden again so later checks do not see the dialog still open from this step.
        f.Dialog()->hide();

        // Nothing unsaved: no question.
        const int asked = f.folders.Questions;
        QVERIFY(f.controller->ConfirmDiscardChanges());
        QCOMPARE(f.folders.Questions, asked);

        // Discard goes on without saving.
        AppendCell(f.doc.Plan, EmptyCell());
        f.folders.Choices << UnsavedChoice::Discard;
        QVERIFY(f.controller->ConfirmDiscardChanges());
        // Discard answers the question and lets the action proceed, but leaves the unsaved changes
        // in the document.
        QVERIFY(f.doc.HasUnsavedChanges());
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ProjectControllerTest)
#include "project_controller_test.moc"
