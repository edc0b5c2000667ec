/*
 * Maps patient, merge and register records to and from JSON and derives the names and ages shown
 * for a patient. Each describe registers fields by key, then replaces single readers or writers
 * where the plain mapping does not fit. Two age texts exist: the "fullAge" key is written from the
 * stored ageDuration, while Patient::getFullAge computes one from the birth date. Both end in
 * patientAgeText, which gives them the same layout.
 */
#include "core/patient/patient.h"

#include "core/base/schema.h"
#include "core/base/field_readers.h"
#include "core/base/clock.h"
#include "core/store/translator.h"

namespace his {

namespace {
std::string patientTr(const char* key) { return translate(key).toStdString(); }

// Only the years label varies: AgeDuration passes "Age" and Patient passes "Years", while months
// and days share their labels.
std::string patientAgeText(std::int64_t years, const char* yearsKey, std::int64_t months,
                           std::int64_t days) {
    return std::to_string(years) + " " + patientTr(yearsKey) + " " + std::to_string(months) + " " +
           patientTr("Months") + " " + std::to_string(days) + " " + patientTr("Days");
}

// A missing text becomes a default Json, so it stays distinct from a text that is present but
// empty.
Json patientOptText(const std::optional<std::string>& v) { return v ? Json(*v) : Json(); }
} // namespace

void AgeDuration::describe(Schema<AgeDuration>& s) {
    s.field("years", &AgeDuration::years)
        .field("months", &AgeDuration::months)
        .field("days", &AgeDuration::days);
}
HIS_RECORD_DEFAULTS(AgeDuration)

std::string AgeDuration::getFullAge() const {
    return patientAgeText(years.value_or(0), "Age", months.value_or(0), days.value_or(0));
}

// The fields set in the body belong to the base class, and C++ lets a constructor's initializer
// list name only its own members and bases; hence only nationalityId is initialized above.
Patient::Patient(std::optional<std::string> id_, std::vector<PersonName> name_,
                 std::optional<std::string> firstName_, std::optional<std::string> gender_,
                 std::optional<DateTime> birthdate_, std::optional<std::string> nationalityId_)
    : nationalityId(std::move(nationalityId_)) {
    id = std::move(id_);
    name = std::move(name_);
    firstName = std::move(firstName_);
    gender = std::move(gender_);
    birthdate = std::move(birthdate_);
    retired = false;
}

// The overrides at the end find fields by key and use the result at once, so registerNumber and
// phoneNumber must be registered before their readers are removed, and a key renamed in one place
// must be renamed in the other.
void Patient::describe(Schema<Patient>& s) {
    using P = Patient;
    // Reading goes through textOf rather than the plain field mapping. The writer returns true
    // even without an id, so the key is still written.
    s.custom(
         "patientId", [](P& p, const Json& v) { p.patientId = field_readers::textOf(v); },
         [](const P& p, Json& out) {
             out = patientOptText(p.patientId);
             return true;
         })
        .field("patientClass", &P::patientClass)
        .field("rdNumber", &P::rdNumber)
        .field("civilId", &P::civilId)
        .field("nationalityId", &P::nationalityId)
        .field("nationality", &P::nationality)
        .field("ethnicity", &P::ethnicity)
        .field("bloodGroup", &P::bloodGroup)
        .date("birthTime", &P::birthTime, DateRead::KeepZone)
        .field("isBirthDateAccurate", &P::isBirthDateAccurate)
        .field("isDead", &P::isDead)
        .date("deathDate", &P::deathDate, DateRead::KeepZone)
        .field("isDeathDateEstimated", &P::isDeathDateEstimated)
        .field("causeOfDeath", &P::causeOfDeath)
        .field("maritalStatus", &P::maritalStatus)
        .field("isDeceased", &P::isDeceased)
        .field("degree", &P::degree)
        .field("occupation", &P::occupation)
        .field("work", &P::work)
        .field("job", &P::job)
        .field("isInsured", &P::isInsured)
        .field("insuranceAgencies", &P::insuranceAgencies)
        .field("status", &P::status)
        .field("category", &P::category)
        .field("isQorvane", &P::isQorvane)
        .field("isHur", &P::isHur)
        .field("isConsent", &P::isConsent)
        .field("ehrId", &P::ehrId)
        .field("numberOfFamilies", &P::numberOfFamilies)
        .field("isForeign", &P::isForeign)
        .field("ageDuration", &P::ageDuration)
        .field("code", &P::code)
        .field("birthDate", &P::birthDate)
        .field("isEmergency", &P::isEmergency)
        .field("registerNumber", &P::registerNumber)
        .field("phoneNumber", &P::phoneNumber)
        .derived("userRole", [](const P&) { return Json("Role /PATIENT/"); })
        .field("createdAt", &P::createdAt)
        .field("dietaryPreference", &P::dietaryPreference)
        .field("foodIntolerance", &P::foodIntolerance)
        .field("foodAllergy", &P::foodAllergy)
        .field("height", &P::height)
        .field("weight", &P::weight)
        .field("verified", &P::verified)
        .field("waistCircumference", &P::waistCircumference)
        .field("idealWeight", &P::idealWeight)
        .field("bmi", &P::bmi)
        .field("isEMD", &P::isEMD)
        .field("blackListReason", &P::blackListReason)
        .field("consentPdf", &P::consentPdf)
        .derived("fullAge",
                 [](const P& p) { return p.ageDuration ? Json(p.ageDuration->getFullAge()) : Json(); })
        .field("phone", &P::phone)
        .field("emdType", &P::emdType)
        .field("familyMembers", &P::familyMembers);

    // Written but never read.
    for (const char* key : {"registerNumber", "phoneNumber"}) s.fieldFor(key)->read = nullptr;

    // Person keys written again in their place with the patient's values.
    s.fieldFor("firstFirstName")->write = [](const P& p, Json& out) {
        out = p.shownFirstName();
        return true;
    };
    s.fieldFor("firstLastName")->write = [](const P& p, Json& out) {
        out = p.shownLastName();
        return true;
    };
    s.fieldFor("age")->write = [](const P& p, Json& out) {
        out = p.ageValue();
        return true;
    };
}
HIS_RECORD_DEFAULTS(Patient)

std::string Patient::shownFirstName() const { return firstName ? *firstName : firstFirstName.value_or(""); }
// Only presence is tested: a last name that is set but empty is shown empty, and firstLastName is
// not consulted. shownFirstName works the same way.
std::string Patient::shownLastName() const { return lastName ? *lastName : firstLastName.value_or(""); }
Json Patient::ageValue() const {
    const auto years = shownAge();
    return years ? Json(*years) : Json("");
}

// The birth date plays no part here. With no age and an ageDuration of 34 years the answer is 34;
// an ageDuration holding only months gives none.
std::optional<std::int64_t> Patient::shownAge() const {
    if (age) return age;
    if (ageDuration && ageDuration->years) return ageDuration->years;
    return std::nullopt;
}

std::string Patient::getFullAge() const {
    if (!birthdate) return {};
    // A dead patient without a death date is aged up to now.
    const DateTime end = isDead.value_or(false) && deathDate ? *deathDate : Clock::now();
    // Plain calendar differences, which may be negative until the two steps below borrow. From
    // 2000-05-20 to 2024-03-10 they are 24 years, -2 months and -10 days.
    std::int64_t years = end.year() - birthdate->year();
    std::int64_t months = end.month() - birthdate->month();
    std::int64_t days = end.day() - birthdate->day();
    // Borrows a year when this year's birthday has not come yet, giving 23 years and 10 months in
    // the example. The test for equal months matters: without it, a birthday later in the same
    // month would end at -1 months after the next step.
    if (months < 0 || (months == 0 && days < 0)) {
        months += 12;
        years -= 1;
    }
    // Borrows a month at a flat 30 days whatever its real length, so the example ends at 23 years,
    // 9 months and 20 days. This must follow the year step, whose test needs the unadjusted days.
    if (days < 0) {
        months -= 1;
        days += 30;
    }
    return patientAgeText(years, "Years", months, days);
}

// Only the exact text "FEMALE" gives "Mrs. "; a missing gender or another spelling gives "Mr. ".
std::string Patient::getNameWithTitle() const {
    return (gender && *gender == "FEMALE" ? "Mrs. " : "Mr. ") + fullName();
}

void MergeRequest::describe(Schema<MergeRequest>& s) {
    using M = MergeRequest;
    s.remove("creatorUser").remove("modifierUser").moveToEnd({"uuid", "voidReason", "voided"});
    s.field("primaryPatientId", &M::primaryPatientId)
        .field("primaryPatient", &M::primaryPatient)
        .field("secondaryPatientId", &M::secondaryPatientId)
        .field("secondaryPatient", &M::secondaryPatient)
        .field("status", &M::status)
        .field("processedDate", &M::processedDate);
    // The patients are left out of the map when missing.
    s.fieldFor("primaryPatient")->write = [](const M& m, Json& out) {
        // The writer's return value decides whether the key appears: false leaves it out, unlike
        // the Patient writers above, which return true in each case.
        if (!m.primaryPatient) return false;
        out = m.primaryPatient->toJson();
        return true;
    };
    s.fieldFor("secondaryPatient")->write = [](const M& m, Json& out) {
        if (!m.secondaryPatient) return false;
        out = m.secondaryPatient->toJson();
        return true;
    };
}
HIS_RECORD_DEFAULTS(MergeRequest)

void BirthdayResponse::describe(Schema<BirthdayResponse>& s) {
    s.field("years", &BirthdayResponse::years)
        .field("months", &BirthdayResponse::months)
        .field("days", &BirthdayResponse::days);
}
HIS_RECORD_DEFAULTS(BirthdayResponse)

void RegisterResponse::describe(Schema<RegisterResponse>& s) {
    s.field("age", &RegisterResponse::age)
        .field("birthDate", &RegisterResponse::birthDate)
        .field("gender", &RegisterResponse::gender)
        .field("birthdayAgo", &RegisterResponse::birthdayAgo);
    // Replaces the writer set up by the registration above, so it has to come after it; the other
    // three fields keep their plain mapping.
    s.fieldFor("birthdayAgo")->write = [](const RegisterResponse& r, Json& out) {
        if (!r.birthdayAgo) return false;
        out = r.birthdayAgo->toJson();
        return true;
    };
}
HIS_RECORD_DEFAULTS(RegisterResponse)

} // namespace his
