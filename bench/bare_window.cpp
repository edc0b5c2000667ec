// Baseline of the start-up benchmark: a bare Qt Widgets program that quits at its first paint.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class BarePaintQuit : public QWidget {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QWidget::event(e);
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BarePaintQuit window;
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
