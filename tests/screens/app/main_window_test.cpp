/*
 * Checks the main window's visibility, title and object name once shown.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "screens/app/main_window.h"

TEST(MainWindow, ShowsWithTheProductTitle) {
    his::MainWindow window;
    window.show();
    // The test never enters exec(), so pending events are delivered here.
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Qorvane HIS");
    EXPECT_EQ(window.objectName(), "mainWindow");
}
