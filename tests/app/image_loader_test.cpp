// The image loader driven as a user drives it: "Load Pic" with a generated picture, a corner drag
// on the picture view, "Use Crop", and what reaches the canvas (ready picture, edge layer,
// thumbnails). A screenshot of the window is written for a look.
#include "app_test_support.h"

#include "app/image_loader_window.h"
#include "app/image_view.h"
#include "editor/document_session.h"
#include "project/source_picture.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

using namespace tess;
using namespace tess::testing;

namespace {

// 800 x 600, white, with a black rectangle from (200, 150) to (600, 450).
QImage TestPicture()
{
    QImage img(800, 600, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(200, 150, 400, 300), Qt::black);
    return img;
}

void Send(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press, move in a few steps, release: positions in view units.
void Drag(QWidget* view, QPointF from, QPointF to)
{
    Send(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        Send(view, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// What the loader handed to the canvas.
struct Canvas {
    QImage Ready;
    QImage Edges;
    QImage Original;
    QImage Cropped;
    int ReferenceCalls = 0;

    ProjectViewHooks Hooks()
    {
        ProjectViewHooks h;
        h.ShowReference = [this](const QImage& ready, const QImage& edges) {
            Ready = ready;
            Edges = edges;
            ++ReferenceCalls;
        };
        h.ShowOriginalThumb = [this](const QImage& p) { Original = p; };
        h.ShowCroppedThumb = [this](const QImage& p) { Cropped = p; };
        return h;
    }
};

void Press(QWidget& w, const char* name)
{
    auto* b = w.findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    b->click();
}

QString Label(QWidget& w, const char* name) { return w.findChild<QLabel*>(QLatin1String(name))->text(); }

} // namespace

class ImageLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(tmp_.isValid()); }

    void loadDragAndUseCrop()
    {
        const QString file = tmp_.filePath(QStringLiteral("picture.png"));
        QVERIFY(TestPicture().save(file));
        Settings settings;
        DocumentSession session(settings);
        Document& doc = session.Unrecorded();
        doc.NewProject(QStringLiteral("t"), 2000, 1000, 50.8f);
        ScriptedPrompts prompts;
        prompts.OpenNames << file;
        const Prompts p = prompts.Make();
        Canvas canvas;
        ImageLoaderWindow loader(session, settings, p, canvas.Hooks());
        loader.SetProjectSize(2000, 1000);
        loader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&loader));
        settings.SceneScale = float(loader.devicePixelRatioF());
        QCOMPARE(settings.SceneScale, 1.0f);
        QCOMPARE(loader.windowTitle(), QStringLiteral("Image Loader"));
        QCOMPARE(Label(loader, "lb_prjsize"), QStringLiteral("Project Size: 2000 x 1000 Pixels"));

        const qint64 readyKey = doc.SrcReadyBitmap.cacheKey();
        Press(loader, "Button_LoadPic");
        QVERIFY(prompts.Errors.isEmpty());
        QCOMPARE(prompts.AskedFiles.size(), 1);
        QCOMPARE(prompts.AskedFiles[0].Filter, QStringLiteral("*.*|*.*|jpg|*.jpg *.jpeg|png|*.png|bmp|*.bmp"));
        QCOMPARE(doc.SrcOrgBitmap.size(), QSize(800, 600));
        QCOMPARE(canvas.Original.size(), QSize(800, 600));
        QCOMPARE(Label(loader, "lb_miSize"), QStringLiteral("Picture Size 800x600 Pixels"));
        CropEditor& crop = loader.Crop();
        QCOMPARE(crop.CropViewBitmap.size(), QSize(370, 277)); // r = 0.4625
        // The start rectangle: 2 : 1, limited by the width, centred.
        QVERIFY(std::abs(crop.CropRect.Width() - 369.63f) < 1e-2f);
        QVERIFY(std::abs(crop.CropRect.Height() - 184.815f) < 1e-2f);
        QVERIFY(std::abs(crop.CropRect.Top - (277 - 184.815f) / 2) < 1e-2f);
        // Loading a picture leaves the ready picture until "Use Crop".
        QCOMPARE(doc.SrcReadyBitmap.cacheKey(), readyKey);
        QCOMPARE(canvas.ReferenceCalls, 0);

        // Drag the bottom-right corner to (200, 200): 200 wide locks to 99 high about the top left.
        const TRectF before = crop.CropRect;
        Drag(loader.View(), QPointF(crop.CropCorner[2].x - 0.5, crop.CropCorner[2].y - 0.5), QPointF(200, 200));
        QVERIFY(!crop.CornerDrag);
        QCOMPARE(crop.CropRect.Left, before.Left);
        QCOMPARE(crop.CropRect.Top, before.Top);
        QCOMPARE(crop.CropRect.Right, 200.0f);
        QCOMPARE(crop.CropRect.Height(), 99.0f);
        QCOMPARE(loader.PreviewView()->Bitmap.size(), QSize(200, 99));

        // Move the rectangle right and down by 50 units.
        Drag(loader.View(), QPointF(100, 100), QPointF(150, 150));
        QCOMPARE(crop.CropRect.Right, 250.0f);
        QVERIFY(std::abs(crop.CropRect.Top - (before.Top + 50)) < 1e-3f);

        Press(loader, "Button_UseCrop");
        QCOMPARE(canvas.ReferenceCalls, 1);
        QCOMPARE(doc.SrcReadyBitmap.size(), QSize(2000, 1000));
        QVERIFY(doc.ReadyHasPicture);
        QCOMPARE(canvas.Ready.size(), QSize(2000, 1000));
        QCOMPARE(canvas.Edges.size(), QSize(2000, 1000));
        QCOMPARE(canvas.Cropped.size(), QSize(200, 99));

        // The crop covers picture rows 208..422, all inside the black rectangle's rows, and its
        // left side at picture x = 200 lands at edgeX in the ready picture.
        const TRectF src = crop.SourceRect(800, settings.SceneScale);
        QVERIFY(src.Top > 150 && src.Bottom < 450 && src.Left < 200 && src.Right < 600);
        const int edgeX = int((200 - src.Left) / src.Width() * 2000);
        QVERIFY(edgeX > 100 && edgeX < 1900);
        const QImage& ready = doc.SrcReadyBitmap;
        for (int y : {0, 500, 999}) {
            QCOMPARE(ready.pixel(edgeX - 20, y), 0xFFFFFFFFu);
            QCOMPARE(ready.pixel(edgeX + 20, y), 0xFF000000u);
        }
        const QImage& edges = canvas.Edges;
        for (int y : {1, 500, 998}) {
            bool edgeFound = false;
            for (int x = edgeX - 4; x <= edgeX + 4; ++x)
                edgeFound = edgeFound || edges.pixel(x, y) == 0xFF000000u;
            QVERIFY(edgeFound);
            QCOMPARE(edges.pixel(edgeX - 40, y), 0x00000000u); // uniform white
            QCOMPARE(edges.pixel(edgeX + 40, y), 0x00000000u); // uniform black
        }
        QCOMPARE(edges.pixel(0, 500), kEdgeLayerClear);      // the border is not written
        QCOMPARE(edges.pixel(1999, 999), kEdgeLayerClear);

        // The window as the user sees it, for a look.
        const QString shot = qEnvironmentVariable("TESS_SCREENSHOT_DIR", QDir::tempPath());
        loader.grab().save(QDir(shot).filePath(QStringLiteral("image_loader.png")));

        // A new project of another shape crops the same picture again in its own shape: "Use Crop"
        // straight away gives an undistorted picture.
        doc.NewProject(QStringLiteral("square"), 1000, 1000, 50.8f);
        loader.SetProjectSize(1000, 1000);
        QVERIFY(std::abs(crop.CropRect.Width() - crop.CropRect.Height()) < 1e-3f);
        Press(loader, "Button_UseCrop");
        QCOMPARE(doc.SrcReadyBitmap.size(), QSize(1000, 1000));
    }

