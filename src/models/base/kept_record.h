#pragma once

// Records of other areas that are not built field by field yet keep their JSON object whole:
// fromJson keeps the object, toJson gives it back. Accessors cover only the fields read here.

#include "api/model/base/record.h"

namespace his {

struct KeptJsonRecord : BaseBody {
    Json raw = Json::object();
    Json toJson() const override { return raw; }

protected:
    // The record map must be an object; throws RecordReadError otherwise.
    static Json keepRecordObject(const Json& json, const char* record);
};

#define HIS_KEPT_RECORD(Name)                                                                      \
    struct Name : ::his::KeptJsonRecord {                                                          \
        static constexpr const char* kRecordName = #Name;                                          \
        static Name fromJson(const ::his::Json& json) {                                            \
            Name r;                                                                                \
            r.raw = keepRecordObject(json, kRecordName);                                           \
            return r;                                                                              \
        }                                                                                          \
    };

} // namespace his
