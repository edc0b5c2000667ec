/*
 * Maps specialities, address catalogue entries and insurance agencies to and from JSON. Each
 * describe function first adjusts the keys inherited from the base table, then adds the record's
 * own. The records differ in how they treat those base keys: a key may be made required, lose its
 * reader, get another date reader or be removed outright.
 */
#include "core/directory/reference_records.h"

#include "core/base/schema.h"
#include "core/base/field_readers.h"

namespace his {

Specialty::Specialty(std::optional<std::string> id_, std::optional<std::string> name_,
                     std::optional<std::string> description_)
    : name(std::move(name_)), description(std::move(description_)) {
    // The id belongs to the base class, so the initializer list of this constructor cannot name
    // it.
    id = std::move(id_);
}

void Specialty::describe(Schema<Specialty>& s) {
    // Describes the inherited id anew as required. The loop below dereferences what fieldFor
    // returns without a test, so each key it names has to be in the schema at that point; removing
    // one of them earlier would break it.
    s.required("id", &Specialty::id);
    // The other base keys are written (empty) but never read.
    for (const char* key : {"dateCreated", "creatorUserId", "dateChanged", "modifierUserId", "uuid",
                            "dateVoided", "invalidatorUserId", "voidReason", "voided"})
        s.fieldFor(key)->read = nullptr;
    // Removal takes the key out of the schema altogether, unlike the nine keys above, which lose
    // only their reader and are still written.
    s.remove("creatorUser").remove("modifierUser");
    s.field("name", &Specialty::name).field("description", &Specialty::description);
}
HIS_RECORD_DEFAULTS(Specialty)

void City::describe(Schema<City>& s) {
    s.field("id", &City::id);
    // A city without this key ends up with an id that is set and empty, so testing whether the
    // optional is set does not reveal the missing key.
    s.fieldFor("id")->onMissing = [](City& c) { c.id = std::string(); };
    // The three dates use the same pair of functions, lenientZonedDate for reading and
    // writeDateTime for writing. Keep the pairs alike when changing one of them.
    s.custom(
         "dateCreated", [](City& c, const Json& v) { c.dateCreated = field_readers::lenientZonedDate(v); },
         [](const City& c, Json& out) { out = writeDateTime(c.dateCreated); return true; })
        .custom(
            "dateChanged", [](City& c, const Json& v) { c.dateChanged = field_readers::lenientZonedDate(v); },
            [](const City& c, Json& out) { out = writeDateTime(c.dateChanged); return true; })
        .custom(
            "dateVoided", [](City& c, const Json& v) { c.dateVoided = field_readers::lenientZonedDate(v); },
            [](const City& c, Json& out) { out = writeDateTime(c.dateVoided); return true; });
    s.remove("creatorUser").remove("modifierUser");
    s.field("name", &City::name).field("code", &City::code);
}
HIS_RECORD_DEFAULTS(City)

InsuranceAgency::InsuranceAgency(std::optional<std::string> address_, std::optional<DateTime> dateCreated_,
                                 std::optional<std::string> email_, std::optional<std::string> id_,
                                 std::optional<std::string> name_, std::optional<std::string> phoneNumber_,
                                 std::optional<std::string> creatorUserId_,
                                 std::optional<DateTime> dateChanged_,
                                 std::optional<std::string> modifierUserId_,
                                 std::optional<std::string> uuid_, std::optional<DateTime> dateVoided_,
                                 std::optional<std::string> invalidatorUserId_,
                                 std::optional<std::string> voidReason_, bool voided_)
    : BaseTableVoid(std::move(id_), std::move(dateCreated_), std::move(creatorUserId_),
                    std::move(dateChanged_), std::move(modifierUserId_), std::move(uuid_),
                    std::move(dateVoided_), std::move(invalidatorUserId_), std::move(voidReason_),
                    voided_),
      name(std::move(name_)), address(std::move(address_)), phoneNumber(std::move(phoneNumber_)),
      email(std::move(email_)) {}

void InsuranceAgency::describe(Schema<InsuranceAgency>& s) {
    using I = InsuranceAgency;
    // The dates are inherited members described again to choose their reading mode. Base keys not
    // mentioned in this function keep the handling the base gives them.
    s.required("id", &I::id)
        .date("dateCreated", &I::dateCreated, DateRead::KeepZone)
        .date("dateChanged", &I::dateChanged, DateRead::KeepZone)
        .date("dateVoided", &I::dateVoided, DateRead::KeepZone);
    // The joined users are written (empty) but not read.
    s.fieldFor("creatorUser")->read = nullptr;
    // Clearing the reader leaves the writer in place. Calling remove, as City does, would also
    // take the key out of the written form.
    s.fieldFor("modifierUser")->read = nullptr;
    s.field("name", &I::name)
        .field("address", &I::address)
        .field("phoneNumber", &I::phoneNumber)
        .field("email", &I::email);
}
HIS_RECORD_DEFAULTS(InsuranceAgency)

} // namespace his
