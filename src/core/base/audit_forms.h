#pragma once

// The audit forms a record's table chooses, and amounts written as reals. Include from .cpp files
// only: it brings in the whole JSON library.
//
//   void ServiceType::describe(Schema<ServiceType>& s) {
//       audit::strict(s);
//       s.field("name", &ServiceType::name);
//   }

#include <optional>

#include "core/base/base_table.h"
#include "core/base/money.h"
#include "core/base/schema.h"

namespace his {

namespace schema_detail {
extern const MemberCodec moneyRealCodec;  // std::optional<Money> from any number, written as a real
} // namespace schema_detail

namespace audit {

// The base's own reading (dates turned into local time, "voided" false when missing, the joined
// users kept); the writer leaves the joined users out, so it gives ten audit keys.
template <class R> Schema<R>& common(Schema<R>& s) {
    s.fieldFor("creatorUser")->write = nullptr;
    s.fieldFor("modifierUser")->write = nullptr;
    return s;
}

// "id" and "voided" required; the dates read leniently, in the zone their text gives unless told
// (LocalLenient turns them into local time); the joined users neither read nor written. Ten
// audit keys are written.
template <class R> Schema<R>& strict(Schema<R>& s, DateRead dates = DateRead::KeepZoneLenient) {
    s.remove("creatorUser").remove("modifierUser");
    s.required("id", &BaseTableId::id)
        .date("dateCreated", &BaseTableId::dateCreated, dates)
        .date("dateChanged", &BaseTableId::dateChanged, dates)
        .date("dateVoided", &BaseTableVoid::dateVoided, dates)
        .required("voided", &BaseTableVoid::voided);
    return s;
}

} // namespace audit

// An amount read exactly from any JSON number and always written as a real (15000 as 15000.0).
template <class R, class Owner> Schema<R>& real(Schema<R>& s, const char* key, std::optional<Money> Owner::*member) {
    return s.codec(key, &schema_detail::moneyRealCodec, member);
}

// The same, required: absent or null fails the record.
template <class R, class Owner>
Schema<R>& requiredReal(Schema<R>& s, const char* key, std::optional<Money> Owner::*member) {
    return real(s, key, member).require(key);
}

} // namespace his
