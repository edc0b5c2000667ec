/*
 * Keeps the work list's two dates together with the search text made from them, and follows the
 * patients chosen in the application state. onChangeDate renews all three before it signals, so a
 * tab does not search with an old range. WorkListHandOver compares patient ids to report a
 * replaced list, and separately has a watcher open the booking drawer for the first patient handed
 * over.
 */
#include "core/emr/emr_order_list_provider.h"

#include "core/app/app_provider.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/hand_over_watcher.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/base/schema.h"
#include "core/patient/patient.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Order and missing ids are kept, so the same patients in another order count as a new list.
std::vector<std::optional<std::string>> idsOf(const std::vector<Patient>& patients) {
    std::vector<std::optional<std::string>> ids;
    ids.reserve(patients.size());
    for (const Patient& patient : patients) ids.push_back(patient.id);
    return ids;
}

Json drawerArguments(const Patient& patient) {
    Json arguments = Json::object();
    arguments["patient"] = patient.toJson();
    return arguments;
}

} // namespace HIS_LOCAL
} // namespace

void LcOpenEhrReferral::describe(Schema<LcOpenEhrReferral>& s) {
    using R = LcOpenEhrReferral;
    s.date("dateTime", &R::dateTime, DateRead::KeepZoneLenient)
        .field("department", &R::department)
        .field("specialty", &R::specialty)
        .field("referTo", &R::referTo)
        .field("appointmentStatus", &R::appointmentStatus)
        .field("reason", &R::reason)
        .field("emergency", &R::emergency)
        .field("notes", &R::notes);
}
HIS_RECORD_DEFAULTS(LcOpenEhrReferral)

EmrOrderListProvider::EmrOrderListProvider(QObject* parent)
    : QObject(parent), from_(Clock::today()), to_(Clock::today()), dateRange_(Helper::dateToBaseFilterBet(from_, to_)) {}

void EmrOrderListProvider::onChangeDate(const DateTime& from, const DateTime& to) {
    from_ = from;
    to_ = to;
    dateRange_ = Helper::dateToBaseFilterBet(from_, to_);
    emit changed();
}

// The list present at the start is noted as seen, so the first signal of the application state
// does not report it as a replacement.
WorkListHandOver::WorkListHandOver(AppProvider& app, QObject* parent)
    : QObject(parent), app_(&app), seen_(HIS_LOCAL::idsOf(app.patients())) {
    connect(&app, &AppProvider::changed, this, &WorkListHandOver::onAppChanged);
    // A list handed over before the work list opened is taken too.
    new HandOverWatcher(app, kPath,
                        [](std::vector<Patient> patients) {
                            // Not awaited: the drawer's answer is not used.
                            (void)openDialog(appointment_dialogs::kBookByPractitioner,
                                             HIS_LOCAL::drawerArguments(patients.front()));
                        },
                        this);
}

void WorkListHandOver::onAppChanged() {
    if (!app_) return;
    auto ids = HIS_LOCAL::idsOf(app_->patients());
    // The application state may signal for other reasons; equal ids mean the chosen patients
    // stayed the same.
    if (ids == seen_) return;
    // Stored before the signal, so a listener that changes the patients again is compared with the
    // new list.
    seen_ = std::move(ids);
    emit patientsReplaced();
}

} // namespace his

#include "moc_emr_order_list_provider.cpp"
