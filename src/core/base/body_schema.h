#pragma once

// Field-table entries shared by the request bodies. Include from .cpp files only.

#include <optional>

#include "core/base/schema.h"
#include "core/base/date_time.h"

namespace his::body {

// A key the body holds but nothing fills: always written as null.
template <class R> Schema<R>& nullKey(Schema<R>& s, const char* key) {
    return s.derived(key, [](const R&) { return Json(); });
}

// A key the body always writes with the same value.
template <class R> Schema<R>& constant(Schema<R>& s, const char* key, Json value) {
    return s.derived(key, [value = std::move(value)](const R&) { return value; });
}

// A required date-time held by value, written as ISO-8601 text.
template <class R, class Owner> Schema<R>& dateValue(Schema<R>& s, const char* key, DateTime Owner::*member) {
    return s.codec(key, &schema_detail::dateValueCodec, member, false);
}

// A JSON number kept as sent: integer or decimal.
template <class R, class Owner>
Schema<R>& number(Schema<R>& s, const char* key, std::optional<Json> Owner::*member) {
    return s.codec(key, &schema_detail::numberCodec, member);
}

// The key is read as the empty default when absent or null.
template <class R> Schema<R>& whenMissing(Schema<R>& s, const char* key, std::function<void(R&)> fill) {
    s.fieldFor(key)->onMissing = std::move(fill);
    return s;
}

} // namespace his::body
