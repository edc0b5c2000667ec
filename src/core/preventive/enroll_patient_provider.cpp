/*
 * Gathers what an enrolment needs and sends it as one request. Choosing a type loads its packages,
 * choosing a package builds an activity for its services, and the service rows then edit those
 * activities in place by service id. Saving first asks saveRefusal, then copies the state into a
 * body and waits for the server. The two list loads each have their own slot, so a newer load of
 * one does not disturb the other.
 */
#include "core/preventive/enroll_patient_provider.h"

#include <utility>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/record.h"
#include "core/directory/service_repo.h"
#include "core/net/reply_message.h"
#include "core/nursing/nursing_records.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A new filter asks for page 0 of 100.
BaseFilter packagesOf(const QString& typeId) {
    BaseFilter filter;
    filter.setFilterAnd("typeId", "EQ", typeId.toStdString());
    return filter;
}

CreateCarePlanActivity freshActivity(const DateTime& start) {
    CreateCarePlanActivity activity;
    activity.frequency = "QD";
    activity.repeatCount = 1;
    activity.startDate = start;
    return activity;
}

// Gives nothing for text that is not a JSON object or that does not read as a practitioner. The
// read error is caught and logged here, so it does not reach the caller, which keeps the
// practitioner chosen before.
std::optional<Practitioner> practitionerOf(const QString& text) {
    const Json json = parseJsonOrDiscarded(text.toStdString());
    if (!json.is_object()) return std::nullopt;
    try {
        return Practitioner::fromJson(json);
    } catch (const RecordReadError& e) {
        diag::printError(std::string("EnrollPatientProvider: the practitioner does not read: ") + e.what());
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

EnrollPatientProvider::EnrollPatientProvider(std::vector<Patient> patients, QObject* parent)
    : QObject(parent), patients_(std::move(patients)), startDate_(Clock::now()) {
    // Not awaited: the slot leaves a closed dialog's holder alone.
    (void)loadPackageTypes();
}

const CreateCarePlanActivity* EnrollPatientProvider::activity(const std::string& serviceId) const {
    for (const auto& [id, activity] : activities_)
        if (id == serviceId) return &activity;
    return nullptr;
}

CreateCarePlanActivity* EnrollPatientProvider::findActivity(const std::string& serviceId) {
    for (auto& [id, activity] : activities_)
        if (id == serviceId) return &activity;
    return nullptr;
}

QCoro::Task<void> EnrollPatientProvider::loadPackageTypes() {
    const LoadSlot::Ticket ticket = types_.begin();
    BaseFilter filter;
    auto reply = co_await ServiceRepoImpl::instance().searchPackagesTypes(filter);
    if (!ticket || !reply.isSuccess || !reply.result) co_return;
    std::vector<DropdownItem> items;
    // A type without an id still gets an item, but one that carries no value; a missing name shows
    // as an empty label.
    for (const ServicePackageType& type : reply.result->data)
        items.emplace_back(QString::fromStdString(type.name.value_or("")),
                           type.id ? std::optional(QString::fromStdString(*type.id)) : std::nullopt);
    packageTypes_ = std::move(items);
    emit changed();
}

void EnrollPatientProvider::onChangePackageType(const QString& typeId) {
    // Must be set before getPackages is called, which reads the type as soon as it starts.
    packageTypeId_ = typeId;
    (void)getPackages();
    emit changed();
}

QCoro::Task<void> EnrollPatientProvider::getPackages() {
    if (!packageTypeId_) co_return;
    const LoadSlot::Ticket ticket = packagesSlot_.begin();
    loading_ = true;
    emit changed();
    const BaseFilter filter = HIS_LOCAL::packagesOf(*packageTypeId_);
    auto reply = co_await ServiceRepoImpl::instance().searchServicePackage(filter);
    // An overtaken load leaves loading_ alone: the newer load has set it and clears it with its
    // own reply. After the dialog has closed, no member may be touched at all.
    if (!ticket) co_return;  // a newer type's load or a closed dialog
    // A success without a result empties the list, while a failure keeps the packages already
    // there.
    if (reply.isSuccess) packages_ = reply.result ? std::move(reply.result->data) : std::vector<ServicePackage>();
    loading_ = false;
    emit changed();
}

// An id that is not in the list leaves no package and no activities, which saveRefusal then
// reports. The package is copied, so the choice survives a later load that replaces packages_.
void EnrollPatientProvider::onChangePackage(const QString& packageId) {
    selectedPackage_.reset();
    for (const ServicePackage& package : packages_)
        if (package.id && QString::fromStdString(*package.id) == packageId) {
            selectedPackage_ = package;
            break;
        }
    // Only the chosen package's services are sent.
    activities_.clear();
    if (selectedPackage_)
        for (const Service& service : selectedPackage_->services) {
            const std::string id = service.id.value_or("");
            // A service id that occurs twice gets one activity at its first place: the ids A, B, A
            // give A, B. This keeps findActivity, which returns the first match, unambiguous.
            // Services without an id share the key "".
            if (CreateCarePlanActivity* found = findActivity(id)) *found = HIS_LOCAL::freshActivity(startDate_);
            else activities_.emplace_back(id, HIS_LOCAL::freshActivity(startDate_));
        }
    emit changed();
}

void EnrollPatientProvider::onChangePractitioner(const QString& json) {
    auto chosen = HIS_LOCAL::practitionerOf(json);
    if (!chosen) return;
    practitioner_ = std::move(chosen);
    emit changed();
}

void EnrollPatientProvider::onChangeStartDate(const std::optional<DateTime>& date) {
    if (!date) return;
    startDate_ = *date;
    emit changed();
}

// The notice goes out even when the chosen package has no such service and nothing was changed.
void EnrollPatientProvider::onChangeFrequency(const QString& frequency, const std::string& serviceId) {
    if (CreateCarePlanActivity* found = findActivity(serviceId)) found->frequency = frequency.toStdString();
    emit changed();
}

void EnrollPatientProvider::setActivityStartDate(const std::string& serviceId, const std::optional<DateTime>& date) {
    if (!date) return;
    if (CreateCarePlanActivity* found = findActivity(serviceId)) found->startDate = *date;
}

void EnrollPatientProvider::setActivityRepeatCount(const std::string& serviceId, const QString& text) {
    CreateCarePlanActivity* found = findActivity(serviceId);
    if (!found) return;
    bool ok = false;
    // Takes whole numbers only: " 3 " gives 3, while "2.5" and an empty text are refused and fall
    // back to 1.
    const qlonglong count = text.trimmed().toLongLong(&ok);
    found->repeatCount = ok ? count : 1;
}

// The checks run in this order and the first that fails is the one reported. A chosen package
// without services passes the first check and stops at the second.
const char* EnrollPatientProvider::saveRefusal() const {
    if (!selectedPackage_) return "Please_select_a_package";
    if (activities_.empty()) return "Please_add_activities";
    if (!practitioner_) return "Please_select_a_practitioner";
    if (patients_.empty()) return "Please_select_patients";
    return nullptr;
}

// Copies the state without changing it. The plan carries startDate_ and each activity its own
// date, so the two can differ once either has been edited. The package's name becomes the title,
// or "" when no package is chosen.
CreateBodyCarePlan EnrollPatientProvider::body() const {
    const std::string title = selectedPackage_ ? selectedPackage_->name.value_or("") : std::string();
    CreateBodyCarePlan plan(activities_, std::string(), std::string("PREVENTIVE"), std::string(),
                            practitioner_ ? practitioner_->id : std::nullopt, startDate_, title);
    plan.baseType = "OUTPATIENT";
    std::vector<std::string> ids;
    // One entry per patient in the given order; a patient without an id is sent as "".
    for (const Patient& patient : patients_) ids.push_back(patient.id.value_or(""));
    plan.patientIds = std::move(ids);
    if (selectedPackage_) plan.packageId = selectedPackage_->id;
    return plan;
}

QCoro::Task<bool> EnrollPatientProvider::save() {
    // A second call while a request is running ends here without a popup, so one enrolment is not
    // sent twice.
    if (saving_) co_return false;
    if (const char* refusal = saveRefusal()) {
        (void)Ports::popup().error(QString::fromLatin1(refusal));
        co_return false;
    }
    // Saving takes no slot ticket, so this pointer is what tells, after the wait, whether the
    // object still exists.
    QPointer<EnrollPatientProvider> self(this);
    saving_ = true;
    // Built before the wait, so edits made while the request runs do not alter what is sent.
    CreateBodyCarePlan plans = body();
    const auto reply = co_await NursingRepoImpl::instance().createCarePlanMany(std::move(plans));
    if (!self) co_return false;  // the dialog closed: nothing is shown
    // Cleared on success and failure alike, so that a failed enrolment can be tried again.
    saving_ = false;
    if (reply.isSuccess) Notifier::success(translate("Patient_enrolled_successfully"));
    else (void)Ports::popup().error(replyMessageOr(reply, QString()));
    emit changed();
    co_return reply.isSuccess;
}

} // namespace his

#include "moc_enroll_patient_provider.cpp"
