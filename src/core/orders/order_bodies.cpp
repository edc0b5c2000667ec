/*
 * Describes how the bodies for orders, prescriptions, supplies, product use and side effects map
 * to JSON, and fills two of them from forms. Each describe() registers the keys of its type in a
 * schema, which readFields and writeFields then work from. Nested lists are written through the
 * items' own toJson. A form is read in two passes: its plain JSON values go through the schema,
 * then its date-time values are put straight into the members that accept them. A value of the
 * wrong kind raises an error instead of being dropped.
 */
#include "core/orders/order_bodies.h"

#include <charconv>

#include "core/base/body_schema.h"
#include "core/base/json_text.h"
#include "core/base/string_extensions.h"

namespace his {
namespace {

// Keeps the order of the items; an empty vector gives an empty array, not null.
template <class T> Json orderBodiesList(const std::vector<T>& items) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(item.toJson());
    return out;
}

// The JSON entries of a form; its date-time values are set by the caller.
Json orderBodiesPlainValues(const FormValues& values) {
    // Leaving the date-times out matters for the keys made by orderBodiesFormDate, whose reader
    // rejects whatever JSON value it is given.
    Json out = Json::object();
    for (const auto& [k, v] : values.entries())
        if (!v.isDateTime()) out[k] = v.json();
    return out;
}

// Only keys with a reader count, so a key that is merely written is treated like an unknown one.
bool orderBodiesInTable(const auto& schema, const std::string& key) {
    for (const auto& f : schema.fields())
        if (f.key == key && f.read) return true;
    return false;
}

// Date-time values of a form: taken as they are under the keys that accept them, a type error
// under any other key of the table.
template <class R>
void orderBodiesTakeDates(const FormValues& values, R& r,
                          std::initializer_list<std::pair<const char*, std::optional<DateTime> R::*>> accepted) {
    // Handles exactly the entries that orderBodiesPlainValues leaves out, so between them the two
    // passes cover the whole form.
    for (const auto& [k, v] : values.entries()) {
        if (!v.isDateTime()) continue;
        bool taken = false;
        for (const auto& [key, member] : accepted) {
            // k is a std::string, so this compares the text and not the pointers.
            if (k == key) {
                r.*member = v.dateTime();
                taken = true;
            }
        }
        // A date-time under a key the table does not read is passed over silently. One under a key
        // it reads but does not accept as a date, such as "weight" in a side effect, is an error
        // that names the record and the key.
        if (!taken && orderBodiesInTable(schemaOf<R>(), k))
            throw RecordReadError(R::kRecordName, k, "value of the key's kind", "date-time");
    }
}

// Turns the duration of a form into a whole number. The three phrases must match exactly and count
// as 1; otherwise the first integer in the text is taken, so "7 days" gives 7, and a text without
// one gives 0.
std::int64_t orderBodiesDuration(const Json& v) {
    if (v.is_string()) {
        const auto& t = v.get_ref<const std::string&>();
        if (t == "Single dose" || t == "Until complete" || t == "Indefinite") return 1;
    }
    return StringExtensions::extractFirstInt(textForm(v)).value_or(0);
}

// Decimal text; empty or blank text (or null) gives none.
std::optional<double> orderBodiesDecimal(const Json& v) {
    if (v.is_null()) return std::nullopt;
    // A JSON number is refused as well: the form is expected to deliver the text as typed.
    if (!v.is_string()) throw JsonTypeMismatch{"decimal text"};
    std::string_view t = v.get_ref<const std::string&>();
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    // Tested after trimming, so a field holding only spaces means no value and not an error.
    if (t.empty()) return std::nullopt;
    // std::from_chars does not accept a leading plus sign. " +72.5 " is trimmed to "+72.5", loses
    // the sign here and is read as 72.5.
    if (t.front() == '+') t.remove_prefix(1);
    double out = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be used up: "72.5kg" stops at the k and is refused. The test for empty
    // text catches a lone "+", which has nothing left after the sign is removed. The error quotes
    // the text as it was entered, before trimming.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw JsonTypeMismatch{"decimal number", "\"" + v.get<std::string>() + "\""};
    return out;
}

// A missing value becomes JSON null, not 0, so the two stay distinguishable.
Json orderBodiesOptionalReal(const std::optional<double>& v) { return v ? Json(*v) : Json(); }

// A key that takes only a date-time value of the form: any JSON value there is a type error.
template <class R> Schema<R>& orderBodiesFormDate(Schema<R>& s, const char* key, std::optional<DateTime> R::*member) {
    // The reader only ever throws. A valid date does not pass through it, since
    // orderBodiesTakeDates sets the member directly from the form.
    return s.custom(
        key, [](R&, const Json&) { throw JsonTypeMismatch{"date-time"}; },
        [member](const R& r, Json& out) {
            out = writeDateTime(r.*member);
            return true;
        });
}

} // namespace

