/*
 * Maps catalogue services, their types and prices, and practitioners' service packages to and from
 * JSON. Most keys are tied straight to members; the product data and the package's service ids go
 * through the custom readers at the top, which throw JsonTypeMismatch on a wrong kind of value.
 * The dose is not stored but looked up in the product data whenever it is asked for or written.
 * Derived kinds of service use shortForm to cut a full map down to their own keys.
 */
#include "core/directory/service.h"

#include "core/base/audit_forms.h"
#include "core/base/json_parse.h"
#include "core/base/schema.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Each id as text; a number is taken as its text.
void readServiceIds(PractitionerPackageService& p, const Json& value) {
    // Checked before the clear below, so a value that is no list leaves the present ids untouched.
    if (!value.is_array()) throw JsonTypeMismatch{"list"};
    // Makes a read replace the ids instead of adding to them.
    p.serviceIds.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& id = value[i];
        // The list ["a", 12] gives "a" and "12". Any other kind throws with its position, so a
        // null in second place is reported at "[1]".
        if (id.is_string()) p.serviceIds.push_back(id.get<std::string>());
        else if (id.is_number()) p.serviceIds.push_back(id.dump());
        else throw JsonTypeMismatch{"text", jsonKindName(id), "[" + std::to_string(i) + "]"};
    }
}

} // namespace HIS_LOCAL
} // namespace

namespace {
namespace HIS_LOCAL {

// The product data travels as JSON text holding an object; the text null is no product data.
void readProduct(Service& r, const Json& v) {
    // Has to come before get_ref, which requires the value to be a string.
    if (!v.is_string()) throw JsonTypeMismatch{"text holding an object"};
    const Json product = parseJsonOrDiscarded(v.get_ref<const std::string&>());
    // Only the text null clears the member. Text that does not parse is neither null nor an
    // object, so it reaches the throw below.
    if (product.is_null()) {
        r.productJson.reset();
        return;
    }
    if (!product.is_object()) throw JsonTypeMismatch{"text holding an object", "text holding no object"};
    r.productJson = product;
}

bool writeProduct(const Service& r, Json& out) {
    // The object is dumped to text, the reverse of readProduct. Unset product data becomes a JSON
    // null, not the text "null".
    out = r.productJson ? Json(r.productJson->dump()) : Json();
    return true;
}

} // namespace HIS_LOCAL
} // namespace

void ServiceType::describe(Schema<ServiceType>& s) {
    audit::strict(s);
    using T = ServiceType;
    s.field("name", &T::name).field("parentId", &T::parentId).field("baseType", &T::baseType);
}
HIS_RECORD_DEFAULTS(ServiceType)

void ServicePrice::describe(Schema<ServicePrice>& s) {
    audit::strict(s);
    requiredReal(s, "price", &ServicePrice::price);
    s.field("priceType", &ServicePrice::priceType).field("serviceId", &ServicePrice::serviceId);
}
HIS_RECORD_DEFAULTS(ServicePrice)

Service::Service(std::optional<std::string> id_, std::optional<std::string> name_) : name(std::move(name_)) {
    id = std::move(id_);
}

// Copies exactly a Service. A derived kind has to override this, or its clone loses the derived
// part.
std::unique_ptr<Service> Service::clone() const { return std::make_unique<Service>(*this); }

// Null stands both for no product data and for product data without the key. The value is returned
// as a copy, so changing it does not touch the service.
Json Service::dose() const {
    if (!productJson) return Json();
    const auto it = productJson->find("dose");
    return it == productJson->end() ? Json() : *it;
}

// The result has the same keys whatever the map holds: twelve fixed ones, the kind's own, then
// examCode. With the single own key "code" that makes 14.
Json Service::shortForm(const Json& all, std::initializer_list<const char*> own) {
    static constexpr const char* kHead[] = {"id",         "dateCreated",       "creatorUserId", "dateChanged",
                                            "modifierUserId", "uuid",          "dateVoided",    "invalidatorUserId",
                                            "voidReason", "voided",            "name",          "description"};
    Json out = Json::object();
    // A key missing from the map is written as null; the test is needed because at throws on a
    // missing key.
    const auto put = [&](const char* key) { out[key] = all.contains(key) ? all.at(key) : Json(); };
    for (const char* key : kHead) put(key);
    for (const char* key : own) put(key);
    put("examCode");
    return out;
}

void Service::describe(Schema<Service>& s) {
    using S = Service;
    audit::common(s);
    s.field("name", &S::name)
        .field("description", &S::description)
        .field("durationMin", &S::durationMin)
        .field("organizationId", &S::organizationId)
        .field("baseType", &S::baseType)
        .field("specialities", &S::specialities)
        .field("servicePrices", &S::servicePrices);
    real(s, "price", &S::price);
    s.field("code", &S::code)
        .field("isVat", &S::isVat)
        .field("locationId", &S::locationId)
        .field("parentId", &S::parentId)
        .field("serviceTypeId", &S::serviceTypeId)
        .field("generalType", &S::generalType);
    // These helpers are free functions taking the schema, which is why the chain of field calls is
    // interrupted for the money members.
    real(s, "basePrice", &S::basePrice);
    real(s, "advancePrice", &S::advancePrice);
    real(s, "repeatPrice", &S::repeatPrice);
    // The dose further down is computed from productJson on writing. To change it, change the
    // product data.
    s.field("emd", &S::emd)
        .field("productType", &S::productType)
        .field("examCode", &S::examCode)
        .field("serviceType", &S::serviceType)
        .derived("dose", [](const S& r) { return r.dose(); })
        .custom("productJson", HIS_LOCAL::readProduct, HIS_LOCAL::writeProduct)
        .field("location", &S::location)
        .field("duration", &S::duration);
    // Decoded lists are never absent; only a service made in memory writes null for them.
    s.fieldFor("specialities")->onMissing = [](S& r) { r.specialities.emplace(); };
    s.fieldFor("servicePrices")->onMissing = [](S& r) { r.servicePrices.emplace(); };
}
HIS_RECORD_DEFAULTS(Service)

void PractitionerPackageService::describe(Schema<PractitionerPackageService>& s) {
    using P = PractitionerPackageService;
    // Service ids have a reader of their own because numbers are accepted, but they are written
    // back from the stored texts: an id read as 12 goes out as "12".
    s.field("name", &P::name)
        .field("practitionerId", &P::practitionerId)
        .custom("serviceIds", &HIS_LOCAL::readServiceIds,
                FieldWriter<P>::computed([](const P& p) { return JsonCodec<std::vector<std::string>>::write(p.serviceIds); }))
        .readOnly("services", &P::services);
}
HIS_RECORD_DEFAULTS(PractitionerPackageService)

} // namespace his
