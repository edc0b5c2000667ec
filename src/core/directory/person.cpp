/*
 * Maps a person and its parts to and from JSON and derives the display names, address, e-mail and
 * phone from them. Reading "name" also refreshes firstFirstName and firstLastName, which nameSm()
 * falls back on. On writing, several keys are computed anew by the methods below instead of being
 * copied from what was read. The methods favour the first entry of a list, so the order of entries
 * matters.
 */
#include "core/directory/person.h"

#include "core/base/schema.h"
#include "core/base/field_readers.h"
#include "core/store/injector.h"
#include "core/directory/registry_records.h"
#include "core/store/shared_pref.h"

namespace his {

namespace fr = field_readers;

void PersonName::describe(Schema<PersonName>& s) {
    s.field("firstName", &PersonName::firstName)
        .field("familyName", &PersonName::familyName)
        .field("lastName", &PersonName::lastName);
}
HIS_RECORD_DEFAULTS(PersonName)

void PersonIdentifier::describe(Schema<PersonIdentifier>& s) {
    s.field("identifier", &PersonIdentifier::identifier).field("preferred", &PersonIdentifier::preferred);
}
HIS_RECORD_DEFAULTS(PersonIdentifier)

void PersonAddress::describe(Schema<PersonAddress>& s) {
    using A = PersonAddress;
    s.field("ulid", &A::ulid)
        .field("use", &A::use)
        .field("type", &A::type)
        .field("text", &A::text)
        .field("line", &A::line)
        .field("city", &A::city)
        .field("cityCode", &A::cityCode)
        .field("district", &A::district)
        .field("districtCode", &A::districtCode)
        .field("state", &A::state)
        .field("stateCode", &A::stateCode)
        .field("khoroo", &A::khoroo)
        .field("khorooCode", &A::khorooCode)
        .field("postalCode", &A::postalCode)
        .field("passportAddress", &A::passportAddress);
}
HIS_RECORD_DEFAULTS(PersonAddress)

AddressModelBig PersonAddress::toModelBig() const {
    // The levels shift by name: use fills type, state fills country, city fills aimagCity, and the
    // free text fills apartment. The address's own type, its line and its codes are not carried
    // over.
    AddressModelBig out;
    out.type = use;
    out.country = state;
    out.aimagCity = city;
    out.soumDistrict = district;
    out.bagKhoroo = khoroo;
    out.apartment = text;
    return out;
}

void PersonEmail::describe(Schema<PersonEmail>& s) {
    s.field("use", &PersonEmail::use).field("email", &PersonEmail::email);
}
HIS_RECORD_DEFAULTS(PersonEmail)

void PersonContact::describe(Schema<PersonContact>& s) {
    s.field("use", &PersonContact::use).field("phone", &PersonContact::phone);
}
HIS_RECORD_DEFAULTS(PersonContact)

void PersonEmergencyContact::describe(Schema<PersonEmergencyContact>& s) {
    using E = PersonEmergencyContact;
    s.field("commitee", &E::commitee)
        .field("getResult", &E::getResult)
        .field("decisionMaker", &E::decisionMaker)
        .field("fullName", &E::fullName)
        .field("relationship", &E::relationship)
        .field("phone", &E::phone);
}
HIS_RECORD_DEFAULTS(PersonEmergencyContact)

void PersonFamilyMember::describe(Schema<PersonFamilyMember>& s) {
    using F = PersonFamilyMember;
    s.field("relation", &F::relation)
        .field("firstName", &F::firstName)
        .field("lastName", &F::lastName)
        .field("nationalityId", &F::nationalityId)
        .field("phone", &F::phone);
}
HIS_RECORD_DEFAULTS(PersonFamilyMember)

namespace {

// A list whose non-object elements read as empty entries.
template <class T> std::vector<T> personLenientList(const Json& v) {
    // Only the elements are treated leniently; a value that is not a list, null included, throws.
    if (!v.is_array()) throw JsonTypeMismatch{"list"};
    std::vector<T> out;
    out.reserve(v.size());
    // The list [{...}, null, 5] gives three entries, the last two empty. Keeping their places
    // matters, because callers take the first entry as the main one.
    for (const auto& e : v) out.push_back(e.is_object() ? T::fromJson(e) : T{});
    return out;
}

std::string personLanguage() {
    // Without stored preferences the language is "en", so names can be built before the
    // preferences are set up.
    auto& injector = Injector::instance();
    return injector.hasSharedPref() ? injector.sharedPref().getLanguage() : std::string("en");
}

// An unset text becomes JSON null, whereas a set but empty one stays "".
Json personOptText(const std::optional<std::string>& v) { return v ? Json(*v) : Json(); }

} // namespace

// The derived keys are computed from the methods below when the record is written. Note that the
// key "nameSm" is filled by writtenNameSm(), not by nameSm(), and that the two can give different
// texts for one person.
void Person::describe(Schema<Person>& s) {
    s.field("identifier", &Person::identifier)
        .custom(
            "name",
            [](Person& p, const Json& v) {
                p.name = personLenientList<PersonName>(v);
                // An empty list gives empty texts, which are written as "". A first entry that
                // lacks a name gives an unset value, which is written as null.
                if (p.name.empty()) {
                    p.firstFirstName = std::string();
                    p.firstLastName = std::string();
                } else {
                    p.firstFirstName = p.name.front().firstName;
                    p.firstLastName = p.name.front().lastName;
                }
            },
            [](const Person& p, Json& out) {
                out = JsonCodec<std::vector<PersonName>>::write(p.name);
                return true;
            })
        .field("address", &Person::address)
        .field("email", &Person::email)
        .field("contact", &Person::contact)
        .custom(
            "emergencyContact",
            [](Person& p, const Json& v) { p.emergencyContact = personLenientList<PersonEmergencyContact>(v); },
            [](const Person& p, Json& out) {
                out = JsonCodec<std::vector<PersonEmergencyContact>>::write(p.emergencyContact);
                return true;
            })
        .field("gender", &Person::gender)
        .date("birthdate", &Person::birthdate, DateRead::KeepZone)
        .field("imagePath", &Person::imagePath)
        .custom(
            "fullName", [](Person& p, const Json& v) { p.fullNAME = JsonCodec<std::string>::read(v); },
            [](const Person& p, Json& out) {
                // Reading and writing differ here: the text read goes to fullNAME, but the text
                // written is built by fullName(), which uses fullNAME only when it finds no other
                // name.
                out = p.fullName();
                return true;
            })
        .custom(
            "age", [](Person& p, const Json& v) { p.age = fr::wholeNumber(v); },
            [](const Person& p, Json& out) {
                out = p.age ? Json(*p.age) : Json();
                return true;
            })
        .custom("firstFirstName", nullptr,
                [](const Person& p, Json& out) {
                    // There is no reader, so an incoming "firstFirstName" does not set the member;
                    // the "name" reader above does.
                    out = personOptText(p.firstFirstName);
                    return true;
                })
        .custom("firstLastName", nullptr,
                [](const Person& p, Json& out) {
                    out = personOptText(p.firstLastName);
                    return true;
                })
        .derived("abvName", [](const Person& p) { return Json(p.abvName()); })
        .derived("firstContactNumber", [](const Person& p) { return Json(p.getPhoneNumber()); })
        .derived("firstEmail", [](const Person& p) { return Json(p.getEmail()); })
        .derived("nameSm", [](const Person& p) { return Json(p.writtenNameSm()); })
        .derived("firstAddress", [](const Person& p) { return Json(p.getAddress()); })
        .field("firstName", &Person::firstName)
        .field("lastName", &Person::lastName);
}
HIS_RECORD_DEFAULTS(Person)

std::string Person::fullName() const {
    std::string first, last;
    // Once there is a name entry, the plain firstName and lastName are ignored, even if the entry
    // itself is empty.
    if (!name.empty()) {
        first = name.front().firstName.value_or("");
        last = name.front().lastName.value_or("");
    } else {
        first = firstName.value_or("");
        last = lastName.value_or("");
    }
    if (first.empty() && last.empty()) return fullNAME.value_or("");
    // First name "Anna" and last name "Berg" give "Berg Anna" in "mn" and "Anna Berg" in any other
    // language.
    return personLanguage() == "mn" ? last + " " + first : first + " " + last;
}

std::string Person::nameSm() const {
    // The person's own lastName wins over the one copied from the first entry. Both choices are
    // members of one type, so the reference binds to a member and not to a temporary.
    const std::optional<std::string>& l = lastName ? lastName : firstLastName;
    std::string initial;
    // Last name "Berg" gives "B"; an absent or one-character name gives firstLastName uncut.
    // Lengths go through charCount and firstChars because cutting by bytes would split a Cyrillic
    // letter in UTF-8.
    if (!l || fr::charCount(*l) < 2) initial = firstLastName.value_or("");
    else initial = fr::firstChars(*l, 1);
    const std::optional<std::string>& f = firstName ? firstName : firstFirstName;
    return initial + ". " + f.value_or("");
}

std::string Person::abvName() const {
    // "Berg" and "Anna" give "Be. Anna". With no entry, or a last name under two characters, the
    // full name is used instead.
    if (!name.empty()) {
        const std::string last = name.front().lastName.value_or("");
        if (fr::charCount(last) >= 2)
            return fr::firstChars(last, 2) + ". " + name.front().firstName.value_or("");
    }
    return fullName();
}

std::string Person::writtenNameSm() const {
    if (name.empty()) return fullName();
    const std::string last = name.front().lastName.value_or("");
    // Short last names are kept whole, unlike in abvName(): "B" and "Anna" give "B. Anna" here but
    // the full name there.
    const std::string initial = fr::charCount(last) <= 2 ? last : fr::firstChars(last, 2);
    return initial + ". " + name.front().firstName.value_or("");
}

std::string Person::getAddress() const {
    if (address.empty()) return {};
    const auto& a = address.front();
    std::string out;
    // This order is the order of the output. The free text is not part of it, and the pointers
    // spare copying the optionals.
    for (const auto* part : {&a.city, &a.state, &a.khoroo, &a.district, &a.line}) {
        // Unset and empty parts are skipped before the separator is added, so city "X" and
        // district "Y" alone give "X, Y" with no stray comma.
        if (!*part || (*part)->empty()) continue;
        if (!out.empty()) out += ", ";
        out += **part;
    }
    return out;
}

std::string Person::getEmail() const {
    if (email.empty()) return {};
    // Person entries have a real email member, unlike those of Organization, which keep the text
    // in phone.
    return email.front().email.value_or("");
}

std::string Person::getPhoneNumber() const {
    if (contact.empty()) return {};
    return contact.front().phone.value_or("");
}

} // namespace his
