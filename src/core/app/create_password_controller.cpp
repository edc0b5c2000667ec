/*
 * Holds the two password fields, keeps the rule marks in step with the first, and sends the
 * password on create(). State changes are announced through changed(), while refusals and the
 * outcome go to the view. create() checks that the fields match, then the rules, then the code,
 * and the first failure ends it before a request is made.
 */
#include "core/app/create_password_controller.h"

#include "core/patient/patient_bodies.h"
#include "core/patient/patient_endpoints.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

AuthCreatePasswordCreateBody passwordBody(const QString& code, const QString& password) {
    AuthCreatePasswordCreateBody body;
    body.code = code.toStdString();
    body.pass = password.toStdString();
    return body;
}

} // namespace HIS_LOCAL
} // namespace

PasswordRules PasswordRules::of(const QString& password) {
    PasswordRules r;
    for (const QChar c : password) {
        // Only ASCII letters and digits set a mark; a Cyrillic letter adds to the length alone.
        const char16_t u = c.unicode();
        r.upper = r.upper || (u >= u'A' && u <= u'Z');
        r.lower = r.lower || (u >= u'a' && u <= u'z');
        r.digit = r.digit || (u >= u'0' && u <= u'9');
    }
    r.length = password.size() >= 8;
    return r;
}

CreatePasswordController::CreatePasswordController(CreatePasswordView& view, std::optional<QString> code,
                                                   QObject* parent)
    : QObject(parent), view_(view), code_(std::move(code)) {}

void CreatePasswordController::setNewPassword(const QString& password) {
    // Setting the same text again emits nothing, so a field that writes back on changed() cannot
    // loop.
    if (password == password_) return;
    password_ = password;
    rules_ = PasswordRules::of(password_);
    repeatShown_ = true;
    emit changed();
}

void CreatePasswordController::setRepeatPassword(const QString& password) {
    if (password == repeat_) return;
    repeat_ = password;
    emit changed();
}

void CreatePasswordController::toggleHidden() {
    hidden_ = !hidden_;
    emit changed();
}

QCoro::Task<void> CreatePasswordController::create() {
    // A second press while a request is running is ignored.
    if (sending_) co_return;
    if (password_ != repeat_) {
        mismatch_ = true;
        emit changed();
        co_return;
    }
    if (!rules_.allMet()) {
        view_.showRefusal(translate("Password_rules_not_met"));
        co_return;
    }
    if (!code_ || code_->isEmpty()) {
        view_.showRefusal(translate("Password_code_missing"));
        co_return;
    }
    const LoadSlot::Ticket ticket = request_.begin();
    sending_ = true;
    emit changed();
    // Copied before the wait, so later typing does not alter what is sent.
    const AuthCreatePasswordCreateBody body = HIS_LOCAL::passwordBody(*code_, password_);
    const auto reply = co_await PmsApi::patientAuthCreatePassword(body);
    // Must stay ahead of the member accesses below, since the ticket may have lapsed during the
    // wait.
    if (!ticket) co_return;
    sending_ = false;
    emit changed();
    view_.showCreateResult(translate(reply.statusCode == 200 ? "Password_successfully_created"
                                                             : "Password_unsuccessfully_changed"));
}

} // namespace his

#include "moc_create_password_controller.cpp"
