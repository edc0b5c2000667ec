#pragma once

// Write-only bodies on the record facility: a field table and a writer, no reader.
//
//   struct CreateBodyX : BaseBody {
//       HIS_BODY(CreateBodyX, BaseBody)
//       std::optional<std::string> name;
//   };
//   // .cpp
//   void CreateBodyX::describe(Schema<CreateBodyX>& s) { s.field("name", &CreateBodyX::name); }
//   HIS_BODY_DEFAULTS(CreateBodyX)

#include "api/model/base/record.h"

#define HIS_BODY(Name, Base)                                                                       \
public:                                                                                            \
    using BaseRecord = Base;                                                                       \
    static constexpr const char* kRecordName = #Name;                                              \
    static void describe(::his::Schema<Name>& s);                                                  \
    ::his::Json toJson() const override;

// The field table alone, for records with hand-written readers and writers.
#define HIS_TABLE(Name, Base)                                                                      \
public:                                                                                            \
    using BaseRecord = Base;                                                                       \
    static constexpr const char* kRecordName = #Name;                                              \
    static void describe(::his::Schema<Name>& s);

#define HIS_BODY_DEFAULTS(Name)                                                                    \
    ::his::Json Name::toJson() const { return ::his::writeRecord(*this); }
