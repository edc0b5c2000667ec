/*
 * Builds a fixed sample physiotherapy plan in the constructor and turns it into the label and
 * value pairs and the day titles of the details screen. The two sample services are written as
 * JSON records first and then read through Service::fromJson. The plan sits in plan_ and no method
 * here changes it afterwards, so the reading methods can be called in any order. Texts translated
 * into the plan stay as they were when it was built, while the ward type and the status are
 * translated at each call.
 */
#include "core/day_service/physio_therapy_details_provider.h"

#include <utility>

#include "core/base/date_extensions.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kAsthmaDays = 3;
constexpr int kPulmonaryDays = 10;

// A stored record's base keys.
Json baseRecord(const char* id) {
    Json record = Json::object();
    record["id"] = id;
    record["dateCreated"] = "2024-01-15T09:00:00.000";
    record["voided"] = false;
    return record;
}

// The organization and the service type each appear twice, as an id and as a nested record, so "8"
// and "11" must stay the same in both places.
Json sampleRecord(const char* id, const std::string& name, const std::string& description, int minutes, int limit) {
    Json organization = baseRecord("8");
    organization["name"] = "Physiotherapy department";
    Json serviceType = baseRecord("11");
    serviceType["name"] = "Physiotherapy";
    Json record = baseRecord(id);
    record["name"] = name;
    record["description"] = description;
    record["maxAppointmentLimit"] = limit;
    record["durationMin"] = minutes;
    record["organizationId"] = "8";
    record["organization"] = std::move(organization);
    record["serviceTypeId"] = "11";
    record["serviceType"] = std::move(serviceType);
    record["specialities"] = Json::array();
    return record;
}

} // namespace HIS_LOCAL
} // namespace

PhysioTherapyPatientDetailsProvider::PhysioTherapyPatientDetailsProvider(const DateTime& now, QObject* parent)
    : QObject(parent), plan_(samplePlan(now)) {}

// An index other than 0 gives the pulmonary record, so there is no failing case.
Json PhysioTherapyPatientDetailsProvider::sampleServiceRecord(int which) {
    if (which == 0)
        return HIS_LOCAL::sampleRecord("35", translate("Sample_asthma_service").toStdString(),
                                       translate("Sample_asthma_service_description").toStdString(), 30, 15);
    return HIS_LOCAL::sampleRecord("38", translate("Sample_pulmonary_service").toStdString(),
                                   translate("Sample_pulmonary_service_description").toStdString(), 60, 8);
}

// The patient stays unset, which is why patientBlocks() must cope without one.
PhysioTherapyModelDemoModel PhysioTherapyPatientDetailsProvider::samplePlan(const DateTime& now) {
    PhysioTherapyModelDemoModel plan;
    plan.wardType = kWardType;
    Practitioner practitioner;
    practitioner.id = "0";
    practitioner.fullNAME = translate("Practitioner").toStdString();
    practitioner.practitionerRole.emplace_back(std::string("0"), std::string(kRole));
    plan.practitioner = std::move(practitioner);
    plan.startDate = now;
    // 10 × 86,400 = 864,000 seconds after the start. The length is set on its own and is not
    // worked out from the two dates.
    plan.endDate = now.addSeconds(kLength * kDaySeconds);
    plan.length = kLength;
    plan.services = {
        {Service::fromJson(sampleServiceRecord(0)), HIS_LOCAL::kAsthmaDays},
        {Service::fromJson(sampleServiceRecord(1)), HIS_LOCAL::kPulmonaryDays},
    };
    return plan;
}

std::vector<PhysioDetailsBlock> PhysioTherapyPatientDetailsProvider::patientBlocks() const {
    const std::optional<Patient>& patient = plan_.patient;
    // Two cases end in an empty text here: no patient at all, and a patient without a gender.
    const QString gender = patient ? QString::fromStdString(patient->gender.value_or("")) : QString();
    const QString age = patient && patient->age ? QString::number(*patient->age) : QString();
    return {
        {"Gender:", gender},
        {"Age:", age},
        {"Health record No.:", QString()},
        {"Ward type:", translate(plan_.wardType)},
        {"Diagnosis:", QString()},
    };
}

std::vector<PhysioDetailsBlock> PhysioTherapyPatientDetailsProvider::planBlocks() const {
    const auto day = [](const DateTime& value) {
        return QString::fromStdString(DateTimeFormatting::toStringFormatted(value, "yyyy-MM-dd"));
    };
    return {
        {"Start Date:", day(plan_.startDate)},
        {"End Date:", plan_.endDate ? day(*plan_.endDate) : QString()},
        {"Length of Duration:", QString::number(plan_.length)},
        {"Episode of care status:", translate("Active")},
    };
}

// A zero or negative length gives no day cards instead of a negative count.
int PhysioTherapyPatientDetailsProvider::dayCount() const { return plan_.length > 0 ? int(plan_.length) : 0; }

// The index counts from 0 and is not checked against dayCount(). With a start of 2026/12/21 08:15,
// index 2 adds 172,800 seconds and gives "Day 3 (2026/12/23 08:15)".
QString PhysioTherapyPatientDetailsProvider::dayTitle(int index) const {
    const DateTime day = plan_.startDate.addSeconds(std::int64_t(index) * kDaySeconds);
    return QStringLiteral("Day %1 (%2)")
        .arg(index + 1)
        .arg(QString::fromStdString(DateTimeFormatting::formatPattern(day, "yyyy/MM/dd HH:mm")));
}

} // namespace his
