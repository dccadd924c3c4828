// The main window opens with the product's caption and its working size.
#include "app/main_window.h"

#include <QtTest>

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensWithCaptionAndSize()
    {
        tess::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tessarine"));
        QCOMPARE(window.size(), QSize(1200, 960));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
