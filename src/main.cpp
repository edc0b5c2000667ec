#include <QApplication>
#include <QTimer>

#include "screens/app/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qorvane HIS"));
    his::MainWindow window;
    window.show();
    // For smoke runs: quit after the given milliseconds.
    if (const QByteArray quitAfter = qgetenv("HIS_QUIT_AFTER_MS"); !quitAfter.isEmpty())
        QTimer::singleShot(quitAfter.toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
