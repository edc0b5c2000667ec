/*
 * Ties the members of the patient request bodies, and of a consent form record, to their JSON
 * keys. Each describe function registers its keys with a Schema. A key with a member behind it
 * goes through calls such as field or date, while derived gives a key a computed value. readAs,
 * readFrom and assemble change how a key is read when the form's shape differs from the body's.
 * CreateBodyPatient leans on these to turn flat form values such as lastName and phoneNumber into
 * list entries; the other types map keys to members almost one for one.
 */
#include "core/patient/patient_bodies.h"

#include "core/base/body_schema.h"
#include "core/base/json_text.h"
#include "core/directory/registry_records.h"

namespace his {

// CreateBodyPatient reads its "identifier" key as a list of these and then drops the result, so
// there this description serves to check the shape and not to carry data.
void Identifier::describe(Schema<Identifier>& s) {
    s.field("ulid", &Identifier::ulid)
        .field("identifier", &Identifier::identifier)
        .field("preferred", &Identifier::preferred);
}
HIS_RECORD_DEFAULTS(Identifier)

PersonAddress createPatientAddress(const AddressModelBig& big) {
    // A missing part becomes empty text, not an absent member: a row that holds just aimagCity
    // gives an address with city set and the other five parts present but empty.
    PersonAddress a;
    a.use = big.type.value_or("");
    a.text = big.apartment.value_or("");
    a.city = big.aimagCity.value_or("");
    a.district = big.soumDistrict.value_or("");
    a.state = big.country.value_or("");
    a.khoroo = big.bagKhoroo.value_or("");
    return a;
}

// Read from the registration form's flat value map: date-times as ISO-8601 text, records as
// their JSON objects, the choices with their "|LABEL" and "|CONTROLLER" companions.
void CreateBodyPatient::describe(Schema<CreateBodyPatient>& s) {
    using B = CreateBodyPatient;
    // Json() is null, so a key derived with this has no value of its own to write. Here that is
    // "insuranceIds", whose list is read and then dropped.
    const auto none = [](const B&) { return Json(); };
    s.field("nationalityId", &B::nationalityId)
        .field("civilId", &B::civilId)
        .field("isEmergency", &B::isEmergency)
        .field("isForeign", &B::isForeign);
    // body::number takes the schema as an argument, so the chain has to stop above and go on from
    // its result.
    body::number(s, "numberOfFamilies", &B::numberOfFamilies)
        .field("patientClass", &B::patientClass)
        .field("nationality", &B::nationality)
        .field("ethnicity", &B::ethnicity)
        .date("birthTime", &B::birthTime, DateRead::KeepZoneLenient)
        .field("isBirthDateAccurate", &B::isBirthDateAccurate)
        .field("maritalStatus", &B::maritalStatus)
        .field("isDeceased", &B::isDeceased)
        .field("degree", &B::degree)
        .field("occupation", &B::occupation)
        .field("work", &B::work)
        .field("job", &B::job)
        .derived("insuranceIds", none)
        .readAs<std::vector<std::string>>("insuranceIds", [](B&, std::vector<std::string>) {})  // checked only
        .field("birthDate", &B::birthDate)
        .field("isQorvane", &B::isQorvane)
        .derived("isHur", [](const B& b) { return Json(b.isHur()); })
        .field("verified", &B::verified)
        .field("category", &B::category)
        .field("imagePath", &B::imagePath)
        .date("fetchDateXyp", &B::fetchDateXyp)
        // A date-time value and ISO-8601 text alike; anything else gives no value.
        .readAs<Json>("fetchDateXyp", [](B& b, Json v) { b.fetchDateXyp = DateTime::parseIso(textForm(v)); })
        .field("consentPdf", &B::consentPdf)
        .field("isConsent", &B::isConsent);
    // The readFrom that follows names two source keys, so a form that says "age" can fill this
    // member too, while the body's own key stays "estimatedAge".
    body::number(s, "estimatedAge", &B::estimatedAge)
        .readFrom("estimatedAge", {"estimatedAge", "age"})
        .field("bloodGroup", &B::bloodGroup)
        .field("gender", &B::gender)
        .field("name", &B::name)
        .assemble("name",
                  [](B& b, const FormMap& form) {
                      // The whole entry hangs on lastName. A form with only firstName adds no
                      // name, while one with only lastName adds an entry whose firstName and
                      // familyName are absent.
                      const auto last = form.get<std::string>("lastName");
                      if (!last) return;
                      PersonName n;
                      n.firstName = form.get<std::string>("firstName");
                      n.familyName = form.get<std::string>("familyName");
                      n.lastName = last;
                      b.name.push_back(std::move(n));
                  })
        .field("address", &B::address)
        .readAs<std::vector<AddressModelBig>>("address",
                                              [](B& b, std::vector<AddressModelBig> rows) {
                                                  // Adds one entry per registry row, in row order.
                                                  // Gaps are filled with empty text, so a sparse row
                                                  // still adds an entry.
                                                  for (const auto& row : rows)
                                                      b.address.push_back(createPatientAddress(row));
                                              })
        .field("email", &B::email)
        .readAs<std::string>("email",
                             [](B& b, std::string mail) {
                                 // The form gives one e-mail as plain text while the body holds a
                                 // list, so the text becomes a single entry.
                                 PersonEmail e;
                                 e.use = "Personal";
                                 e.email = std::move(mail);
                                 b.email.push_back(std::move(e));
                             })
        .field("contact", &B::contact)
        // The mobile phone first, then the form's contact rows.
        .assemble("contact",
                  [](B& b, const FormMap& form) {
                      // Without a phoneNumber this entry is left out, and the form's own rows
                      // start the list.
                      if (const auto phone = form.get<std::string>("phoneNumber")) {
                          PersonContact c;
                          c.use = "Гар утас";
                          c.phone = phone;
                          b.contact.push_back(std::move(c));
                      }
                      // A missing "contact" counts as an empty list. value_or returns a list of
                      // its own that lives as long as the loop, so its rows can be moved out. With
                      // a phone and two rows the body gets three contacts: the phone, row one, row
                      // two.
                      for (auto& c : form.get<std::vector<PersonContact>>("contact").value_or(std::vector<PersonContact>{}))
                          b.contact.push_back(std::move(c));
                  })
        .field("emergencyContact", &B::emergencyContact)
        .field("firstName", &B::firstName)
        .field("lastName", &B::lastName)
        .field("phoneNumber", &B::phoneNumber)
        .formChoice("militaryCategory", &B::militaryCategory)
        .formChoice("affiliation", &B::affiliation)
        .formChoice("positionTitle", &B::positionTitle)
        .formChoice("selectedCategory", &B::selectedCategory)
        .field("familyMembers", &B::familyMembers)
        .field("emdType", &B::emdType)
        .readAs<std::vector<Identifier>>("identifier", [](B&, std::vector<Identifier>) {});  // checked only
}
HIS_RECORD_DEFAULTS(CreateBodyPatient)

CreateBodyPatient CreateBodyPatient::emergencyRegistration(Emergency values) {
    // The values came in by value, so their strings and lists can be moved on without touching the
    // caller's objects. The constructor has already set the request type to patientCreate.
    CreateBodyPatient body;
    body.nationalityId = std::move(values.nationalityId);
    body.isForeign = values.isForeign;
    body.gender = std::move(values.gender);
    // Wrapped because the member holds a JSON number. It is set even for the default, so an age of
    // 0 is kept as the number 0 and not as a missing value.
    body.estimatedAge = Json(values.estimatedAge);
    body.birthDate = std::move(values.birthDate);
    body.name = std::move(values.name);
    body.contact = std::move(values.contact);
    // The body starts with false but Emergency starts with true, so a caller that leaves the flag
    // alone registers an emergency patient.
    body.isEmergency = values.isEmergency;
    return body;
}

void UpdateBodyPatient::describe(Schema<UpdateBodyPatient>& s) {
    using U = UpdateBodyPatient;
    // Stands in for keys that belong to this body's JSON but have no member in the struct. They
    // come out as null whatever the caller set, so a new value for one of them needs a member
    // first.
    const auto none = [](const U&) { return Json(); };
    s.field("patientId", &U::patientId)
        .derived("patientClass", none)
        .derived("rdNumber", none)
        .field("nationalityId", &U::nationalityId)
        .field("nationality", &U::nationality)
        .field("ethnicity", &U::ethnicity)
        .field("bloodGroup", &U::bloodGroup);
    // The loop interrupts the chain, so it sits exactly here to register these six keys between
    // "bloodGroup" and "maritalStatus".
    for (const char* key : {"birthTime", "isBirthDateAccurate", "isDead", "deathDate",
                            "isDeathDateEstimated", "causeOfDeath"})
        s.derived(key, none);
    s.field("maritalStatus", &U::maritalStatus)
        .field("imagePath", &U::imagePath)
        .derived("isDeceased", none)
        .field("degree", &U::degree)
        .field("isConsent", &U::isConsent)
        .field("occupation", &U::occupation)
        .field("work", &U::work)
        .field("job", &U::job)
        .field("verified", &U::verified)
        .derived("insuranceIds", none)
        .derived("identifier", none)
        .field("name", &U::name)
        .field("address", &U::address)
        .field("email", &U::email)
        .field("contact", &U::contact)
        .field("emergencyContact", &U::emergencyContact)
        .derived("insuranceAgencies", none)
        .field("gender", &U::gender)
        .date("birthDate", &U::birthDate)
        .derived("age", none)
        .field("isForeign", &U::isForeign)
        .field("numberOfFamilies", &U::numberOfFamilies)
        .field("blackListReason", &U::blackListReason)
        .field("consentPdf", &U::consentPdf)
        .field("emdType", &U::emdType);
}
HIS_RECORD_DEFAULTS(UpdateBodyPatient)

void CreateBodyQuickCreate::describe(Schema<CreateBodyQuickCreate>& s) {
    using Q = CreateBodyQuickCreate;
    // One plain value each for name parts, phone and e-mail, unlike the lists of the full
    // registration. QuickRegistrationController::body fills this type.
    s.field("nationalityId", &Q::nationalityId)
        .field("firstName", &Q::firstName)
        .field("lastName", &Q::lastName)
        .field("gender", &Q::gender)
        .field("age", &Q::age)
        .field("birthDate", &Q::birthDate)
        .field("email", &Q::email)
        .field("phone", &Q::phone)
        .field("foreign", &Q::foreign);
}
HIS_RECORD_DEFAULTS(CreateBodyQuickCreate)

void CreateBodyRegister::describe(Schema<CreateBodyRegister>& s) {
    s.field("registerNumber", &CreateBodyRegister::registerNumber);
}
HIS_RECORD_DEFAULTS(CreateBodyRegister)

void CreateBodyXyp::describe(Schema<CreateBodyXyp>& s) {
    s.field("nationalityId", &CreateBodyXyp::nationalityId)
        .field("civilId", &CreateBodyXyp::civilId)
        .field("phoneNumber", &CreateBodyXyp::phoneNumber)
        .field("otp", &CreateBodyXyp::otp);
}
HIS_RECORD_DEFAULTS(CreateBodyXyp)

void MergeBody::describe(Schema<MergeBody>& s) {
    // The direction matters: with the two ids swapped, the other record would survive the merge.
    s.field("primaryPatientId", &MergeBody::primaryPatientId)
        .field("secondaryPatientId", &MergeBody::secondaryPatientId);
}
HIS_RECORD_DEFAULTS(MergeBody)

void AuthCreatePasswordCreateBody::describe(Schema<AuthCreatePasswordCreateBody>& s) {
    s.field("code", &AuthCreatePasswordCreateBody::code).field("pass", &AuthCreatePasswordCreateBody::pass);
}
HIS_BODY_DEFAULTS(AuthCreatePasswordCreateBody)

void UpdateMergeRequest::describe(Schema<UpdateMergeRequest>& s) {
    // The same two keys as MergeBody, but changeMergeRequest sends them to a merge request that
    // already has an id.
    s.field("primaryPatientId", &UpdateMergeRequest::primaryPatientId)
        .field("secondaryPatientId", &UpdateMergeRequest::secondaryPatientId);
}
HIS_RECORD_DEFAULTS(UpdateMergeRequest)

void ConsentFormBody::describe(Schema<ConsentFormBody>& s) {
    using B = ConsentFormBody;
    // Own base order, "uuid" after "invalidatorUserId"; joined users are read, not written.
    s.moveToEnd({"creatorUser", "modifierUser", "dateVoided", "invalidatorUserId", "uuid", "voidReason",
                 "voided"});
    // The result of fieldFor is used at once, so the base type must have described both keys
    // before this point. Clearing write leaves the reading side of the field in place.
    s.fieldFor("creatorUser")->write = nullptr;
    s.fieldFor("modifierUser")->write = nullptr;
    // Registered after the reordering above, so the form's own keys follow the base ones.
    s.field("name", &B::name)
        .field("description", &B::description)
        .field("content", &B::content)
        .field("risks", &B::risks)
        .field("complications", &B::complications)
        .field("additionalSurgery", &B::additionalSurgery)
        .field("alternativeSurgery", &B::alternativeSurgery)
        .field("benefit", &B::benefit)
        .field("type", &B::type);
}
HIS_RECORD_DEFAULTS(ConsentFormBody)

} // namespace his
