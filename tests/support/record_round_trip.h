#pragma once

// Table tests of record readers and writers: a document read and written back key for key, and
// a document whose reading fails with the error it must name.

#include <initializer_list>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/base/record.h"
#include "support/record_keys.h"

namespace his::test {

using RoundTrip = Json (*)(const Json&);
template <class R> Json roundTrip(const Json& json) { return R::fromJson(json).toJson(); }

struct RoundTripCase {
    const char* name;
    RoundTrip read;
    const char* json;
    const char* written;
};

// Each document written back holds the expected keys in the expected order, with their values.
inline void expectRoundTrips(std::initializer_list<RoundTripCase> cases) {
    for (const auto& c : cases) {
        const Json written = c.read(Json::parse(c.json));
        const Json expected = Json::parse(c.written);
        EXPECT_EQ(keysOf(written), keysOf(expected)) << c.name;
        EXPECT_EQ(written.dump(), expected.dump()) << c.name;
    }
}

struct ReadErrorCase {
    const char* name;
    RoundTrip read;
    const char* json;
    const char* record;
    const char* key;
    const char* expected;
    const char* actual;
};

// Each document fails to read with a RecordReadError naming the record, the key path, and the
// kind expected and found.
inline void expectReadErrors(std::initializer_list<ReadErrorCase> cases) {
    for (const auto& c : cases) {
        try {
            c.read(Json::parse(c.json));
            ADD_FAILURE() << c.name << ": read";
        } catch (const RecordReadError& e) {
            EXPECT_EQ(e.record(), c.record) << c.name;
            EXPECT_EQ(e.key(), c.key) << c.name;
            EXPECT_EQ(e.expected(), c.expected) << c.name;
            EXPECT_EQ(e.actual(), c.actual) << c.name;
        }
    }
}

} // namespace his::test
