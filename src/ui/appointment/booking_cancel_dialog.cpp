// The booking cancel popup: the paid notice, who and when, the reason and its typed text.
#include "ui/appointment/booking_change_dialogs.h"

#include <optional>
#include <string>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/base/notifier.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "ui/appointment/booking_dialog_parts.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form_scope.h"
#include "ui/common/popup_factory.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"

namespace his {

// Lays the popup out from top to bottom: paid notice, patient, start time, reason list, typed
// reason. The notice is made only for a paid booking, so paid_ stays null for the others. The
// arguments are moved into state_ first, and the rest of the constructor reads the booking and the
// time back from there.
BookingCancelContent::BookingCancelContent(Appointment appointment, DateTime startTime, QWidget* parent)
    : QWidget(parent), state_(std::move(appointment), std::move(startTime)), form_(new FormScope(this)) {
    setObjectName(QStringLiteral("bookingCancelContent"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    if (state_.paid()) {
        paid_ = bookingParts::inkLabel(translate("This_appointment_has_already_been_paid_for") + QLatin1Char('.'),
                                       theme::appointment::cancelRed, t.titleLarge, this);
        paid_->setObjectName(QStringLiteral("cancelPaidNotice"));
        paid_->setAlignment(Qt::AlignCenter);
        paid_->setWordWrap(true);
        column->addWidget(paid_);
    }
    auto* who = new QHBoxLayout;
    who->addStretch(1);
    // Read from the state, since the appointment argument is empty after the move. A booking
    // without a patient leaves the name blank.
    const Appointment& booking = state_.appointment();
    auto* name = new QLabel(QString::fromStdString(booking.patient ? booking.patient->fullName() : std::string()), this);
    name->setObjectName(QStringLiteral("cancelPatientName"));
    who->addWidget(name);
    who->addWidget(bookingParts::inkLabel(QStringLiteral("-д"), theme::appointment::nameSuffix, t.bodyMedium, this));
    who->addStretch(1);
    column->addLayout(who);
    auto* time = bookingParts::inkLabel(
        QString::fromStdString(DateTimeFormatting::formatPattern(state_.startTime(), "HH:mm")),
        theme::appointment::cancelRed, t.headlineLarge, this);
    time->setObjectName(QStringLiteral("cancelStartTime"));
    time->setAlignment(Qt::AlignCenter);
    column->addWidget(time);
    auto* about = new QLabel(QStringLiteral("минутын цагийг цуцлах гэж байна"), this);
    about->setFont(theme::fontFor(t, t.bodySmall));
    about->setAlignment(Qt::AlignCenter);
    column->addWidget(about);

    AppDropdown::Options o;
    o.label = translate("Choose_reason_for_cancellation") + QLatin1Char('?');
    o.width = 350;
    // The choice goes to the state and nowhere else; the widgets follow through the state's
    // changed signal and render().
    reasons_ = new AppDropdown(appointmentCancelReasons(),
                               [this](const std::optional<QString>& value) { state_.chooseReason(value); }, o, nullptr,
                               this);
    reasons_->setObjectName(QStringLiteral("cancelReasonDropdown"));
    column->addWidget(reasons_);

    // A box of its own around the typed reason lets render() show or hide the field in one step.
    otherBox_ = new QWidget(this);
    auto* other = new QVBoxLayout(otherBox_);
    other->setContentsMargins(0, 0, 0, 0);
    AppFormField::Options field;
    field.label = translate("Please_enter_your_reason_for_cancellation");
    // Required counts only while the field is shown, because submit() validates the form just when
    // the typed reason is asked for.
    field.required = true;
    field.maxLines = 2;
    field.onChanged = [this](const QString& text) { state_.setOtherText(text); };
    other_ = new AppFormField(std::move(field), form_, otherBox_);
    other_->setObjectName(QStringLiteral("cancelOtherReason"));
    other->addWidget(other_);
    column->addWidget(otherBox_);

    connect(&state_, &BookingCancelState::changed, this, &BookingCancelContent::render);
    // No change has been signalled yet, so the first render() is called by hand to bring the
    // typed-reason box in line with the state.
    render();
}

void BookingCancelContent::render() {
    reasons_->setSelectedValue(state_.reason());
    // The hidden text is not sent: the state reads it only while "Бусад" is chosen.
    otherBox_->setVisible(state_.otherChosen());
}

QCoro::Task<void> BookingCancelContent::submit(QPointer<ModalSurface> popup) {
    // Both early returns leave the popup open, so the user can choose a reason or fill in the text
    // and press again.
    if (!state_.reason()) co_return;
    if (state_.otherChosen() && !form_->validate().isEmpty()) co_return;
    // The popup may be closed while the request runs, taking this content with it. Both are
    // therefore held weakly and checked after the wait, and the parent is fetched now, while the
    // popup can still be asked for it.
    QPointer<BookingCancelContent> self(this);
    QPointer<QWidget> host = popup ? popup->parentWidget() : nullptr;
    const std::optional<ResponseMeta> reply = co_await state_.cancel();
    if (!self || !popup || !reply) co_return;
    if (reply->isSuccess) {
        if (const std::optional<std::string> said = reply->bodyMessage(); said && !said->empty())
            Notifier::success(QString::fromStdString(*said));
        popup->leave(QVariant(true));
        co_return;
    }
    // A refusal answers false, the same as the Cancel button. The popup is left before the message
    // opens, so the error is placed over the popup's parent and not over the popup itself.
    popup->leave(QVariant(false));
    const QString message = PopupFactory::failureText(*reply, "Failed to cancel appointment");
    PopupFactory::showError(host, message);
}

QCoro::Task<std::optional<bool>> showDialogBookingCancel(QWidget* parent, Appointment appointment, DateTime startTime) {
    auto* content = new BookingCancelContent(std::move(appointment), std::move(startTime));
    CustomBigPopUp::Options o;
    o.title = translate("Appointment");
    o.content = content;
    o.confirmText = translate("Cancel_an_appointment");
    o.confirmColor = QColor::fromRgba(theme::appointment::cancelRed);
    o.cancelText = translate("Cancel");
    o.cancelColor = QColor::fromRgba(theme::appointment::cancelOutline);
    // The handler outlives this function's local view of the content, so it holds a weak pointer
    // and does nothing once the content is gone.
    const QPointer<BookingCancelContent> shown = content;
    o.onConfirm = [shown](ModalSurface& popup) {
        if (shown) (void)shown->submit(QPointer<ModalSurface>(&popup));
    };
    o.onCancel = [](ModalSurface& popup) { popup.leave(QVariant(false)); };
    co_return co_await showModalBool(new CustomBigPopUp(parent, std::move(o)));
}

} // namespace his