void OrderDetailComplete::describe(Schema<OrderDetailComplete>& s) {
    using O = OrderDetailComplete;
    s.field("serviceId", &O::serviceId).field("specialityId", &O::specialityId);
    // The keys registered with nullKey have no member behind them. In an order detail a value for
    // one can still come from extraFields, which toJson merges in.
    body::nullKey(s, "serviceType");
    s.field("quantity", &O::quantity).field("practitionerId", &O::practitionerId);
    body::nullKey(s, "organizationId");
    s.field("locationId", &O::locationId).field("emd", &O::emd);
    body::nullKey(s, "comment");
    s.field("primary", &O::primary)
        .field("basedOnId", &O::basedOnId)
        .field("episodeId", &O::episodeId)
        .field("fromBaseType", &O::fromBaseType)
        .field("equipmentId", &O::equipmentId);
}

// Starts from the extra entries and lays the fixed fields over them. With extra entries comment
// "x" and quantity 5, and a fixed quantity of 2, the result keeps comment "x" and has quantity 2.
Json OrderDetailComplete::toJson() const {
    Json out = extraFields.toJson();
    const Json fixed = writeFields(*this);
    for (auto it = fixed.begin(); it != fixed.end(); ++it) {
        if (it->is_null()) {
            // An empty fixed key never hides a value the extra entries carry.
            const auto existing = out.find(it.key());
            // A null is skipped only when the extra entries hold a real value under that key.
            // Where they have none, the null is written, so the key still appears.
            if (existing != out.end() && !existing->is_null()) continue;
        }
        out[it.key()] = *it;  // an existing key keeps its place
    }
    return out;
}

void CreateBodyMultipleOrder::describe(Schema<CreateBodyMultipleOrder>& s) {
    using B = CreateBodyMultipleOrder;
    s.field("patientId", &B::patientId).field("serviceId", &B::serviceId).field("specialityId", &B::specialityId);
    body::nullKey(s, "practitionerId");
    s.derived("visitDate", [](const B& b) { return b.visitId ? Json(*b.visitId) : Json(); });
    body::nullKey(s, "startDate");
    s.field("parentId", &B::parentId).field("basedOnId", &B::basedOnId);
    body::nullKey(s, "purpose");
    body::nullKey(s, "outcome");
    s.field("emd", &B::emd);
    body::nullKey(s, "employeeId");
    // The order lines go out twice, under "orderDetails" and under "details". Both are built from
    // the same vector, so their contents match; a change to one must be weighed for the other.
    s.field("visitId", &B::visitId)
        .field("episodeId", &B::episodeId)
        .derived("orderDetails", [](const B& b) { return orderBodiesList(b.orderDetails); })
        .derived("details", [](const B& b) { return orderBodiesList(b.orderDetails); });
}
HIS_BODY_DEFAULTS(CreateBodyMultipleOrder)

