#pragma once

// Watches how much of a widget shows through the viewport of the scroll area around it (the
// window when there is none): 0 when hidden or scrolled out, 1 when wholly shown. Tells every
// change of that fraction.

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace his {

class VisibilityWatch : public QObject {
    Q_OBJECT
public:
    explicit VisibilityWatch(QWidget* watched);

    double visibleFraction() const { return fraction_; }
    // Measures again now; also done on scrolling, moves, resizes and showing or hiding.
    void update();

signals:
    void visibilityChanged(double fraction);
    // The fraction fell to 0 from something shown.
    void leftView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    double measure() const;

    QWidget* watched_;
    // The viewport and the scroll bars, not the scroll area: a hide while the area is destroyed
    // still measures, when it is no longer a QAbstractScrollArea.
    QPointer<QWidget> viewport_;
    std::vector<QPointer<QObject>> bars_;
    std::vector<QPointer<QObject>> filtered_;
    double fraction_ = 0;
};

} // namespace his
