/*
 * Two thin button widgets sit on top of a BookingRunner that does the booking itself. Each
 * constructor copies the caller's callbacks into a runner set to its own mode; a press then asks
 * getBody for the booking and hands the result to the runner's book(). The disabled flag is kept
 * in options_ and mirrored on the button, so a change has to go through setBookingDisabled to
 * reach both.
 */
#include "ui/appointment/booking/booking_buttons.h"

#include <QHBoxLayout>
#include <QPointer>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/modal_surface.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Closes the modal surface the widget stands in, with the result when one is given.
std::function<void(std::optional<bool>)> closingSurfaceOf(QWidget* widget) {
    // The closure may outlive the widget; the QPointer then reads null and the loop below does not
    // run at all.
    QPointer<QWidget> guarded(widget);
    return [guarded](std::optional<bool> result) {
        // The parents are walked at call time, so the widget may be placed in its surface after
        // the closure is made. The nearest surface wins, and without one the call does nothing.
        for (QWidget* w = guarded; w; w = w->parentWidget())
            if (auto* surface = qobject_cast<ModalSurface*>(w)) {
                // No result and a false result stay distinct: nullopt leaves with nothing, while
                // false arrives as a QVariant holding false.
                surface->leave(result ? std::optional<QVariant>(QVariant(*result)) : std::nullopt);
                return;
            }
    };
}

BookingRunner* runnerFor(QWidget* owner, const BookingButtonOptions& options, BookingRunner::Mode mode,
                         std::optional<Patient> patient) {
    // These are copies, so a later change to the button's options_ does not reach the runner.
    // getBody and disabled are left out because the button reads them at each press.
    BookingRunner::Options o;
    o.mode = mode;
    o.onChangeLoading = options.onChangeLoading;
    o.onSuccess = options.onSuccess;
    o.closeDrawer = options.closeDrawer ? options.closeDrawer : closingSurfaceOf(owner);
    o.patient = std::move(patient);
    o.interval = options.interval;
    return new BookingRunner(std::move(o), owner);
}

std::optional<BookingBody> bodyOf(const BookingButtonOptions& options) {
    // An unset getBody counts as an incomplete form: both give nullopt, which is still passed to
    // book().
    return options.getBody ? options.getBody() : std::nullopt;
}

QHBoxLayout* flatRow(QWidget* owner) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace HIS_LOCAL
} // namespace

AppointmentBookPayLaterBtn::AppointmentBookPayLaterBtn(BookingButtonOptions options, std::optional<std::string> type,
                                                       QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("appointmentBookPayLaterBtn"));
    runner_ = HIS_LOCAL::runnerFor(this, options_, BookingRunner::Mode::payLater, std::nullopt);
    // A missing type compares unequal, so it takes the ordinary label.
    const bool emergency = type == std::optional<std::string>("EMERGENCY");
    button_ = new AppOutlinedButton(translate(emergency ? "Pay_later" : "Book_an_appointment"), [this] {
        // The flag is read again at the press, and the value book() returns is dropped, so the
        // click handler does not wait for the booking.
        if (!options_.disabled) (void)runner_->book(HIS_LOCAL::bodyOf(options_));
    }, this);
    button_->setObjectName(QStringLiteral("payLaterButton"));
    HIS_LOCAL::flatRow(this)->addWidget(button_);
    setBookingDisabled(options_.disabled);
}

void AppointmentBookPayLaterBtn::setBookingDisabled(bool disabled) {
    options_.disabled = disabled;
    button_->setEnabled(!disabled);
}

AppointmentBookPayNowBtn::AppointmentBookPayNowBtn(BookingButtonOptions options, std::optional<Patient> patient,
                                                   QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("appointmentBookPayNowBtn"));
    // This must be worked out before the next line moves patient away.
    const bool shown = payNowShown(patient);
    runner_ = HIS_LOCAL::runnerFor(this, options_, BookingRunner::Mode::payNow, std::move(patient));
    auto* row = HIS_LOCAL::flatRow(this);
    // The runner already exists here, so runner() stays valid without a button, while button_
    // keeps its null.
    if (!shown) return;
    AsyncAction press = [this]() -> QCoro::Task<void> {
        if (options_.disabled) co_return;
        std::optional<BookingBody> body = HIS_LOCAL::bodyOf(options_);
        // Awaiting the booking keeps the action unfinished until the booking has ended.
        co_await runner_->book(std::move(body));
    };
    button_ = new AppSolidButton(translate("Pay"), std::move(press), this);
    button_->setObjectName(QStringLiteral("payNowButton"));
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(button_, 1);
    setBookingDisabled(options_.disabled);
}

void AppointmentBookPayNowBtn::setBookingDisabled(bool disabled) {
    options_.disabled = disabled;
    // The flag is kept even when no button was made, hence the null test.
    if (button_) button_->setButtonEnabled(!disabled);
}

} // namespace his

#include "moc_booking_buttons.cpp"
