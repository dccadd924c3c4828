// Every window of the program fits a 1280 x 800 screen and can be resized, its picture growing
// with it; windows are kept within the screen and come back with the size they were left at.
#include "app_test_support.h"

#include "app/image_loader_window.h"
#include "app/magnifier_window.h"
#include "app/main_menu.h"
#include "app/new_project_dialog.h"
#include "app/option_window.h"
#include "app/photo_mosaic_window.h"
#include "app/plt_loader_dialog.h"
#include "app/region_preview_window.h"
#include "app/tile_filler_window.h"
#include "app/tile_mosaic_maker.h"
#include "app/window_placement.h"

#include <QDir>
#include <QScreen>

using namespace tess;
using namespace tess::testing;

namespace {

// A 1280 x 800 screen less a panel, and the frame a window manager adds.
const QRect kSmallScreen(0, 0, 1280, 770);
constexpr int kFrameTitle = 30;
constexpr int kFrameBorder = 4;

struct Named {
    QWidget* window;
    const char* name;
    const char* picture; // the object name of its picture area; nullptr when it has none
};

} // namespace

class WindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowFitsASmallScreenAndResizes()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        const Named windows[] = {
            {&w, "main window", "ScrollBox_canvas"},
            {w.projects()->NewDialog(), "New Project", nullptr},
            {w.projects()->ImageLoader(), "Image Loader", "Img_maincrop"},
            {w.regionPreviewWindow(), "Region Preview", "Image_regionpv"},
            {w.magnifierWindow(), "Magnifier", "Image_mag"},
            {w.optionWindow(), "Option", nullptr},
            {w.tileMosaicMaker(), "Tile Mosaic Maker", nullptr},
            {w.tileFiller(), "Tile Filler", "ScrollBox_view"},
            {w.photoMosaicMaker(), "Photo Mosaic Maker", nullptr},
            {BuildMainMenu(w)->PltLoader(), "PLT Loader", nullptr},
        };
        const QSize room(kSmallScreen.width() - 2 * kFrameBorder, kSmallScreen.height() - kFrameTitle - kFrameBorder);
        for (const Named& n : windows) {
            n.window->show();
            QVERIFY2(QTest::qWaitForWindowExposed(n.window), n.name);
            const QSize least = n.window->minimumSizeHint().expandedTo(n.window->minimumSize());
            qInfo("%s: shown %dx%d, least %dx%d", n.name, n.window->width(), n.window->height(), least.width(),
                  least.height());
            QVERIFY2(least.width() <= room.width() && least.height() <= room.height(), n.name);
            // Resizable: a fixed window has equal minimum and maximum.
            QVERIFY2(n.window->minimumSize() != n.window->maximumSize(), n.name);
            // On the big test screen it opened whole.
            QVERIFY2(n.window->screen()->availableGeometry().contains(n.window->geometry()), n.name);

            // Squeezed into the small screen's room, then grown: the picture area grows too.
            QWidget* picture =
                n.picture ? n.window->findChild<QWidget*>(QLatin1String(n.picture)) : static_cast<QWidget*>(nullptr);
            QVERIFY2(!n.picture || picture, n.name);
            const QSize small = least.expandedTo(QSize(500, 400)).boundedTo(room);
            n.window->resize(small);
            QCoreApplication::processEvents();
            QCOMPARE(n.window->size(), small);
            if (picture) {
                const QSize before = picture->size();
                n.window->resize(small + QSize(300, 200));
                QCoreApplication::processEvents();
                QVERIFY2(picture->width() > before.width() && picture->height() > before.height(), n.name);
            }
            if (n.window != &w)
                n.window->hide();
        }
    }

    void windowsAreKeptOnTheScreen()
    {
        const QRect screen = kSmallScreen;
        const QSize none(0, 0);
        const struct {
            QRect client;
            QRect expected;
        } cases[] = {
            // Already inside: unchanged.
            {QRect(100, 100, 600, 400), QRect(100, 100, 600, 400)},
            // Past the bottom: moved up so the frame ends at the bottom.
            {QRect(100, 600, 600, 400), QRect(100, 770 - 4 - 400, 600, 400)},
            // Taller than the screen: shrunk to the room under the title bar, at the top, and moved
            // left so that its right border stays on the screen.
            {QRect(100, 100, 1180, 960), QRect(1280 - 4 - 1180, 30, 1180, 770 - 30 - 4)},
            // Off to the left and above: moved in.
            {QRect(-300, -50, 600, 400), QRect(4, 30, 600, 400)},
        };
        for (const auto& c : cases) {
            const QRect frame = c.client.adjusted(-4, -30, 4, 4);
            QCOMPARE(FitClientGeometry(c.client, frame, screen, none), c.expected);
        }
        // Never below the window's least size.
        QCOMPARE(FitClientGeometry(QRect(0, 30, 900, 900), QRect(-4, 0, 908, 934), screen, QSize(900, 800)).size(),
                 QSize(900, 800));
    }

    // On a real desktop (TESS_DESKTOP_SHOTS names a folder; run under a window manager): every
    // window opens whole within the screen at its first size, and the screen is grabbed with it.
    void everyWindowOpensWholeOnTheDesktop()
    {
        const QString shots = qEnvironmentVariable("TESS_DESKTOP_SHOTS");
        if (shots.isEmpty())
            QSKIP("TESS_DESKTOP_SHOTS is not set");
        QSettings().remove(QStringLiteral("Windows"));
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(500);
        w.aboutWindow()->hide();
        // A photograph in the Image Loader (TESS_DESKTOP_PICTURE), to see how large it is shown.
        const QString photo = qEnvironmentVariable("TESS_DESKTOP_PICTURE");
        if (!photo.isEmpty()) {
            w.session().SetOriginalPicture(QImage(photo).convertToFormat(QImage::Format_ARGB32));
            w.projects()->ImageLoader()->ShowSourcePicture();
        }
        const Named windows[] = {
            {&w, "main", nullptr},
            {w.projects()->NewDialog(), "new_project", nullptr},
            {w.projects()->ImageLoader(), "image_loader", nullptr},
            {w.regionPreviewWindow(), "region_preview", nullptr},
            {w.magnifierWindow(), "magnifier", nullptr},
            {w.optionWindow(), "options", nullptr},
            {w.tileMosaicMaker(), "tile_mosaic_maker", nullptr},
            {w.tileFiller(), "tile_filler", nullptr},
            {w.photoMosaicMaker(), "photo_mosaic_maker", nullptr},
            {BuildMainMenu(w)->PltLoader(), "plt_loader", nullptr},
        };
        for (const Named& n : windows) {
            n.window->show();
            n.window->raise();
            QVERIFY2(QTest::qWaitForWindowExposed(n.window), n.name);
            QTest::qWait(700); // the window manager frames and places it
            const QRect area = n.window->screen()->availableGeometry();
            const QRect frame = n.window->frameGeometry();
            qInfo("%s: frame %d,%d %dx%d in %dx%d", n.name, frame.x(), frame.y(), frame.width(), frame.height(),
                  area.width(), area.height());
            n.window->screen()->grabWindow(0).save(QDir(shots).filePath(QStringLiteral("%1.png").arg(QLatin1String(n.name))));
            QVERIFY2(area.contains(n.window->geometry()), n.name);
            if (frame.width() > n.window->width()) // known once the window manager has framed it
                QVERIFY2(area.contains(frame), n.name);
            if (n.window != &w)
                n.window->hide();
        }
    }

    void sizesArePutBackAtTheNextStart()
    {
        QSettings().remove(QStringLiteral("Windows"));
        ScriptedPrompts prompts;
        {
            MainWindow w(prompts.Make());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.tileMosaicMaker()->show();
            w.tileMosaicMaker()->resize(760, 580);
            w.tileMosaicMaker()->hide();
            w.resize(1100, 700);
            w.close();
        }
        MainWindow again(prompts.Make());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.size(), QSize(1100, 700));
        again.tileMosaicMaker()->show();
        QCOMPARE(again.tileMosaicMaker()->size(), QSize(760, 580));
        again.tileMosaicMaker()->hide();
    }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
