/*
 * Supplies the field tables of the common base records and small bodies, with the diagnostic texts
 * of the voided and retired ones. Each describe lists only the members its own type adds; the
 * audit fields shared by both kinds of record stand once, in BaseTableId. The tables pair JSON
 * keys with members, so renaming a key here changes the exchanged format.
 */
#include <nlohmann/json.hpp>

#include "core/base/base_bodies.h"
#include "core/base/base_table.h"
#include "core/base/schema.h"

namespace his {
namespace {
// An absent value prints as the word null, which in the output cannot be told from a text that
// reads "null".
std::string textOrNull(const std::optional<std::string>& v) { return v ? *v : "null"; }
std::string dateOrNull(const std::optional<DateTime>& v) { return v ? v->toIsoString() : "null"; }
} // namespace

void BaseTableId::describe(Schema<BaseTableId>& s) {
    s.field("id", &BaseTableId::id)
        .date("dateCreated", &BaseTableId::dateCreated)
        .field("creatorUserId", &BaseTableId::creatorUserId)
        .date("dateChanged", &BaseTableId::dateChanged)
        .field("modifierUserId", &BaseTableId::modifierUserId)
        .field("uuid", &BaseTableId::uuid);
}
HIS_RECORD_DEFAULTS(BaseTableId)

BaseTableVoid::BaseTableVoid(std::optional<std::string> id_, std::optional<DateTime> dateCreated_,
                             std::optional<std::string> creatorUserId_,
                             std::optional<DateTime> dateChanged_,
                             std::optional<std::string> modifierUserId_,
                             std::optional<std::string> uuid_, std::optional<DateTime> dateVoided_,
                             std::optional<std::string> invalidatorUserId_,
                             std::optional<std::string> voidReason_, bool voided_)
    : dateVoided(std::move(dateVoided_)), invalidatorUserId(std::move(invalidatorUserId_)),
      voidReason(std::move(voidReason_)), voided(voided_) {
    // The audit fields belong to BaseTableId, and a constructor's initializer list cannot name
    // members of a base, so they are assigned in the body.
    id = std::move(id_);
    dateCreated = std::move(dateCreated_);
    creatorUserId = std::move(creatorUserId_);
    dateChanged = std::move(dateChanged_);
    modifierUserId = std::move(modifierUserId_);
    uuid = std::move(uuid_);
}

void BaseTableVoid::describe(Schema<BaseTableVoid>& s) {
    s.date("dateVoided", &BaseTableVoid::dateVoided)
        .field("invalidatorUserId", &BaseTableVoid::invalidatorUserId)
        .field("voidReason", &BaseTableVoid::voidReason)
        .field("voided", &BaseTableVoid::voided)
        .object("creatorUser", &BaseTableVoid::creatorUser)
        .object("modifierUser", &BaseTableVoid::modifierUser);
}
HIS_RECORD_DEFAULTS(BaseTableVoid)

std::string BaseTableVoid::toString() const {
    // Shows the id and the voiding fields only; the creation and change fields and the joined
    // users are left out.
    return "BaseTableVoid(id: " + textOrNull(id) + ", dateVoided: " + dateOrNull(dateVoided) +
           ", invalidatorUserId: " + textOrNull(invalidatorUserId) +
           ", voidReason: " + textOrNull(voidReason) + ", voided: " + (voided ? "true" : "false") + ")";
}

void BaseTableRetire::describe(Schema<BaseTableRetire>& s) {
    // This date names its reading mode, LocalLenient, whereas dateVoided and the audit dates take
    // the default one. Keep the argument when editing the entry, or retired dates are read by
    // other rules.
    s.date("dateRetired", &BaseTableRetire::dateRetired, DateRead::LocalLenient)
        .field("invalidatorUserId", &BaseTableRetire::invalidatorUserId)
        .field("retireReason", &BaseTableRetire::retireReason)
        .field("retired", &BaseTableRetire::retired);
}
HIS_RECORD_DEFAULTS(BaseTableRetire)

std::string BaseTableRetire::toString() const {
    return "BaseTableRetire(id: " + textOrNull(id) + ", dateRetired: " + dateOrNull(dateRetired) +
           ", invalidatorUserId: " + textOrNull(invalidatorUserId) +
           ", retireReason: " + textOrNull(retireReason) + ", retired: " + (retired ? "true" : "false") +
           ")";
}

void CreateBody::describe(Schema<CreateBody>& s) {
    // The enum is written as its name, or as null when no type is set. The entry is a function of
    // the body rather than a member pointer, because the stored value is not the text that goes
    // out.
    s.derived("requestType", [](const CreateBody& b) {
        return b.requestType ? Json(std::string(requestTypeName(*b.requestType))) : Json();
    });
}
// CreateBody is declared with HIS_BODY, so it takes the body form of this macro and not the record
// form used by the other types here.
HIS_BODY_DEFAULTS(CreateBody)

void DeleteBody::describe(Schema<DeleteBody>& s) { s.field("reason", &DeleteBody::reason); }
HIS_RECORD_DEFAULTS(DeleteBody)

void ResponseBody::describe(Schema<ResponseBody>& s) {
    s.field("action", &ResponseBody::action).field("message", &ResponseBody::message);
}
HIS_RECORD_DEFAULTS(ResponseBody)

void AllergyModel::describe(Schema<AllergyModel>& s) { s.field("name", &AllergyModel::name); }
HIS_RECORD_DEFAULTS(AllergyModel)

} // namespace his
