#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/record.h"
#include "core/base/date_time.h"

namespace his {

struct AddressModelBig;

// One name entry of a person.
struct PersonName : BaseBody {
    HIS_RECORD_ROOT(PersonName)
    std::optional<std::string> firstName;
    std::optional<std::string> familyName;
    std::optional<std::string> lastName;
};

struct PersonIdentifier : BaseBody {
    HIS_RECORD_ROOT(PersonIdentifier)
    std::optional<std::string> identifier;
    std::optional<bool> preferred;
};

struct PersonAddress : BaseBody {
    HIS_RECORD_ROOT(PersonAddress)
    std::optional<std::string> ulid, use, type, text, line, city, cityCode, district, districtCode,
        state, stateCode, khoroo, khorooCode, postalCode, passportAddress;

    // The patient registry's form of the address.
    AddressModelBig toModelBig() const;
};

struct PersonEmail : BaseBody {
    HIS_RECORD_ROOT(PersonEmail)
    std::optional<std::string> use;
    std::optional<std::string> email;
};

struct PersonContact : BaseBody {
    HIS_RECORD_ROOT(PersonContact)
    std::optional<std::string> use;
    std::optional<std::string> phone;
};

struct PersonEmergencyContact : BaseBody {
    HIS_RECORD_ROOT(PersonEmergencyContact)
    std::optional<bool> commitee;
    std::optional<bool> getResult;
    std::optional<bool> decisionMaker;
    std::optional<std::string> fullName;
    std::optional<std::string> relationship;
    std::optional<std::string> phone;
};

struct PersonFamilyMember : BaseBody {
    HIS_RECORD_ROOT(PersonFamilyMember)
    std::optional<std::string> relation, firstName, lastName, nationalityId, phone;
};

// Base of patients and practitioners: names, identifiers, addresses, contacts and the display
// names derived from them.
struct Person : BaseTableRetire {
    HIS_RECORD(Person, BaseTableRetire)

    std::vector<PersonIdentifier> identifier;
    std::vector<PersonName> name;
    std::vector<PersonAddress> address;
    std::vector<PersonEmail> email;
    std::vector<PersonContact> contact;
    std::vector<PersonEmergencyContact> emergencyContact;
    std::optional<std::string> gender;
    std::optional<DateTime> birthdate;
    std::optional<std::string> imagePath;
    std::optional<std::string> fullNAME;  // "fullName" as the server spelled it
    std::optional<std::int64_t> age;
    std::optional<std::string> firstFirstName = std::string();  // from the first name entry
    std::optional<std::string> firstLastName = std::string();
    std::optional<std::string> lastName;
    std::optional<std::string> firstName;

    // Last name first in "mn", first name first otherwise; the stored full name when both are empty.
    std::string fullName() const;
    // One letter of the last name, ". ", the given name.
    std::string nameSm() const;
    // Two letters of the first entry's last name, ". ", its given name ("abvName").
    std::string abvName() const;
    // The "nameSm" key of toJson: up to two letters of the first entry's last name.
    std::string writtenNameSm() const;
    std::string getAddress() const;
    std::string getEmail() const;
    std::string getPhoneNumber() const;
};

} // namespace his
