/*
 * Lays out the top bar from left to right and keeps its texts in the current language. The offline
 * queue is loaded before any widget is made, because its count decides whether the failed-request
 * button exists at all. Later changes of the app provider only refresh texts; they neither recount
 * the queue nor add or remove the button.
 */
#include "ui/frame/header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/app/context_extensions.h"
#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/store/translator.h"
#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_patient_field.h"
#include "ui/frame/messenger_list.h"
#include "ui/frame/notification_list.h"
#include "ui/frame/profile_menu.h"

namespace his {

namespace {
// The header's own geometry: its height, the patient field's drop from the top, the gaps between
// the icons.
constexpr int kHeaderHeight = 56;
// With a bar of 56 pixels, a drop of 13 leaves 56 - 2 * 13 = 30 pixels for the field when it is
// centred.
constexpr int kHeaderFieldDrop = 13;
constexpr int kHeaderIconGap = 30;
constexpr int kHeaderProfileGap = 35;
} // namespace

Header::Header(QWidget* parent) : QWidget(parent) {
    // Has to come before failedRequestCount is read below, which reports what this call loaded.
    holder_.loadFailedRequests();
    setObjectName(QStringLiteral("header"));
    setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(this);
    const theme::Spacing& space = theme::current().space;
    row->setContentsMargins(space.lg, 0, space.lg, 0);
    row->setSpacing(0);

    // A dense field: its input's frame pads the text by 2 px above and below, so the field is
    // centred in the bar (as high as the bar less twice the drop) and never squeezed.
    AppPatientField::Options field;
    const theme::Tokens& t = theme::current();
    // The text padding comes from the theme's input insets, with the right one reduced by a small
    // step.
    field.padding = QMargins(t.inputPadLeft, space.xxs, t.inputPadRight - space.s, space.xxs);
    patientField_ = new AppPatientField(std::move(field), this);
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->setContentsMargins(0, kHeaderFieldDrop, 0, 0);
    fieldColumn->addWidget(patientField_, 0, Qt::AlignTop);
    fieldColumn->addStretch(1);
    row->addLayout(fieldColumn);
    row->addStretch(1);

    // With a count of zero failedButton_ stays null, so code that uses it has to check first, as
    // retranslate does.
    if (const int failedCount = holder_.failedRequestCount(); failedCount > 0) {
        AppIconButton::Options options;
        options.colorRole = &theme::Tokens::primaryTone;
        options.iconSize = 24;
        failedButton_ = new AppIconButton(
            Glyph::errorOutline,
            [] { addTab(translate("Failed_request").toStdString(), "/failed-request"); }, options, this);
        failedButton_->setObjectName(QStringLiteral("failedRequestButton"));
        auto* badge = new QLabel(QString::number(failedCount), failedButton_);
        badge->setObjectName(QStringLiteral("failedRequestBadge"));
        badge->setAlignment(Qt::AlignCenter);
        // The badge lies on top of the button; without this it would take the clicks and hover
        // meant for the button.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = badge->font();
        f.setPointSizeF(7.5);
        f.setBold(true);
        badge->setFont(f);
        // Measured after the small bold font is set, since the width depends on it. One digit
        // normally fits the minimum of 16, which keeps the badge square; longer numbers widen it.
        const int side = qMax(16, badge->fontMetrics().horizontalAdvance(badge->text()) + space.s);
        badge->setFixedSize(side, 16);
        // The badge is in no layout, so it is placed by hand: its right edge meets the button's
        // right edge, at the top.
        badge->move(failedButton_->width() - side, 0);
        row->addWidget(failedButton_, 0, Qt::AlignVCenter);
    }

    row->addSpacing(kHeaderIconGap);
    messenger_ = new MessengerListWidget(this);
    row->addWidget(messenger_, 0, Qt::AlignVCenter);
    row->addSpacing(kHeaderIconGap);
    notifications_ = new NotificationListWidget(this);
    row->addWidget(notifications_, 0, Qt::AlignVCenter);
    row->addSpacing(kHeaderProfileGap);
    profileSlot_ = new QWidget(this);
    profileSlot_->setObjectName(QStringLiteral("profileMenuSlot"));
    auto* slotLayout = new QHBoxLayout(profileSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    profileMenu_ = new ProfileMenuWidget(profileSlot_);
    slotLayout->addWidget(profileMenu_);
    row->addWidget(profileSlot_, 0, Qt::AlignVCenter);

    // Without app providers the header still works but does not follow later changes; the call
    // below sets the first texts, among them the button's tooltip, in either case.
    if (AppProviders* providers = AppProviders::current())
        connect(&providers->app(), &AppProvider::changed, this, &Header::retranslate);
    retranslate();
}

void Header::retranslate() {
    if (failedButton_) failedButton_->setToolTip(translate("Failed_request"));
    patientField_->retranslate();
    messenger_->retranslate();
    notifications_->retranslate();
}

void Header::paintEvent(QPaintEvent*) {
    // Fills the whole rectangle with the theme's current surface colour, read at each paint, so a
    // repaint is enough to pick up another theme.
    QPainter p(this);
    p.fillRect(rect(), theme::current().surface);
}

} // namespace his

#include "moc_header.cpp"