void PrescriptionDrug::describe(Schema<PrescriptionDrug>& s) {
    using P = PrescriptionDrug;
    // Duration has its own reader because a form may hold words or a number with a unit. It is
    // written back as the plain integer, so the original wording is not kept: "7 days" goes out as
    // 7.
    s.field("odooId", &P::odooId)
        .field("dose", &P::dose)
        .field("dailyDose", &P::dailyDose)
        .field("frequency", &P::frequency)
        .custom(
            "duration", [](P& p, const Json& v) { p.duration = orderBodiesDuration(v); },
            [](const P& p, Json& out) {
                out = p.duration;
                return true;
            });
    // A form without the key ends up with the same 0 as a text without a number.
    body::whenMissing<P>(s, "duration", [](P& p) { p.duration = 0; });
    s.field("routeOfAdministration", &P::routeOfAdministration)
        .field("specialInstruction", &P::specialInstruction)
        .date("requestedDate", &P::requestedDate, DateRead::KeepZone)
        .field("stopType", &P::stopType)
        .date("stopDate", &P::stopDate, DateRead::KeepZone)
        .field("priority", &P::priority)
        .field("prnTermOfUse", &P::prnTermOfUse)
        .field("infuseOver", &P::infuseOver)
        .field("infuseRate", &P::infuseRate)
        .field("infuseVolume", &P::infuseVolume)
        .field("drugPrescriptionType", &P::drugPrescriptionType)
        .date("endDate", &P::endDate, DateRead::KeepZone)
        .field("id", &P::id)
        .field("groupNumber", &P::groupNumber)
        .field("serviceId", &P::serviceId);
}

// Builds a drug line from a form. Errors from either pass reach the caller as exceptions, so a
// half-filled record is never returned.
PrescriptionDrug PrescriptionDrug::fromJson(const FormValues& values) {
    PrescriptionDrug r;
    readFields(orderBodiesPlainValues(values), r);
    // Only requestedDate takes a date-time value of the form; one under another key the table
    // reads raises RecordReadError.
    orderBodiesTakeDates<PrescriptionDrug>(values, r, {{"requestedDate", &PrescriptionDrug::requestedDate}});
    return r;
}

Json PrescriptionDrug::toJson() const { return writeFields(*this); }

void CreateBodyPrescription::describe(Schema<CreateBodyPrescription>& s) {
    using B = CreateBodyPrescription;
    // compositionId and createOrder are registered without a member, so callers have no way to set
    // them through this body.
    s.field("patientId", &B::patientId).field("practitionerId", &B::practitionerId);
    body::nullKey(s, "compositionId");
    s.field("visitId", &B::visitId);
    body::nullKey(s, "createOrder");
    s.derived("drugs", [](const B& b) { return orderBodiesList(b.drugs); })
        .field("baseType", &B::baseType)
        .field("admissionId", &B::admissionId);
}
HIS_BODY_DEFAULTS(CreateBodyPrescription)

void CreateBodyPrescriptionPackage::describe(Schema<CreateBodyPrescriptionPackage>& s) {
    using B = CreateBodyPrescriptionPackage;
    // The prescriptionType is a constant and ignores the body, so each package is written as
    // OUTPATIENT.
    s.field("name", &B::name)
        .field("practitionerId", &B::practitionerId)
        .field("description", &B::description)
        .derived("drugs", [](const B& b) { return orderBodiesList(b.drugs); })
        .derived("prescriptionType", [](const B&) { return Json("OUTPATIENT"); });
}
HIS_BODY_DEFAULTS(CreateBodyPrescriptionPackage)

void CreateBodyDeleteOrderDetails::describe(Schema<CreateBodyDeleteOrderDetails>& s) {
    s.field("visitId", &CreateBodyDeleteOrderDetails::visitId).field("details", &CreateBodyDeleteOrderDetails::details);
}
HIS_BODY_DEFAULTS(CreateBodyDeleteOrderDetails)

void CreateBodyCancelOrderDetail::describe(Schema<CreateBodyCancelOrderDetail>& s) {
    s.field("reason", &CreateBodyCancelOrderDetail::reason).field("ids", &CreateBodyCancelOrderDetail::ids);
}
HIS_BODY_DEFAULTS(CreateBodyCancelOrderDetail)

void CreateBodyServiceSupply::describe(Schema<CreateBodyServiceSupply>& s) {
    // The supplies are written through their own toJson, so a change to the form of a supply
    // belongs in its type and not here.
    s.field("serviceId", &CreateBodyServiceSupply::serviceId)
        .derived("supplies", [](const CreateBodyServiceSupply& b) { return orderBodiesList(b.supplies); });
}
HIS_BODY_DEFAULTS(CreateBodyServiceSupply)

