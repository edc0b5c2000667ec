#pragma once

// Bodies that are only written: the writer straight from the field table, no reader.
#define HIS_WRITE_ONLY_BODY(Name)                                                                  \
    ::his::Json Name::toJson() const { return ::his::writeRecord(*this); }

// Declares the field table and the writer of a write-only body.
#define HIS_BODY(Name, Base)                                                                       \
public:                                                                                            \
    using BaseRecord = Base;                                                                       \
    static constexpr const char* kRecordName = #Name;                                              \
    static void describe(::his::Schema<Name>& s);                                                  \
    ::his::Json toJson() const override;
