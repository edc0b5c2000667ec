#include "core/patient/patient_bodies.h"

#include "core/base/schema.h"
#include "core/base/json_text.h"
#include "core/directory/registry_records.h"

namespace his {

void Identifier::describe(Schema<Identifier>& s) {
    s.field("ulid", &Identifier::ulid)
        .field("identifier", &Identifier::identifier)
        .field("preferred", &Identifier::preferred);
}
HIS_RECORD_DEFAULTS(Identifier)

namespace {

constexpr const char* kCreatePatientName = "CreateBodyPatient";

// A value of the registration form's map, type-checked; nothing when absent or null.
struct CreatePatientForm {
    const Json& map;

    const Json* at(const std::string& key) const {
        const auto it = map.find(key);
        return it == map.end() || it->is_null() ? nullptr : &*it;
    }
    [[noreturn]] void fail(const std::string& key, const char* expected, const Json& v) const {
        throw RecordReadError(kCreatePatientName, key, expected, jsonKindName(v));
    }
    std::optional<std::string> text(const std::string& key) const {
        const Json* v = at(key);
        if (!v) return std::nullopt;
        if (!v->is_string()) fail(key, "text", *v);
        return v->get<std::string>();
    }
    std::optional<bool> boolean(const std::string& key) const {
        const Json* v = at(key);
        if (!v) return std::nullopt;
        if (!v->is_boolean()) fail(key, "boolean", *v);
        return v->get<bool>();
    }
    std::optional<Json> number(const std::string& key) const {
        const Json* v = at(key);
        if (!v) return std::nullopt;
        if (!v->is_number()) fail(key, "number", *v);
        return *v;
    }
    const Json* list(const std::string& key) const {
        const Json* v = at(key);
        if (v && !v->is_array()) fail(key, "list", *v);
        return v;
    }
    // Each element of a list must be a record's JSON object.
    template <class T> std::vector<T> records(const std::string& key, const char* expected) const {
        std::vector<T> out;
        if (const Json* v = list(key)) {
            for (const auto& e : *v) {
                if (!e.is_object()) fail(key, expected, e);
                out.push_back(T::fromJson(e));
            }
        }
        return out;
    }
};

std::optional<DateTime> createPatientDate(const std::string& text) { return DateTime::parseIso(text); }

} // namespace

// The form map holds JSON values: date-times as ISO-8601 text, records as their JSON objects.
CreateBodyPatient CreateBodyPatient::fromJson(const Json& json) {
    if (!json.is_object()) throw RecordReadError(kCreatePatientName, "", "object", jsonKindName(json));
    const CreatePatientForm form{json};
    CreateBodyPatient b;

    if (form.list("familyMembers"))
        b.familyMembers = form.records<PersonFamilyMember>("familyMembers", "PersonFamilyMember");

    if (const auto last = form.text("lastName")) {
        PersonName n;
        n.firstName = form.text("firstName");
        n.familyName = form.text("familyName");
        n.lastName = last;
        b.name.push_back(std::move(n));
    }

    for (const auto& big : form.records<AddressModelBig>("address", "AddressModelBig")) {
        PersonAddress a;
        a.use = big.type().value_or("");
        a.text = big.apartment().value_or("");
        a.city = big.aimagCity().value_or("");
        a.district = big.soumDistrict().value_or("");
        a.state = big.country().value_or("");
        a.khoroo = big.bagKhoroo().value_or("");
        b.address.push_back(std::move(a));
    }

    if (const auto mail = form.text("email")) {
        PersonEmail e;
        e.use = "Personal";
        e.email = mail;
        b.email.push_back(std::move(e));
    }
    if (const auto phone = form.text("phoneNumber")) {
        PersonContact c;
        c.use = "Гар утас";
        c.phone = phone;
        b.contact.push_back(std::move(c));
    }
    b.emergencyContact = form.records<PersonEmergencyContact>("emergencyContact", "PersonEmergencyContact");
    for (auto& c : form.records<PersonContact>("contact", "PersonContact")) b.contact.push_back(std::move(c));

    b.nationalityId = form.text("nationalityId");
    b.civilId = form.text("civilId");
    b.patientClass = form.text("patientClass");
    b.nationality = form.text("nationality");
    b.ethnicity = form.text("ethnicity");
    b.maritalStatus = form.text("maritalStatus");
    b.degree = form.text("degree");
    b.occupation = form.text("occupation");
    b.work = form.text("work");
    b.job = form.text("job");
    b.birthDate = form.text("birthDate");
    b.category = form.text("category");
    b.imagePath = form.text("imagePath");
    b.consentPdf = form.text("consentPdf");
    b.bloodGroup = form.text("bloodGroup");
    b.gender = form.text("gender");
    b.firstName = form.text("firstName");
    b.lastName = form.text("lastName");
    b.phoneNumber = form.text("phoneNumber");
    b.emdType = form.text("emdType");
    b.isEmergency = form.boolean("isEmergency").value_or(false);
    b.isForeign = form.boolean("isForeign");
    b.isBirthDateAccurate = form.boolean("isBirthDateAccurate");
    b.isDeceased = form.boolean("isDeceased");
    b.isQorvane = form.boolean("isQorvane");
    b.verified = form.boolean("verified");
    b.numberOfFamilies = form.number("numberOfFamilies");

    b.birthTime = createPatientDate(form.text("birthTime").value_or(""));
    if (const Json* fetched = form.at("fetchDateXyp")) b.fetchDateXyp = createPatientDate(textForm(*fetched));
    b.estimatedAge = form.at("estimatedAge") ? form.number("estimatedAge") : form.number("age");

    // The label of a chosen option first, then its value, then the typed text.
    auto labelled = [&](const std::string& key) -> std::optional<std::string> {
        for (const std::string& k : {key + "|LABEL", key, key + "|CONTROLLER"})
            if (form.at(k)) return form.text(k);
        return std::nullopt;
    };
    b.militaryCategory = labelled("militaryCategory");
    b.affiliation = labelled("affiliation");
    b.positionTitle = labelled("positionTitle");
    b.selectedCategory = labelled("selectedCategory");

    // Not carried, but a malformed list still fails the read.
    if (const Json* ids = form.list("insuranceIds"))
        for (const auto& id : *ids)
            if (!id.is_string()) form.fail("insuranceIds", "text", id);
    form.records<Identifier>("identifier", "Identifier");

    b.requestType = RequestType::patientCreate;
    return b;
}

void CreateBodyPatient::describe(Schema<CreateBodyPatient>& s) {
    using B = CreateBodyPatient;
    const auto none = [](const B&) { return Json(); };
    s.field("nationalityId", &B::nationalityId)
        .field("civilId", &B::civilId)
        .field("isEmergency", &B::isEmergency)
        .field("isForeign", &B::isForeign)
        .field("numberOfFamilies", &B::numberOfFamilies)
        .field("patientClass", &B::patientClass)
        .field("nationality", &B::nationality)
        .field("ethnicity", &B::ethnicity)
        .date("birthTime", &B::birthTime)
        .field("isBirthDateAccurate", &B::isBirthDateAccurate)
        .field("maritalStatus", &B::maritalStatus)
        .field("isDeceased", &B::isDeceased)
        .field("degree", &B::degree)
        .field("occupation", &B::occupation)
        .field("work", &B::work)
        .field("job", &B::job)
        .derived("insuranceIds", none)
        .field("birthDate", &B::birthDate)
        .field("isQorvane", &B::isQorvane)
        .derived("isHur", [](const B& b) { return Json(b.isHur()); })
        .field("verified", &B::verified)
        .field("category", &B::category)
        .field("imagePath", &B::imagePath)
        .date("fetchDateXyp", &B::fetchDateXyp)
        .field("consentPdf", &B::consentPdf)
        .field("estimatedAge", &B::estimatedAge)
        .field("bloodGroup", &B::bloodGroup)
        .field("gender", &B::gender)
        .field("name", &B::name)
        .field("address", &B::address)
        .field("email", &B::email)
        .field("contact", &B::contact)
        .field("emergencyContact", &B::emergencyContact)
        .field("firstName", &B::firstName)
        .field("lastName", &B::lastName)
        .field("phoneNumber", &B::phoneNumber)
        .field("militaryCategory", &B::militaryCategory)
        .field("affiliation", &B::affiliation)
        .field("positionTitle", &B::positionTitle)
        .field("selectedCategory", &B::selectedCategory)
        .field("familyMembers", &B::familyMembers)
        .field("emdType", &B::emdType);
}

Json CreateBodyPatient::toJson() const {
    Json out = CreateBody::toJson();
    schemaOf<CreateBodyPatient>().write(*this, out);
    return out;
}

void UpdateBodyPatient::describe(Schema<UpdateBodyPatient>& s) {
    using U = UpdateBodyPatient;
    const auto none = [](const U&) { return Json(); };
    s.field("patientId", &U::patientId)
        .derived("patientClass", none)
        .derived("rdNumber", none)
        .field("nationalityId", &U::nationalityId)
        .field("nationality", &U::nationality)
        .field("ethnicity", &U::ethnicity)
        .field("bloodGroup", &U::bloodGroup);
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
    s.field("primaryPatientId", &MergeBody::primaryPatientId)
        .field("secondaryPatientId", &MergeBody::secondaryPatientId);
}
HIS_RECORD_DEFAULTS(MergeBody)

void UpdateMergeRequest::describe(Schema<UpdateMergeRequest>& s) {
    s.field("primaryPatientId", &UpdateMergeRequest::primaryPatientId)
        .field("secondaryPatientId", &UpdateMergeRequest::secondaryPatientId);
}
HIS_RECORD_DEFAULTS(UpdateMergeRequest)

void ConsentFormBody::describe(Schema<ConsentFormBody>& s) {
    using B = ConsentFormBody;
    // Own base order, "uuid" after "invalidatorUserId"; joined users are read, not written.
    s.moveToEnd({"creatorUser", "modifierUser", "dateVoided", "invalidatorUserId", "uuid", "voidReason",
                 "voided"});
    s.fieldFor("creatorUser")->write = nullptr;
    s.fieldFor("modifierUser")->write = nullptr;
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