    void anUndecodableFileKeepsThePreviousPicture()
    {
        const QString good = tmp_.filePath(QStringLiteral("good.png"));
        QVERIFY(TestPicture().save(good));
        const QString bad = tmp_.filePath(QStringLiteral("bad.jpg"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture in here");
        f.close();

        Settings settings;
        DocumentSession session(settings);
        Document& doc = session.Unrecorded();
        doc.NewProject(QStringLiteral("t"), 1000, 1000, 50.8f);
        ScriptedPrompts prompts;
        prompts.OpenNames << good << bad << tmp_.filePath(QStringLiteral("missing.png"));
        const Prompts p = prompts.Make();
        Canvas canvas;
        ImageLoaderWindow loader(session, settings, p, canvas.Hooks());
        loader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&loader));

        // "Use Crop" before any picture does nothing.
        Press(loader, "Button_UseCrop");
        QCOMPARE(canvas.ReferenceCalls, 0);

        Press(loader, "Button_LoadPic");
        const qint64 org = doc.SrcOrgBitmap.cacheKey();
        const TRectF rect = loader.Crop().CropRect;
        Press(loader, "Button_LoadPic");
        QCOMPARE(prompts.Errors, QStringList{QStringLiteral("Load Pic|Loading bitmap failed (%1).").arg(bad)});
        QCOMPARE(doc.SrcOrgBitmap.cacheKey(), org);
        QCOMPARE(loader.Crop().CropRect, rect);
        QCOMPARE(Label(loader, "lb_miSize"), QStringLiteral("Picture Size 800x600 Pixels"));
        // A file that does not exist is ignored.
        Press(loader, "Button_LoadPic");
        QCOMPARE(prompts.Errors.size(), 1);
        QCOMPARE(doc.SrcOrgBitmap.cacheKey(), org);

        // A crop under one unit is not applied.
        loader.Crop().CropRect = {10, 10, 10.5f, 40};
        Press(loader, "Button_UseCrop");
        QCOMPARE(canvas.ReferenceCalls, 0);
        QVERIFY(!doc.ReadyHasPicture);
    }

private:
    QTemporaryDir tmp_;
};

QTEST_MAIN(ImageLoaderTest)
#include "image_loader_test.moc"
