#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/base_bodies.h"
#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/directory/person.h"
#include "core/base/date_time.h"
#include "core/base/json_record.h"

namespace his {

// An identifier entry as the registration form may hold it (not carried by the body).
struct Identifier : BaseBody {
    HIS_RECORD_ROOT(Identifier)
    std::optional<std::string> ulid;
    std::optional<std::string> identifier;
    std::optional<bool> preferred;
};

// The full registration of a new patient; kept for a resend when it fails offline.
struct CreateBodyPatient : CreateBody {
    HIS_RECORD(CreateBodyPatient, CreateBody)
    CreateBodyPatient() : CreateBody(RequestType::patientCreate) {}

    std::optional<std::string> nationalityId;
    std::optional<std::string> civilId;
    bool isEmergency = false;
    std::optional<bool> isForeign;
    std::optional<Json> numberOfFamilies;  // a JSON number as given
    std::optional<std::string> patientClass;
    std::optional<std::string> nationality;
    std::optional<std::string> ethnicity;
    std::optional<DateTime> birthTime;
    std::optional<bool> isBirthDateAccurate;
    std::optional<std::string> maritalStatus;
    std::optional<bool> isDeceased;
    std::optional<std::string> degree;
    std::optional<std::string> occupation;
    std::optional<std::string> work;
    std::optional<std::string> job;
    std::optional<std::string> birthDate;  // as the form gives it
    std::optional<bool> isQorvane;
    std::optional<bool> verified;
    std::optional<std::string> category;
    std::optional<std::string> imagePath;
    std::optional<DateTime> fetchDateXyp;  // set when the data came from the citizen-data exchange
    std::optional<std::string> consentPdf;
    std::optional<bool> isConsent;
    std::optional<Json> estimatedAge;  // a JSON number as given
    std::optional<std::string> bloodGroup;
    std::optional<std::string> gender;
    std::vector<PersonName> name;
    std::vector<PersonAddress> address;
    std::vector<PersonEmail> email;
    std::vector<PersonContact> contact;
    std::vector<PersonEmergencyContact> emergencyContact;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::optional<std::string> phoneNumber;
    std::optional<std::string> militaryCategory;
    std::optional<std::string> affiliation;
    std::optional<std::string> positionTitle;
    std::optional<std::string> selectedCategory;
    std::optional<std::vector<PersonFamilyMember>> familyMembers;
    std::optional<std::string> emdType;

    // True exactly when the data came from the citizen-data exchange.
    bool isHur() const { return fetchDateXyp.has_value(); }

    // What the emergency department's quick registration knows of a patient.
    struct Emergency {
        std::optional<std::string> nationalityId;
        bool isForeign = false;
        std::optional<std::string> gender;
        std::int64_t estimatedAge = 0;
        std::optional<std::string> birthDate;  // ISO-8601 text
        std::vector<PersonName> name;
        std::vector<PersonContact> contact;
        bool isEmergency = true;
    };
    // The registration from those values; the address, e-mail and emergency-contact lists are
    // empty and every other field keeps its default.
    static CreateBodyPatient emergencyRegistration(Emergency values);
};

// A change of an existing patient. Every key is written; the request drops the empty ones.
struct UpdateBodyPatient : BaseBody {
    HIS_RECORD(UpdateBodyPatient, BaseBody)
    std::optional<std::string> patientId;
    std::optional<std::string> nationalityId;
    std::optional<std::string> nationality;
    std::optional<std::string> ethnicity;
    std::optional<std::string> bloodGroup;
    std::optional<std::string> maritalStatus;
    std::optional<std::string> imagePath;
    std::optional<std::string> degree;
    std::optional<bool> isConsent;
    std::optional<std::string> occupation;
    std::optional<std::string> work;
    std::optional<std::string> job;
    std::optional<bool> verified;
    std::optional<std::vector<PersonName>> name;
    std::optional<std::vector<PersonAddress>> address;
    std::optional<std::vector<PersonEmail>> email;
    std::optional<std::vector<PersonContact>> contact;
    std::optional<std::vector<PersonEmergencyContact>> emergencyContact;
    std::optional<std::string> gender;
    std::optional<DateTime> birthDate;
    std::optional<bool> isForeign;
    std::optional<std::int64_t> numberOfFamilies;
    std::optional<std::string> blackListReason;
    std::optional<std::string> consentPdf;
    std::optional<std::string> emdType;
};

struct CreateBodyQuickCreate : BaseBody {
    HIS_RECORD(CreateBodyQuickCreate, BaseBody)
    std::optional<std::string> nationalityId;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::optional<std::string> gender;
    std::optional<std::int64_t> age;
    std::optional<std::string> birthDate;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<bool> foreign;
};

// The register-number check.
struct CreateBodyRegister : BaseBody {
    HIS_RECORD(CreateBodyRegister, BaseBody)
    std::optional<std::string> registerNumber;
};

// Both steps of the citizen-data download: the code request and its confirmation.
struct CreateBodyXyp : BaseBody {
    HIS_RECORD(CreateBodyXyp, BaseBody)
    std::optional<std::string> nationalityId;
    std::optional<std::string> civilId;
    std::optional<std::string> phoneNumber;
    std::optional<std::string> otp;
};

struct MergeBody : BaseBody {
    HIS_RECORD(MergeBody, BaseBody)
    std::optional<std::string> primaryPatientId;    // the record that survives
    std::optional<std::string> secondaryPatientId;  // the record merged into it
};

struct UpdateMergeRequest : BaseBody {
    HIS_RECORD(UpdateMergeRequest, BaseBody)
    std::optional<std::string> primaryPatientId;
    std::optional<std::string> secondaryPatientId;
};

// A patient's new portal password with the one-time code it was asked with.
struct AuthCreatePasswordCreateBody : BaseBody {
    HIS_BODY(AuthCreatePasswordCreateBody, BaseBody)
    std::optional<std::string> code;
    std::optional<std::string> pass;
};

// A consent form template as the server keeps it. Only read and shown.
struct ConsentFormBody : BaseTableVoid {
    HIS_RECORD(ConsentFormBody, BaseTableVoid)
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> content;
    std::optional<std::string> risks;
    std::optional<std::string> complications;
    std::optional<std::string> additionalSurgery;
    std::optional<std::string> alternativeSurgery;
    std::optional<std::string> benefit;
    std::optional<std::string> type;
};

struct AddressModelBig;

// A registry address row as the patient's address entry.
PersonAddress createPatientAddress(const AddressModelBig& row);

} // namespace his
