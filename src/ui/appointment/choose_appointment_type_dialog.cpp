/*
 * Asks whether a booking is for a practitioner or a device and opens the matching drawer. Each
 * card of the dialog carries a callback that leaves it with true (practitioner) or false (device),
 * and showChooseAppointmentType awaits that answer. It then builds the drawer for the first
 * patient and passes the drawer's own answer on to its caller. An empty answer from the dialog
 * ends the flow before a drawer is built.
 */
#include "ui/appointment/choose_appointment_type_dialog.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/appointment/booking_dialog_parts.h"
#include "ui/appointment/create_appointment_drawer.h"
#include "ui/common/app_widgets.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kTile = 170;
constexpr double kHoverScale = 1.1;

} // namespace HIS_LOCAL
} // namespace

TypeCard::TypeCard(bool practitioner, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), practitioner_(practitioner), onTap_(std::move(onTap)) {
    setObjectName(practitioner ? QStringLiteral("typeCardPractitioner") : QStringLiteral("typeCardDevice"));
    setCursor(Qt::PointingHandCursor);
    auto* column = bookingParts::flatColumn(this);
    column->setAlignment(Qt::AlignHCenter);
    auto* label = new QLabel(translate(practitioner ? "Practitioner" : "Equipment"), this);
    label->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    tile_ = new QWidget(this);
    tile_->setObjectName(QStringLiteral("typeCardTile"));
    auto* inside = bookingParts::flatColumn(tile_);
    picture_ = new AppSvg(practitioner ? QStringLiteral("assets/svg/welcome_new/Registration.svg")
                                       : QStringLiteral("assets/svg/equipment_active.svg"),
                          HIS_LOCAL::kTile, HIS_LOCAL::kTile, std::nullopt, tile_);
    inside->addWidget(picture_, 0, Qt::AlignCenter);
    column->addWidget(tile_, 0, Qt::AlignHCenter);
    // Room for the grown tile, so the row does not move.
    setMinimumSize(int(HIS_LOCAL::kTile * HIS_LOCAL::kHoverScale) + 8, int(HIS_LOCAL::kTile * HIS_LOCAL::kHoverScale) + 40);
    // Sizes the tile and the picture for the first time, so both have to exist by now. The minimum
    // size above comes to 195 by 227, which leaves room for the grown tile of 187.
    setScale(1.0);
}

// Gives tile and picture the same fixed side, cut to whole pixels: 170 at scale 1.0, 187 at 1.1.
void TypeCard::setScale(double scale) {
    scale_ = scale;
    const int side = int(HIS_LOCAL::kTile * scale);
    tile_->setFixedSize(side, side);
    picture_->setFixedSize(side, side);
}

void TypeCard::enterEvent(QEnterEvent* event) {
    setScale(HIS_LOCAL::kHoverScale);
    QFrame::enterEvent(event);
}

void TypeCard::leaveEvent(QEvent* event) {
    setScale(1.0);
    QFrame::leaveEvent(event);
}

// Counts as a tap only when the left button is let go inside the card, so dragging off it before
// the release cancels. The callback comes last because it may close the dialog that holds this
// card.
void TypeCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

DialogChooseAppointmentType::DialogChooseAppointmentType(QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Choose_appointment_type")) {
    setObjectName(QStringLiteral("dialogChooseAppointmentType"));
    setBodyWidthFactor(0.25);
    auto* cards = new QWidget(body());
    auto* row = bookingParts::flatRow(cards, theme::current().space.lg);
    practitionerCard_ = new TypeCard(true, [this] { leave(QVariant(true)); }, cards);
    deviceCard_ = new TypeCard(false, [this] { leave(QVariant(false)); }, cards);
    row->addStretch(1);
    row->addWidget(practitionerCard_);
    row->addWidget(deviceCard_);
    row->addStretch(1);
    addChild(cards);
}

QCoro::Task<std::optional<bool>> showChooseAppointmentType(QWidget* parent, std::vector<Patient> patients) {
    // The parent may be destroyed while the dialog is awaited. The guarded pointer then reads
    // null, and hadParent tells that case from a call that had no parent to begin with.
    const QPointer<QWidget> host = parent;
    const bool hadParent = parent != nullptr;
    const std::optional<bool> practitioner = co_await showModalBool(new DialogChooseAppointmentType(parent));
    // With an empty patient list the dialog is still shown, but its answer leads nowhere; this
    // check also keeps front() below off an empty vector.
    if (!practitioner || patients.empty() || (hadParent && !host)) co_return std::nullopt;
    const Patient& first = patients.front();
    AppointmentBookingView* drawer = nullptr;
    if (*practitioner) {
        CreateAppointmentDrawer::Options o;
        o.patient = first;
        o.type = "OUTPATIENT";
        o.allowSlot = true;
        o.showTitle = true;
        o.showPatient = true;
        drawer = new CreateAppointmentDrawer(std::move(o));
    } else {
        drawer = new CreateEquipmentAppointmentDrawer(first, std::nullopt);
    }
    co_return co_await showBookingDrawer(host, drawer);
}

} // namespace his

#include "moc_choose_appointment_type_dialog.cpp"