void CreateBodyProductUsage::describe(Schema<CreateBodyProductUsage>& s) {
    using B = CreateBodyProductUsage;
    // No member feeds usedDate; the other keys come from the body.
    body::nullKey(s, "usedDate");
    s.field("usedBy", &B::usedBy)
        .field("usedBodySite", &B::usedBodySite)
        .field("isDisposed", &B::isDisposed)
        .field("witness", &B::witness)
        .field("sideEffect", &B::sideEffect)
        .field("status", &B::status)
        .field("note", &B::note);
}
HIS_BODY_DEFAULTS(CreateBodyProductUsage)

void CreateBodyProductDispense::describe(Schema<CreateBodyProductDispense>& s) {
    using B = CreateBodyProductDispense;
    s.field("admissionId", &B::admissionId);
    body::dateValue(s, "dispensedDate", &B::dispensedDate);
    s.field("dispensedBy", &B::dispensedBy)
        .field("prescriptionId", &B::prescriptionId)
        .derived("items", [](const B& b) {
            // The items form one object with an entry per key, not an array of pairs; without
            // items it is {} and not null.
            Json out = Json::object();
            for (const auto& [k, v] : b.items) out[k] = v;
            return out;
        });
}
HIS_BODY_DEFAULTS(CreateBodyProductDispense)

void CreateBodySideEffect::describe(Schema<CreateBodySideEffect>& s) {
    using B = CreateBodySideEffect;
    // Weight and height arrive as text and leave as numbers: "72.5" is stored as 72.5 and written
    // as the number 72.5. Blank text is stored as no value and written as null, while text that is
    // not a number raises a type error.
    s.field("patientId", &B::patientId)
        .custom(
            "weight", [](B& b, const Json& v) { b.weight = orderBodiesDecimal(v); },
            [](const B& b, Json& out) {
                out = orderBodiesOptionalReal(b.weight);
                return true;
            })
        .custom(
            "height", [](B& b, const Json& v) { b.height = orderBodiesDecimal(v); },
            [](const B& b, Json& out) {
                out = orderBodiesOptionalReal(b.height);
                return true;
            })
        .field("previousSideEffectDrugId", &B::previousSideEffectDrugId)
        .field("drugId", &B::drugId)
        .field("drugType", &B::drugType);
    // The three dates of this body accept only date-time values of the form; a plain text under
    // one of these keys is a type error.
    orderBodiesFormDate(s, "startDate", &B::startDate);
    orderBodiesFormDate(s, "endDate", &B::endDate);
    s.field("diagnosesId", &B::diagnosesId).field("singleDose", &B::singleDose).field("dailyDose", &B::dailyDose);
    orderBodiesFormDate(s, "sideEffectStartDate", &B::sideEffectStartDate);
    s.field("sideEffectLevel", &B::sideEffectLevel)
        .field("sideEffectSymptom", &B::sideEffectSymptom)
        .field("action", &B::action)
        .field("changes", &B::changes)
        .field("endSideEffect", &B::endSideEffect)
        .field("practitionerId", &B::practitionerId);
}
HIS_BODY_DEFAULTS(CreateBodySideEffect)

CreateBodySideEffect CreateBodySideEffect::fromJson(const FormValues& values) {
    CreateBodySideEffect r;
    // This pass raises the errors for a malformed weight or height and for a date key that holds
    // plain JSON.
    readFields(orderBodiesPlainValues(values), r);
    // These keys must stay the same as those registered with orderBodiesFormDate in describe().
    // One registered there but left out here could not be filled from a form at all, as its reader
    // refuses JSON and its date-time would be refused here.
    orderBodiesTakeDates<CreateBodySideEffect>(values, r,
                                               {{"startDate", &CreateBodySideEffect::startDate},
                                                {"endDate", &CreateBodySideEffect::endDate},
                                                {"sideEffectStartDate", &CreateBodySideEffect::sideEffectStartDate}});
    return r;
}

} // namespace his
