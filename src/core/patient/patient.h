#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/directory/person.h"
#include "core/directory/reference_records.h"
#include "core/patient/patient_statuses.h"
#include "core/base/date_time.h"

namespace his {

// The age as the server computes it.
struct AgeDuration : BaseBody {
    HIS_RECORD_ROOT(AgeDuration)
    std::optional<std::int64_t> years;
    std::optional<std::int64_t> months;
    std::optional<std::int64_t> days;

    // "<years> <Age> <months> <Months> <days> <Days>", translated; a count left out shows as 0.
    std::string getFullAge() const;
};

struct Patient : Person {
    HIS_RECORD(Patient, Person)
    Patient() = default;
    // A patient known from code; `retired` starts false.
    explicit Patient(std::optional<std::string> id, std::vector<PersonName> name = {},
                     std::optional<std::string> firstName = std::nullopt,
                     std::optional<std::string> gender = std::nullopt,
                     std::optional<DateTime> birthdate = std::nullopt,
                     std::optional<std::string> nationalityId = std::nullopt);

    std::optional<std::string> patientId;
    std::optional<std::string> patientClass;
    std::optional<std::string> rdNumber;
    std::optional<std::string> civilId;
    std::optional<std::string> nationalityId;
    std::optional<std::string> nationality;
    std::optional<std::string> ethnicity;
    std::optional<std::string> bloodGroup;
    std::optional<DateTime> birthTime;
    std::optional<bool> isBirthDateAccurate;
    std::optional<bool> isDead;
    std::optional<DateTime> deathDate;
    std::optional<bool> isDeathDateEstimated;
    std::optional<std::string> causeOfDeath;
    std::optional<std::string> maritalStatus;
    std::optional<bool> isDeceased;
    std::optional<std::string> degree;
    std::optional<std::string> occupation;
    std::optional<std::string> work;
    std::optional<std::string> job;
    std::optional<bool> isInsured;
    std::vector<InsuranceAgency> insuranceAgencies;
    std::optional<std::string> status;
    std::optional<std::string> category;
    std::optional<bool> isQorvane;
    std::optional<bool> isHur;
    std::optional<bool> isConsent;
    std::optional<std::string> ehrId;
    std::optional<std::int64_t> numberOfFamilies;
    std::optional<bool> isForeign;
    std::optional<AgeDuration> ageDuration;
    std::optional<std::string> code;
    std::optional<std::string> birthDate;  // the server's text, apart from `birthdate`
    std::optional<bool> isEmergency;
    std::optional<std::string> registerNumber;  // not read
    std::optional<std::string> phoneNumber;     // not read
    std::optional<std::string> createdAt;
    std::optional<std::string> dietaryPreference;
    std::optional<std::string> foodIntolerance;
    std::optional<std::string> foodAllergy;
    std::optional<std::string> height;
    std::optional<std::string> weight;
    std::optional<bool> verified;
    std::optional<std::string> waistCircumference;
    std::optional<std::string> idealWeight;
    std::optional<std::string> bmi;
    std::optional<bool> isEMD;
    std::optional<std::string> blackListReason;
    std::optional<std::string> consentPdf;
    std::optional<std::string> phone;
    std::optional<std::string> emdType;
    std::vector<PersonFamilyMember> familyMembers;

    // The age from `birthdate` up to now (or the death date), translated; "" without a birth date.
    std::string getFullAge() const;
    // The names and the age as the record writes them under "firstFirstName", "firstLastName"
    // and "age": the patient's own first and last name, else the first name entry's; the age the
    // server gave, else the years of `ageDuration`, else none.
    std::string shownFirstName() const;
    std::string shownLastName() const;
    std::optional<std::int64_t> shownAge() const;
    // The age as the map holds it: shownAge, or "" when unknown.
    Json ageValue() const;
    // "Mrs. " or "Mr. " and the full name.
    std::string getNameWithTitle() const;
};

// A request to merge two patient records.
struct MergeRequest : BaseTableVoid {
    HIS_RECORD(MergeRequest, BaseTableVoid)
    std::optional<std::string> primaryPatientId;
    std::optional<Patient> primaryPatient;
    std::optional<std::string> secondaryPatientId;
    std::optional<Patient> secondaryPatient;
    std::optional<std::string> status;
    std::optional<std::string> processedDate;
};

struct BirthdayResponse : BaseBody {
    HIS_RECORD_ROOT(BirthdayResponse)
    std::optional<std::int64_t> years;
    std::optional<std::int64_t> months;
    std::optional<std::int64_t> days;
};

// The server's reading of a national register number.
struct RegisterResponse : BaseBody {
    HIS_RECORD_ROOT(RegisterResponse)
    std::optional<std::int64_t> age;
    std::optional<std::string> birthDate;
    std::optional<std::string> gender;
    std::optional<BirthdayResponse> birthdayAgo;  // written only when present
};

} // namespace his
