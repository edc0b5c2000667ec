#pragma once

// Watches how much of a widget shows on screen: its rectangle clipped by every widget around it
// (so by the viewport of every enclosing scroll area) and by the window; 0 when hidden, scrolled
// or folded out, or about to be deleted, 1 when wholly shown. Tells every change of that fraction.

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
    // Measures again now; also done on scrolling any enclosing scroll area and on moves, resizes,
    // showing and hiding of the widget and everything around it.
    void update();

signals:
    void visibilityChanged(double fraction);
    // The fraction fell to 0 from something shown. A widget whose deletion is pending (its own or
    // that of a widget around it) counts as not shown: this comes while all of them are alive.
    void leftView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    double measure() const;

    QWidget* watched_;
    std::vector<QPointer<QObject>> bars_;
    std::vector<QPointer<QObject>> filtered_;
    double fraction_ = 0;
    bool doomed_ = false;
};

} // namespace his
