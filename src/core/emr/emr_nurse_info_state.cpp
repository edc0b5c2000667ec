/*
 * Shows which nurse a visit has and lets the user choose another. The shown nurse is read from the
 * record's visit on each call, while the choice is held here in nurseId_ until saveNurse sends it.
 * Opening and closing the editor both clear that choice, so an abandoned one is not saved later.
 * Changes of the record are passed on as this object's own signal.
 */
#include "core/emr/emr_nurse_info_state.h"

#include <exception>

#include "core/app/ui_ports.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/emr/emr_provider.h"
#include "core/reception/visit_repo.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

Visit nurseChange(const std::string& visitId, const std::optional<std::string>& nurseId) {
    return Visit::partial(visitId, {.nurseId = nurseId});
}

} // namespace HIS_LOCAL
} // namespace

EmrNurseInfoState::EmrNurseInfoState(EmrProvider& record, QObject* parent) : QObject(parent), record_(&record) {
    connect(&record, &EmrProvider::changed, this, &EmrNurseInfoState::changed);
}

std::optional<Practitioner> EmrNurseInfoState::nurse() const {
    if (!record_ || !record_->visit()) return std::nullopt;
    return record_->visit()->nurse;
}

QString EmrNurseInfoState::nurseName() const {
    const auto shown = nurse();
    return shown ? QString::fromStdString(shown->fullName()) : QString();
}

QString EmrNurseInfoState::label() const {
    const Visit* visit = record_ && record_->visit() ? &*record_->visit() : nullptr;
    // The visit's nurseId decides whether a nurse counts as assigned, with "" counting as none;
    // the name comes from the visit's nurse record.
    if (!visit || !visit->nurseId || visit->nurseId->empty()) return translate("Assign_nurse");
    return translate("Assigned_nurse") + QStringLiteral(": ") + nurseName();
}

void EmrNurseInfoState::startEditing() {
    editing_ = true;
    nurseId_.reset();
    emit changed();
}

void EmrNurseInfoState::closeEditing() {
    editing_ = false;
    nurseId_.reset();
    emit changed();
}

// The text {"id":"12"} chooses "12". Text that is not a JSON object, or an id that is missing or
// not a string, clears the earlier choice instead of keeping it.
void EmrNurseInfoState::onChangeNurse(const QString& value) {
    const Json chosen = parseJsonOrDiscarded(value.toStdString());
    const auto id = chosen.is_object() ? chosen.find("id") : chosen.end();
    if (chosen.is_object() && id != chosen.end() && id->is_string()) nurseId_ = id->get<std::string>();
    else nurseId_.reset();
    emit changed();
}

QCoro::Task<bool> EmrNurseInfoState::saveNurse() {
    if (!record_) co_return false;
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    const std::string visitId = record_->visitId();
    Visit body = HIS_LOCAL::nurseChange(visitId, nurseId_);
    // Stands for an exception and for a refusal without a message of its own.
    QString failure = QStringLiteral("Error");
    try {
        auto reply = co_await VisitRepoImpl::instance().updateVisit(visitId, body);
        if (!ticket) co_return false;
        if (reply.isSuccess && reply.result && record_) {
            // Editing ends before the record takes the visit, because setVisit notifies and that
            // signal is passed on: views that redraw then already find the label, not the search
            // field.
            editing_ = false;
            nurseId_.reset();
            record_->setVisit(std::move(*reply.result));
            emit changed();
            co_return true;
        }
        if (const auto own = reply.ownMessage()) failure = QString::fromStdString(*own);
    } catch (const std::exception& e) {
        diag::print(std::string("Record header: nurse not saved: ") + e.what());
    }
    if (!ticket) co_return false;
    co_await Ports::popup().error(failure);
    co_return false;
}

} // namespace his

#include "moc_emr_nurse_info_state.cpp"
