#include "ui/common/rebuild_host.h"

#include <QVBoxLayout>

namespace his {

RebuildHost::RebuildHost(Factory factory, int revision, QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)), revision_(revision) {
    setObjectName(QStringLiteral("rebuildHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
}

void RebuildHost::setRevision(int revision) {
    if (revision <= revision_) return;
    revision_ = revision;
    build();
}

void RebuildHost::build() {
    if (child_) {
        // Its running coroutines check their QPointer after every wait: delete it later.
        layout()->removeWidget(child_);
        child_->hide();
        child_->deleteLater();
    }
    child_ = factory_ ? factory_(this) : nullptr;
    if (child_) {
        if (child_->parentWidget() != this) child_->setParent(this);
        layout()->addWidget(child_);
        // Under a hidden host the child shows with it; showing it now would style it early.
        if (child_->isHidden()) child_->show();
    }
    emit rebuilt(child_);
}

} // namespace his

#include "moc_rebuild_host.cpp"
