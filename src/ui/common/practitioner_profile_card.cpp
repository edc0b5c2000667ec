/*
 * Shows a practitioner as a compact row of picture, name and specialities, and offers the heading
 * style as a free function. The constructor reads the practitioner once to fill the labels and
 * keeps no reference to it; fonts and colours come separately, through a theme callback that calls
 * the shared styling function.
 */
#include "ui/common/practitioner_profile_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/directory/practitioner.h"
#include "ui/common/app_widgets.h"
#include "ui/common/elided_label.h"
#include "ui/theme/theme.h"

namespace his {

PractitionerProfileCard::PractitionerProfileCard(const Practitioner& practitioner, QWidget* parent)
    : QWidget(parent) {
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
    specialities_ = new ElidedLabel(QString::fromStdString(practitioner.getSpecialityNames()), this);
    specialities_->setObjectName(QStringLiteral("practitionerCardSpecialities"));
    column->addWidget(name_);
    column->addWidget(specialities_);
    // Stretch 1 gives the text column the width the avatar leaves, which is the room the elided
    // label has.
    row->addLayout(column, 1);
    // Set up last, as the lambda uses both labels. It fetches theme::current() each time it runs,
    // so no colour of an earlier theme is kept.
    theme::follow(this, [this] {
        const auto& t = theme::current();
        stylePractitionerHeading(name_, t.deepText, specialities_, t.primaryTone);
    });
}

void stylePractitionerHeading(QLabel* name, const QColor& nameColor, QLabel* specialities, QColor tone) {
    const auto& t = theme::current();
    QFont nameFont = theme::fontFor(t, t.titleMedium);
    nameFont.setWeight(QFont::ExtraBold);
    name->setFont(nameFont);
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, nameColor);
    name->setPalette(namePalette);
    // name is required, but specialities may be null.
    if (!specialities) return;
    specialities->setFont(theme::fontFor(t, t.bodySmall));
    QPalette muted = specialities->palette();
    // tone is a by-value copy, so the caller's colour keeps its alpha; 0.6 is about 153 of 255.
    tone.setAlphaF(0.6);
    muted.setColor(QPalette::WindowText, tone);
    specialities->setPalette(muted);
}

} // namespace his

#include "moc_practitioner_profile_card.cpp"
