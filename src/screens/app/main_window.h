#pragma once

#include <QMainWindow>

namespace his {

// The root window of the application.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace his
