#include "ui/common/practitioner_profile_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/directory/practitioner.h"
#include "ui/common/app_widgets.h"
#include "ui/theme/theme.h"

namespace his {

PractitionerProfileCard::PractitionerProfileCard(const Practitioner& practitioner, QWidget* parent)
    : QWidget(parent), specialityText_(QString::fromStdString(practitioner.getSpecialityNames())) {
    setObjectName(QStringLiteral("practitionerProfileCard"));
    const theme::Spacing& space = theme::current().space;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(space.lg, 0, 0, 0);
    row->setSpacing(space.sm);
    AppCircleAvatar::Options look;
    look.size = 36;
    look.image = QString::fromStdString(practitioner.imagePath.value_or(""));
    avatar_ = new AppCircleAvatar(look, this);
    row->addWidget(avatar_);
    auto* column = new QVBoxLayout;
    column->setSpacing(space.xs);
    name_ = new QLabel(QString::fromStdString(practitioner.writtenNameSm()), this);
    name_->setObjectName(QStringLiteral("practitionerCardName"));
    name_->setToolTip(QString::fromStdString(practitioner.code.value_or("")));
    name_->setTextFormat(Qt::PlainText);
    specialities_ = new QLabel(this);
    specialities_->setObjectName(QStringLiteral("practitionerCardSpecialities"));
    specialities_->setToolTip(specialityText_);
    specialities_->setTextFormat(Qt::PlainText);
    specialities_->setMinimumWidth(0);
    column->addWidget(name_);
    column->addWidget(specialities_);
    row->addLayout(column, 1);
    theme::follow(this, [this] {
        const auto& t = theme::current();
        QFont nameFont = theme::fontFor(t, t.titleMedium);
        nameFont.setWeight(QFont::ExtraBold);
        name_->setFont(nameFont);
        QPalette namePalette = name_->palette();
        namePalette.setColor(QPalette::WindowText, t.deepText);
        name_->setPalette(namePalette);
        specialities_->setFont(theme::fontFor(t, t.bodySmall));
        QPalette mutedPalette = specialities_->palette();
        QColor muted = t.primaryTone;
        muted.setAlphaF(0.6);
        mutedPalette.setColor(QPalette::WindowText, muted);
        specialities_->setPalette(mutedPalette);
        elide();
    });
}

void PractitionerProfileCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elide();
}

void PractitionerProfileCard::elide() {
    const int room = std::max(0, specialities_->width());
    specialities_->setText(specialities_->fontMetrics().elidedText(specialityText_, Qt::ElideRight, room));
}

} // namespace his

#include "moc_practitioner_profile_card.cpp"
