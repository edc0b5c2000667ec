/*
 * Keeps the state of the quick registration drawer and runs its server calls. Setters store a
 * value and emit changed; a new national id also starts a delay, after which getInfoFromRegister
 * asks the server and fills the other fields. onSubmit sends the same state as a new patient. Both
 * paths turn to checkIsPatientExists when the citizen is already registered, which offers to open
 * that patient's profile. Every wait is followed by a ticket check before state or view is
 * touched, and leave ends all pending work.
 */
#include "core/patient/quick_registration_controller.h"

#include <chrono>

#include "core/base/base_filter.h"
#include "core/base/delay_timer.h"
#include "core/net/reply_message.h"
#include "core/patient/patient.h"
#include "core/patient/patient_bodies.h"
#include "core/patient/patient_repo.h"
#include "core/patient/registered_citizen.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// How long the number rests before the lookup runs, so that typing does not send a request per
// key.
constexpr std::chrono::milliseconds kLookupDelay{1000};
// A complete register number: two letters and eight digits.
constexpr int kFullRegisterNumber = 10;


// Local wall-clock time to the millisecond, as the server reads it.
std::string plainMillis(const DateTime& date) {
    // Rebuilding the time from whole milliseconds drops finer digits: 123456 microseconds give
    // millisecond 123, which goes back in as 123000.
    const DateTime local = date.toLocal();
    return DateTime::local(local.year(), local.month(), local.day(), local.hour(), local.minute(), local.second(),
                           local.millisecond() * 1000)
        .toPlainString();
}

// Compares with the options' stored values, not their translated labels, so the answer does not
// depend on the language.
bool isGenderChoice(const std::string& value) {
    for (const DropdownItem& item : QuickRegistrationController::genderOptions())
        if (item.value && item.value->toStdString() == value) return true;
    return false;
}

} // namespace HIS_LOCAL
} // namespace

const QString& QuickRegistrationController::alreadyRegisteredMessage() {
    return RegisteredCitizen::alreadyRegisteredMessage();
}

// The view is used by reference for the controller's whole life, so it must outlive it.
QuickRegistrationController::QuickRegistrationController(QuickRegistrationView& view, QObject* parent)
    : QObject(parent), view_(view), lookupTimer_(new DelayTimer(this)) {
    lookupTimer_->setSingleShot(true);
    lookupTimer_->setInterval(HIS_LOCAL::kLookupDelay);
    // Dropping the task does not stop it: a QCoro task starts at once and runs on by itself.
    connect(lookupTimer_, &DelayTimer::timeout, this, [this] { (void)getInfoFromRegister(); });
}

QuickRegistrationController::~QuickRegistrationController() = default;

std::vector<DropdownItem> QuickRegistrationController::genderOptions() {
    // Only the labels are translated. The second value is what the state holds and the server
    // receives.
    return {DropdownItem(translate("MALE"), QStringLiteral("MALE")),
            DropdownItem(translate("FEMALE"), QStringLiteral("FEMALE")),
            DropdownItem(translate("Other"), QStringLiteral("OTHERS"))};
}

std::vector<DropdownItem> QuickRegistrationController::foreignOptions() {
    return {DropdownItem(translate("No"), QStringLiteral("No")), DropdownItem(translate("Yes"), QStringLiteral("Yes"))};
}

bool QuickRegistrationController::lookupPending() const { return lookupTimer_->isActive(); }

template <class T> void QuickRegistrationController::set(T& member, const T& value) {
    // An unchanged value emits nothing, so a widget that writes back what it was just given causes
    // no endless round of signals.
    if (member == value) return;
    member = value;
    emit changed();
}

void QuickRegistrationController::setLastName(const QString& text) { set(lastName_, text); }
void QuickRegistrationController::setFirstName(const QString& text) { set(firstName_, text); }
void QuickRegistrationController::setAge(const QString& text) { set(age_, text); }
void QuickRegistrationController::setPhone(const QString& text) { set(phone_, text); }
void QuickRegistrationController::setEmail(const QString& text) { set(email_, text); }
void QuickRegistrationController::chooseGender(const std::optional<QString>& value) { set(gender_, value); }
void QuickRegistrationController::chooseBirthDate(const std::optional<DateTime>& date) {
    // The dates are compared only when both exist. The first test settles the case where one is
    // missing, which keeps the dereference valid.
    if (date.has_value() == birthDate_.has_value() && (!date || date->sameFields(*birthDate_))) return;
    birthDate_ = date;
    emit changed();
}

void QuickRegistrationController::setNationalId(const QString& text) {
    if (text == nationalId_) return;
    nationalId_ = text;
    lookupTimer_->start();
    emit changed();
}

void QuickRegistrationController::chooseForeign(const std::optional<QString>& value) {
    // A cleared choice counts as "No", so foreign_ always gets a value here.
    const QString next = value.value_or(QStringLiteral("No"));
    if (next == foreign_) return;
    foreign_ = next;
    // The phone keeps what fits the new limit.
    if (phone_.size() > phoneDigits()) phone_.truncate(phoneDigits());
    emit changed();
}

