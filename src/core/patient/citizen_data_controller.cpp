/*
 * Runs the two-step download of a citizen's data for a dialog. onFetchXyp asks for a code and, on
 * success, sets codeSent_, which locks the first step's inputs and opens confirm. confirm trades
 * the code for the patient, hands it to the callback and closes the dialog, or returns to the
 * first step on failure. Both steps share loading_ and one request slot, so they never overlap,
 * and state changes are announced through changed().
 */
#include "core/patient/citizen_data_controller.h"

#include "core/base/notifier.h"
#include "core/base/string_extensions.h"
#include "core/net/reply_message.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The reply's own message is preferred; the translated "Failed" is the fallback.
QString failureText(const ResponseMeta& reply) {
    return replyMessageOr(reply, translate("Failed"));
}

} // namespace HIS_LOCAL
} // namespace

const QString& CitizenDataController::eMongolia() {
    static const QString value = QStringLiteral("E-Mongolia");
    return value;
}

const QString& CitizenDataController::phoneChannel() {
    static const QString value = QStringLiteral("Phone");
    return value;
}

// Only the labels are translated. The values stay fixed, since chooseChannel and usesPhone compare
// against them.
std::vector<DropdownItem> CitizenDataController::channelOptions() {
    return {DropdownItem(translate(eMongolia()), eMongolia()), DropdownItem(translate(phoneChannel()), phoneChannel())};
}

// The view is kept as a reference, so it must outlive the controller. Absent ids become empty
// strings, which checkFilled treats as not filled.
CitizenDataController::CitizenDataController(CitizenDataView& view, Fetched onFetched,
                                             std::optional<QString> nationalityId, std::optional<QString> civilId,
                                             QObject* parent)
    : QObject(parent), view_(view), onFetched_(std::move(onFetched)), channel_(eMongolia()),
      nationalityId_(nationalityId.value_or(QString())), civilId_(civilId.value_or(QString())) {}

CitizenDataController::~CitizenDataController() { code_.clear(); }

// Locked once the code is sent, so confirm sends the same number the code was requested for.
void CitizenDataController::setNationalityId(const QString& text) {
    if (codeSent_ || text == nationalityId_) return;
    nationalityId_ = text;
    emit changed();
}

// An empty choice or a value outside the two channels is ignored, so channel_ is always one of
// them.
void CitizenDataController::chooseChannel(const std::optional<QString>& value) {
    if (codeSent_ || !value || *value == channel_) return;
    if (*value != eMongolia() && *value != phoneChannel()) return;
    channel_ = *value;
    emit changed();
}

void CitizenDataController::setPhone(const QString& text) {
    if (codeSent_ || text == phone_) return;
    phone_ = text;
    emit changed();
}

void CitizenDataController::setCode(const QString& text) {
    if (text == code_) return;
    code_ = text;
    emit changed();
}

void CitizenDataController::setLoading(bool loading) {
    if (loading == loading_) return;
    loading_ = loading;
    emit changed();
}

// Either id is enough. The toast is shown here, so callers just stop when this returns false.
bool CitizenDataController::checkFilled() const {
    if (!nationalityId_.isEmpty() || !civilId_.isEmpty()) return true;
    Notifier::error(translate("Please_fill_at_least_one_field"));
    return false;
}

QCoro::Task<void> CitizenDataController::onFetchXyp() {
    if (loading_ || codeSent_ || !checkFilled()) co_return;
    // The phone number is checked only for the phone channel; a leftover invalid number does not
    // block the other one.
    if (usesPhone() && !StringExtensions::isValidMobile(phone_.toStdString())) {
        Notifier::error(translate("Invalid_phone_number"));
        co_return;
    }
    const LoadSlot::Ticket ticket = request_.begin();
    setLoading(true);
    CreateBodyXyp body;
    body.nationalityId = nationalityId_.toStdString();
    body.civilId = civilId_.toStdString();
    if (usesPhone()) body.phoneNumber = phone_.toStdString();
    const auto reply = co_await PatientRepoImpl::instance().xypRequest(body);
    // Comes before any member is touched, because leave() may have cancelled the request during
    // the wait.
    if (!ticket) co_return;
    if (reply.isSuccess) {
        // Set before setLoading(false), whose signal would otherwise show the dialog an idle first
        // step.
        codeSent_ = true;
        setLoading(false);
        emit changed();
        co_return;
    }
    setLoading(false);
    // Loading has already ended here, so the dialog is not shown as busy while the popup is open.
    co_await view_.showError(HIS_LOCAL::failureText(reply));
}

QCoro::Task<void> CitizenDataController::confirm() {
    if (loading_ || !codeSent_ || !checkFilled()) co_return;
    const LoadSlot::Ticket ticket = request_.begin();
    setLoading(true);
    CreateBodyXyp body;
    body.nationalityId = nationalityId_.toStdString();
    body.otp = code_.toStdString();
    const auto reply = co_await PatientRepoImpl::instance().xypConfirm(body);
    if (!ticket) co_return;
    // A success without patient data is handled as a failure.
    if (reply.isSuccess && reply.result) {
        const Patient patient = *reply.result;
        code_.clear();
        // The callback receives the patient before the dialog is told to close, and no member is
        // used after closeDialog().
        if (onFetched_) onFetched_(patient);
        Notifier::success(translate("Successfully"));
        view_.closeDialog();
        co_return;
    }
    // Going back unlocks the inputs, and a new code must be requested before confirm will run
    // again.
    codeSent_ = false;
    code_.clear();
    setLoading(false);
    emit changed();
    co_await view_.showError(HIS_LOCAL::failureText(reply));
}

// Cancelling makes the ticket check in a waiting step end it without changing state or calling the
// view.
void CitizenDataController::leave() {
    request_.cancel();
    code_.clear();
}

} // namespace his

#include "moc_citizen_data_controller.cpp"
