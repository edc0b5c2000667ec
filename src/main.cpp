#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "ui/frame/startup.h"
#include "ui/screens.h"
#include "widget_driver/widget_driver.h"

namespace {

// For the start-up benchmark: quit at the first paint of the splash.
class QuitOnSplashPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("splashScreen"))
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qorvane HIS"));
    his::registerScreens();
    const int code = his::startApplication(app, app.arguments().mid(1));
    if (code >= 0) return code;
    // For smoke runs: quit after the given milliseconds.
    if (const QByteArray quitAfter = qgetenv("HIS_QUIT_AFTER_MS"); !quitAfter.isEmpty())
        QTimer::singleShot(quitAfter.toInt(), &app, &QCoreApplication::quit);
    QuitOnSplashPaint quitOnPaint;
    if (qEnvironmentVariableIsSet("HIS_QUIT_ON_SPLASH_PAINT")) app.installEventFilter(&quitOnPaint);
    // End-to-end tests and pictures: a script drives the widgets (tools/widget_driver).
    if (const QString driver = qEnvironmentVariable("HIS_WIDGET_DRIVER"); !driver.isEmpty() && !his::startWidgetDriver(driver))
        return 3;
    return app.exec();
}
