/*
 * Lays a page over another widget and uses an event filter to keep it at that widget's full size.
 */
#include "ui/frame/page_over.h"

#include <QEvent>
#include <QWidget>

namespace his {

namespace {

// Keeps the page over the whole of the widget below it.
class PageOverFollower : public QObject {
public:
    // Being the page's child, the follower goes with it, and Qt then drops the filter.
    PageOverFollower(QWidget* below, QWidget* page) : QObject(page), page_(page) { below->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) page_->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

private:
    QWidget* page_;
};

} // namespace

void pushPageOver(QWidget* below, QWidget* page) {
    page->setParent(below);
    page->setAutoFillBackground(true);
    new PageOverFollower(below, page);
    // The follower only reacts to later resizes, so the first size is set here.
    page->setGeometry(below->rect());
    page->raise();
    page->show();
    page->setFocus();
}

} // namespace his
