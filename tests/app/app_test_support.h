#pragma once
// Helpers shared by the GUI tests: scripted answers for the file dialogs and confirmations, and
// pointer input on the canvas given in picture pixels.

#include "app/about_window.h"
#include "app/editor_canvas.h"
#include "app/layer_view.h"
#include "app/main_window.h"
#include "app/prompts.h"

#include <QAbstractButton>
#include <QList>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStringList>
#include <QtTest>

namespace tess::testing {

// Answers the dialogs from queues and records what was asked. An empty queue answers "cancel" and
// "No".
struct ScriptedPrompts {
    QStringList SaveNames;
    QStringList OpenNames;
    QList<bool> Answers;

    QList<FileDialogSpec> AskedFiles;
    QStringList Questions;
    QStringList Messages;
    QStringList Errors; // "title|text"

    Prompts Make()
    {
        Prompts p;
        p.SaveFileName = [this](QWidget*, const FileDialogSpec& spec) {
            AskedFiles << spec;
            return SaveNames.isEmpty() ? QString() : SaveNames.takeFirst();
        };
        p.OpenFileName = [this](QWidget*, const FileDialogSpec& spec) {
            AskedFiles << spec;
            return OpenNames.isEmpty() ? QString() : OpenNames.takeFirst();
        };
        p.AskYesNo = [this](QWidget*, const QString& text, std::function<void(bool)> answer) {
            Questions << text;
            answer(Answers.isEmpty() ? false : Answers.takeFirst());
        };
        p.ShowMessage = [this](QWidget*, const QString& text) { Messages << text; };
        p.ShowError = [this](QWidget*, const QString& title, const QString& text) {
            Errors << title + QLatin1Char('|') + text;
        };
        return p;
    }
};

// Answers the project commands' folder chooser and unsaved-changes question from queues. An empty
// queue answers "cancel".
struct ScriptedProjectPrompts {
    QStringList Folders; // answers of the folder chooser and of the "Save As..." folder dialog
    QList<UnsavedChoice> Choices;
    QList<bool> Confirms; // Yes/No questions; an empty queue answers No
    QStringList AskedFolders; // "title|start folder" (or "title|proposed folder")
    QStringList ConfirmTexts;
    int Questions = 0;

    ProjectPrompts Make()
    {
        ProjectPrompts p;
        p.ChooseFolder = [this](QWidget*, const QString& title, const QString& start) {
            AskedFolders << title + QLatin1Char('|') + start;
            return Folders.isEmpty() ? QString() : Folders.takeFirst();
        };
        p.AskUnsaved = [this](QWidget*, const QString& text) {
            ++Questions;
            Q_UNUSED(text);
            return Choices.isEmpty() ? UnsavedChoice::Cancel : Choices.takeFirst();
        };
        p.ChooseSaveFolder = [this](QWidget*, const QString& title, const QString& proposed) {
            AskedFolders << title + QLatin1Char('|') + proposed;
            return Folders.isEmpty() ? QString() : Folders.takeFirst();
        };
        p.Confirm = [this](QWidget*, const QString& text) {
            ConfirmTexts << text;
            return Confirms.isEmpty() ? false : Confirms.takeFirst();
        };
        return p;
    }
};

// Display Scale back at 1, so that one picture pixel is one pixel of the canvas (the window fits
// the picture into the view after New and Load).
inline void ZoomToOne(MainWindow& window)
{
    if (auto* slider = window.findChild<QSlider*>(QStringLiteral("track_mainscale")))
        slider->setValue(100);
}

// Shows the window (its first show creates the default project), puts the about window away and
// makes the main window active so that its shortcuts reach it. The zoom is set to 1.
inline bool StartWindow(MainWindow& window)
{
    QSettings().remove(QStringLiteral("Windows")); // no size or position left by an earlier test
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QCoreApplication::processEvents(); // the fit queued by the first show
    ZoomToOne(window);
    window.aboutWindow()->hide();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

inline PaintSurface* Surface(MainWindow& window) { return window.canvas()->Surface(); }

inline QPoint SurfacePoint(MainWindow& window, TPointF p)
{
    return Surface(window)->SurfaceFromPicture(p).toPoint();
}

inline void Click(MainWindow& window, TPointF p, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(Surface(window), button, modifiers, SurfacePoint(window, p));
}

inline void Move(MainWindow& window, TPointF p) { QTest::mouseMove(Surface(window), SurfacePoint(window, p)); }

// Clicks the points with the left button, then hands the line over with a right click.
inline void DrawLine(MainWindow& window, std::initializer_list<TPointF> points)
{
    for (TPointF p : points)
        Click(window, p);
    Click(window, *(points.end() - 1), Qt::RightButton);
}

inline void ClickButton(MainWindow& window, const char* name)
{
    auto* b = window.findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

// The canvas as shown: the four layers and the paint surface composed, in picture pixels when
// the zoom is 1 and the device-pixel scale is the one of the grab.
inline QImage GrabCanvas(MainWindow& window)
{
    auto* stack = window.canvas()->findChild<QWidget*>(QStringLiteral("Layout_canvas"));
    return stack->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline bool IsDark(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 140 && qAlpha(c) > 200; }
// Some pixel of the 3 x 3 block around p is dark: an antialiased 2-pixel line covers p's pixel
// only partly where it runs diagonally.
inline bool DarkNear(const QImage& img, TPointF p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (IsDark(img.pixel(int(p.x) + dx, int(p.y) + dy)))
                return true;
    return false;
}
inline bool IsGreenish(QRgb c) { return qGreen(c) > 150 && qRed(c) < 100 && qBlue(c) < 100; }

} // namespace tess::testing
