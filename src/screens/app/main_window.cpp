/*
 * Gives a main window its object name, title and starting size.
 */
#include "screens/app/main_window.h"

namespace his {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("mainWindow");
    setWindowTitle(QStringLiteral("Qorvane HIS"));
    resize(1280, 800);
}

} // namespace his