// Text fields are set even when empty, while gender, age and birthDate stay absent without a
// usable value. Age must be a whole number: "34" is sent as 34, but "" or "34a" leaves it out.
CreateBodyQuickCreate QuickRegistrationController::body() const {
    CreateBodyQuickCreate body;
    body.nationalityId = nationalId_.toStdString();
    body.firstName = firstName_.toStdString();
    body.lastName = lastName_.toStdString();
    body.email = email_.toStdString();
    body.phone = phone_.toStdString();
    if (gender_) body.gender = gender_->toStdString();
    bool isNumber = false;
    const qlonglong age = age_.toLongLong(&isNumber);
    if (isNumber) body.age = age;
    if (birthDate_) body.birthDate = HIS_LOCAL::plainMillis(*birthDate_);
    body.foreign = isForeign();
    return body;
}

QCoro::Task<void> QuickRegistrationController::getInfoFromRegister() {
    // A copy, because the user can go on typing during the wait and the length check below must
    // judge the number that was asked about.
    const QString number = nationalId_;
    if (number.isEmpty()) co_return;
    const LoadSlot::Ticket ticket = lookup_.begin();
    CreateBodyRegister request;
    request.registerNumber = number.toStdString();
    const auto reply = co_await PatientRepoImpl::instance().postRegister(request);
    // The drawer may have been left during the wait, so a stale reply must not change the fields.
    if (!ticket) co_return;
    if (reply.isSuccess && reply.statusCode == 200 && reply.result) {
        const RegisterResponse& found = *reply.result;
        // A gender that is not among the options clears the choice, since the dropdown could not
        // show it.
        gender_ = found.gender && HIS_LOCAL::isGenderChoice(*found.gender)
                      ? std::optional<QString>(QString::fromStdString(*found.gender))
                      : std::nullopt;
        // The reply replaces what was typed: without an age in it, the field becomes empty.
        age_ = found.age ? QString::number(*found.age) : QString();
        birthDate_ = found.birthDate ? DateTime::parseIsoToLocal(*found.birthDate) : std::nullopt;
        foreign_ = QStringLiteral("No");
        if (phone_.size() > phoneDigits()) phone_.truncate(phoneDigits());
        // The members were written directly, not through their setters, so the view hears of all
        // of them in one signal.
        emit changed();
        co_return;
    }
    if (RegisteredCitizen::isAlreadyRegistered(reply)) {
        // Hands on its own ticket, so cancelling the lookup also stops the question that follows
        // from it.
        co_await checkIsPatientExists(ticket);
        co_return;
    }
    // Errors for a number still being typed stay quiet: 8 characters show nothing, 10 show the
    // message.
    if (number.size() >= HIS_LOCAL::kFullRegisterNumber)
        co_await view_.showError(replyMessageOr(reply, translate("Error")));
}

QCoro::Task<void> QuickRegistrationController::onSubmit() {
    if (!view_.validateForm()) co_return;
    const LoadSlot::Ticket ticket = submit_.begin();
    // Held in a local so that it lives through the wait below.
    const CreateBodyQuickCreate request = body();
    const auto reply = co_await PatientRepoImpl::instance().createPatientQuickCreate(request);
    if (!ticket) co_return;
    if (reply.isSuccess && reply.statusCode == 200 && reply.result) {
        const Patient created = *reply.result;
        co_await view_.showSuccess(translate("Quick_succeed"));
        // Checked again because the success message was a wait of its own, during which the drawer
        // may have gone.
        if (ticket) view_.closeDrawer(created);
        co_return;
    }
    if (RegisteredCitizen::isAlreadyRegistered(reply)) {
        co_await checkIsPatientExists(ticket);
        co_return;
    }
    co_await view_.showError(translate("Quick_fail"));
}

QCoro::Task<void> QuickRegistrationController::checkIsPatientExists() {
    // Called on its own, the check has no ticket to inherit and takes one from its own slot.
    return checkIsPatientExists(existing_.begin());
}

QCoro::Task<void> QuickRegistrationController::checkIsPatientExists(LoadSlot::Ticket ticket) {
    const BaseFilter filter = RegisteredCitizen::byNationalityId(nationalId_);
    const auto found = co_await PatientRepoImpl::instance().searchPatient(filter);
    if (!ticket || !found.isSuccess) co_return;
    const auto answer = co_await view_.confirm(translate("Info"), translate("User_already_registered_would_you_visit"));
    if (!ticket || answer != true || !found.result || found.result->data.empty()) co_return;
    const Patient first = found.result->data.front();
    // Closed with no patient, unlike after a submit, because nothing was created; the existing
    // patient opens in a tab instead.
    view_.closeDrawer(std::nullopt);
    view_.openTab(RegisteredCitizen::profileTabTitle(first), RegisteredCitizen::profileTabPath(first), first.toJson());
}

QCoro::Task<void> QuickRegistrationController::onCloseDrawer() {
    const LoadSlot::Ticket ticket = closing_.begin();
    const auto answer = co_await view_.confirm(translate("Are_you_sure_to_close"), translate("If_you_close_it_wont_save"));
    if (ticket && answer == true) view_.closeDrawer(std::nullopt);
}

// Stopping the timer keeps a waiting lookup from starting. Cancelling the four slots makes calls
// already under way end at their next ticket check, so a new slot has to be added here too.
void QuickRegistrationController::leave() {
    lookupTimer_->stop();
    lookup_.cancel();
    submit_.cancel();
    existing_.cancel();
    closing_.cancel();
}

} // namespace his

#include "moc_quick_registration_controller.cpp"
