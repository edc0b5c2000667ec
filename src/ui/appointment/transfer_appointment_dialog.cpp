// The transfer dialog: the booking's doctor and time, a new slot of the same doctor, a reason.
#include "ui/appointment/booking_change_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/store/translator.h"
#include "ui/appointment/booking_dialog_parts.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/booking/selected_info.h"
#include "ui/common/popup_factory.h"

namespace his {

// The dialog opens with Cancel alone. The picker passes a chosen slot to state_, and render()
// answers the state's changed signal by adding Save.
DialogTransferAppointment::DialogTransferAppointment(QWidget* parent, Appointment appointment, AppointmentSlot currentSlot)
    : DivavEduvAlertDialog(parent, translate("Transfer_appointment")),
      state_(std::move(appointment), std::move(currentSlot)) {
    setObjectName(QStringLiteral("dialogTransferAppointment"));
    const auto& t = theme::current();
    auto* cards = new QWidget(body());
    auto* row = bookingParts::flatRow(cards, t.space.lg);
    // Read back from state_, because the constructor's arguments were already moved into it.
    const Appointment& booking = state_.appointment();
    row->addWidget(new SelectedDoctorInfo(booking.practitioner, state_.currentPrice(), Qt::AlignLeft, {}, cards), 1,
                   Qt::AlignTop);
    row->addWidget(new AppointmentSlotTimeCard(state_.currentSlot(), cards), 0, Qt::AlignTop);
    addChild(cards);
    addChild(bookingParts::caption("Select_new_date", body()));

    // The picker is bound to the booking's own practitioner and offers slots without the queue, so
    // a transfer cannot change the doctor.
    AppointmentTimeState::Options o;
    o.owner.practitioner = booking.practitioner;
    o.showSlot = true;
    o.showQueue = false;
    // Capturing this is sound because the picker is created under the dialog's body.
    o.onSelectedSlot = [this](const AppointmentSlot& slot) { state_.chooseSlot(slot); };
    picker_ = new AppointmentTime(std::move(o), true, body());
    picker_->setObjectName(QStringLiteral("transferPicker"));
    addChild(picker_);

    AppFormField::Options reason;
    reason.label = translate("Reason");
    reason.hintText = translate("Notes");
    reason.maxLines = 2;
    reason_ = new AppFormField(std::move(reason), nullptr, body());
    reason_->setObjectName(QStringLiteral("transferReason"));
    addChild(reason_);

    cancel_ = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel_->setObjectName(QStringLiteral("transferCancel"));
    setActions({cancel_});
    connect(&state_, &TransferAppointmentState::changed, this, &DialogTransferAppointment::render);
}

// save_ doubles as the mark that the button exists: a second slot chosen later returns here, and
// the same button then saves whatever state_ holds.
void DialogTransferAppointment::render() {
    // "Save" comes with the first chosen slot.
    if (save_ || !state_.newSlot()) return;
    save_ = new AppSolidButton(translate("Save"), [this] { return save(); });
    save_->setObjectName(QStringLiteral("transferSave"));
    setActions({save_});
}

// The dialog or its parent may be destroyed while the reply is awaited, so both are held through
// guarded pointers that turn null.
QCoro::Task<void> DialogTransferAppointment::save() {
    QPointer<DialogTransferAppointment> self(this);
    QPointer<QWidget> host = parentWidget();
    // The reason's text is read before the coroutine suspends, so the field is not needed once the
    // reply arrives.
    const std::optional<ResponseMeta> reply = co_await state_.save(reason_->text());
    // Nothing of the dialog may be touched before this check. Without a reply the dialog stays
    // open and no message is shown here.
    if (!self || !reply) co_return;
    // A refused transfer reports its error over the parent and leaves the dialog open, with the
    // chosen slot and the reason kept for another try.
    if (!answeredOk(*reply)) {
        const QString message = PopupFactory::failureText(*reply, "Error");
        PopupFactory::showError(host, message);
        co_return;
    }
    // Leaving comes first, so the success message appears over the parent and not over a closing
    // dialog; from here on only the local host is used.
    leave(QVariant(true));
    PopupFactory::showSuccess(host, translate("Updated"));
}

QCoro::Task<std::optional<bool>> showTransferAppointment(QWidget* parent, Appointment appointment,
                                                         AppointmentSlot currentSlot) {
    // The true that save() gives to leave() marks a completed transfer; Cancel leaves without a
    // value.
    co_return co_await showModalBool(new DialogTransferAppointment(parent, std::move(appointment), std::move(currentSlot)));
}

} // namespace his

#include "moc_booking_change_dialogs.cpp"
