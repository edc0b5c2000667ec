#pragma once

// Field-table entries shared by the laboratory's records. Include from .cpp files only.

#include <optional>
#include <type_traits>

#include "core/base/schema.h"

namespace his::lab_schema {

// The key is left out of the map while the member is empty.
template <class R, class M, class Owner>
void writtenWhenPresent(Schema<R>& s, const char* key, std::optional<M> Owner::*member) {
    s.fieldFor(key)->write = [member](const R& r, Json& out) {
        const std::optional<M>& value = r.*member;
        if (!value) return false;
        if constexpr (std::is_same_v<M, DateTime>) out = writeDateTime(value);
        else out = JsonCodec<M>::write(*value);
        return true;
    };
}

// Base keys read as the base reads them and never written.
template <class R> void unwritten(Schema<R>& s, std::initializer_list<const char*> keys) {
    for (const char* key : keys) s.fieldFor(key)->write = nullptr;
}

} // namespace his::lab_schema
