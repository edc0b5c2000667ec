#include <QApplication>
#include <QTimer>

#include "screens/app/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qorvane HIS"));
    const int code = his::startApplication(app, app.arguments().mid(1));
    if (code >= 0) return code;
    // For smoke runs: quit after the given milliseconds.
    if (const QByteArray quitAfter = qgetenv("HIS_QUIT_AFTER_MS"); !quitAfter.isEmpty())
        QTimer::singleShot(quitAfter.toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
