/*
 * Lays out a check box and a wrapping label in a row; a click on the box and a left press
 * elsewhere on the row run one callback, and the box's value stays as it was.
 */
#include "ui/common/app_check_tile.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "ui/common/app_choice_fields.h"
#include "ui/theme/theme.h"

namespace his {

AppCheckTile::AppCheckTile(const QString& text, bool value, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("appCheckTile"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    box_ = new AppCheckbox(value, [this](bool) {
        if (onTap_) onTap_();
    }, {}, this);
    row->addWidget(box_);
    label_ = new QLabel(text, this);
    label_->setWordWrap(true);
    row->addWidget(label_, 1);
}

void AppCheckTile::mousePressEvent(QMouseEvent* event) {
    // The box accepts its own left press, so one tap on it does not also run the action here.
    if (event->button() == Qt::LeftButton && onTap_) onTap_();
    else QWidget::mousePressEvent(event);
}

} // namespace his

#include "moc_app_check_tile.cpp"
