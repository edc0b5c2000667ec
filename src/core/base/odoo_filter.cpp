/*
 * Builds the positional arguments of an ERP search and maps two kinds of record to JSON through
 * field tables. Conditions gather in a filter in call order and become the domain when toJsonRpc
 * runs. The mail-thread table reads and writes, turning the ERP's loosely typed integers into
 * plain numbers and lists; the picking table only writes, mixing fixed values, configured ids and
 * the caller's data.
 */
#include "core/base/odoo_filter.h"

#include "core/base/body_schema.h"
#include "core/base/date_extensions.h"
#include "core/base/json_text.h"
#include "core/base/string_extensions.h"

namespace his {
namespace {

// Going through the text form lets a number and a numeric text read alike, without a JSON type
// error.
std::int64_t odooInt(const Json& v) { return StringExtensions::toInt(textForm(v)); }

// Anything but an array gives an empty list, and each element is read as leniently as a single
// integer.
std::vector<std::int64_t> odooIntList(const Json& v) {
    std::vector<std::int64_t> out;
    if (!v.is_array()) return out;  // the ERP's false for an empty relation
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(odooInt(e));
    return out;
}

Json odooIntListJson(const std::vector<std::int64_t>& v) {
    Json out = Json::array();
    for (auto e : v) out.push_back(e);
    return out;
}

// The member pointer's type is a parameter, so one helper serves integer members of differing
// types. A false read here is held as 0 and written back as the number 0, not as false.
template <class M> void odooIntField(Schema<BaseOdooMail>& s, const char* key, M BaseOdooMail::*member) {
    s.custom(
        key, [member](BaseOdooMail& r, const Json& v) { r.*member = odooInt(v); },
        [member](const BaseOdooMail& r, Json& out) {
            out = r.*member;
            return true;
        });
}

// A false in place of the list is written back as [], so the original form is not kept.
void odooListField(Schema<BaseOdooMail>& s, const char* key, std::vector<std::int64_t> BaseOdooMail::*member) {
    s.custom(
        key, [member](BaseOdooMail& r, const Json& v) { r.*member = odooIntList(v); },
        [member](const BaseOdooMail& r, Json& out) {
            out = odooIntListJson(r.*member);
            return true;
        });
}

} // namespace

// The symbol stands bare in the domain while a condition is a nested array, as in ["|", ["id",
// "=", 1], ["id", "=", 2]].
Json BaseFilterOdooMapRequest::toJson() const {
    if (symbol) return *symbol;
    return Json::array({field, op, value});
}

// The order of calls is the order on the wire: append a "|" before the two conditions it joins.
void BaseOdooFilter::setFilterAnd(std::string field, std::string op, Json value, std::optional<std::string> symbol) {
    filter.push_back({std::move(field), std::move(op), std::move(value), std::move(symbol)});
}

Json BaseOdooFilter::toJsonRpc() const {
    // Starts as an array so that a filter without conditions gives [] and not null.
    Json domain = Json::array();
    for (const auto& c : filter) domain.push_back(c.toJson());
    Json args = Json::array();
    args.push_back(std::move(domain));
    args.push_back(Json(fields));
    // A present but empty groupBy still takes its place and moves the offset from third to fourth
    // position; only an unset one is left out.
    if (groupBy) args.push_back(Json(*groupBy));
    // The ERP takes a record offset, not a page: page 3 with count 20 gives 60. Widening before
    // the multiplication keeps a large page from overflowing int.
    args.push_back(static_cast<std::int64_t>(page) * count);
    args.push_back(count);
    args.push_back(false);
    return args;
}

void BaseOdooMail::describe(Schema<BaseOdooMail>& s) {
    odooIntField(s, "id", &BaseOdooMail::id);
    s.field("message_is_follower", &BaseOdooMail::messageIsFollower);
    odooListField(s, "message_follower_ids", &BaseOdooMail::messageFollowerIds);
    odooListField(s, "message_partner_ids", &BaseOdooMail::messagePartnerIds);
    odooListField(s, "message_ids", &BaseOdooMail::messageIds);
    s.field("has_message", &BaseOdooMail::hasMessage);
    s.field("message_needaction", &BaseOdooMail::messageNeedaction);
    odooIntField(s, "message_needaction_counter", &BaseOdooMail::messageNeedactionCounter);
    s.field("message_has_error", &BaseOdooMail::messageHasError);
    odooIntField(s, "message_has_error_counter", &BaseOdooMail::messageHasErrorCounter);
    odooIntField(s, "message_attachment_count", &BaseOdooMail::messageAttachmentCount);
    odooListField(s, "message_main_attachment_id", &BaseOdooMail::messageMainAttachmentId);
    odooListField(s, "website_message_ids", &BaseOdooMail::websiteMessageIds);
    // The key is checked when read but its value is dropped. Writing asks the virtual
    // messageHasSmsErrorValue instead, so a subclass supplies the value without a table entry of
    // its own, and the base writes null.
    s.custom(
        "message_has_sms_error",
        [](BaseOdooMail&, const Json& v) {
            if (!v.is_boolean()) throw JsonTypeMismatch{"boolean"};
        },
        [](const BaseOdooMail& r, Json& out) {
            const auto v = r.messageHasSmsErrorValue();
            out = v ? Json(*v) : Json();
            return true;
        });
}
// Besides the reader and writer, this registers the table under the record's type during static
// initialization, so it belongs in a single source file.
HIS_RECORD_DEFAULTS(BaseOdooMail)

CreateBodyStockPicking::CreateBodyStockPicking(DateTime scheduledDate, std::vector<Json> moveLineNosuggestIds,
                                               std::vector<Json> moveLineIdsWithoutPackage,
                                               std::vector<Json> packageLevelIdsDetails,
                                               std::vector<Json> moveIdsWithoutPackage,
                                               std::vector<Json> packageLevelIds, std::optional<std::string> note,
                                               bool isSigned, std::string signature, std::string qorVisitId)
    : scheduledDate_(scheduledDate), moveLineNosuggestIds_(std::move(moveLineNosuggestIds)),
      moveLineIdsWithoutPackage_(std::move(moveLineIdsWithoutPackage)),
      packageLevelIdsDetails_(std::move(packageLevelIdsDetails)),
      moveIdsWithoutPackage_(std::move(moveIdsWithoutPackage)), packageLevelIds_(std::move(packageLevelIds)),
      note_(std::move(note)), isSigned_(isSigned), signature_(std::move(signature)),
      qorVisitId_(std::move(qorVisitId)) {}

// The order of the calls is the order of the keys in the request, which is why constants, derived
// values and members alternate instead of being grouped.
void CreateBodyStockPicking::describe(Schema<CreateBodyStockPicking>& s) {
    using B = CreateBodyStockPicking;
    body::constant(s, "is_locked", true);
    body::constant(s, "immediate_transfer", true);
    body::constant(s, "priority", "0");
    // The ids are looked up when the body is written, so setIds takes effect if called at any time
    // before toJson.
    s.derived("partner_id", [](const B& b) { return Json(b.ids_.partnerId); })
        .derived("picking_type_id", [](const B& b) { return Json(b.ids_.pickingTypeId); })
        .derived("location_id", [](const B& b) { return Json(b.ids_.locationId); })
        .derived("location_dest_id", [](const B& b) { return Json(b.ids_.locationDestId); });
    body::constant(s, "supplier_receipt_number", false);
    body::constant(s, "supplier_receipt_date", false);
    // Written as local time to the second; the text carries no zone.
    s.derived("scheduled_date", [](const B& b) {
        return Json(DateTimeFormatting::toStringFormatted(b.scheduledDate_.toLocal(), "yyyy-MM-dd HH:mm:ss"));
    });
    body::constant(s, "origin", "");
    body::constant(s, "payment_type", "cash");
    // These lists hold JSON the caller has already built.
    s.field("move_line_nosuggest_ids", &B::moveLineNosuggestIds_)
        .field("move_line_ids_without_package", &B::moveLineIdsWithoutPackage_)
        .field("package_level_ids_details", &B::packageLevelIdsDetails_)
        .field("move_ids_without_package", &B::moveIdsWithoutPackage_)
        .field("package_level_ids", &B::packageLevelIds_);
    body::constant(s, "move_type", "direct");
    s.derived("user_id", [](const B& b) { return Json(b.ids_.userId); });
    s.field("note", &B::note_)
        .field("is_signed", &B::isSigned_)
        .field("signature", &B::signature_)
        .field("qor_visit_id", &B::qorVisitId_);
}
HIS_BODY_DEFAULTS(CreateBodyStockPicking)

} // namespace his
