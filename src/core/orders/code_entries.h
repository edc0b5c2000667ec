#pragma once

// Coded catalogue entries: ICD-10 diagnoses and ICD-9 procedures of the search index, and the
// concepts of a terminology value-set expansion.

#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"

namespace his {

// One ICD-10 document of the "ICDALL" index. Written with six plain display keys ahead of the
// document keys that the reader takes back.
struct ICD10 : BaseBody {
    HIS_RECORD(ICD10, BaseBody)
    std::optional<std::string> id;       // what other records store to refer to the entry
    std::vector<std::string> code;       // "_CODE"; empty when absent
    std::optional<std::string> parent;   // "PARENT"
    std::optional<std::string> nameL;    // "NAMEL", local name
    std::optional<std::string> nameF;    // "NAMEF", foreign name
    std::optional<std::string> descL;    // "DESCL"
    std::vector<std::string> descF;      // "DESCF"; empty when absent

    // The codes run together, with no separator.
    std::string joinedCode() const;
    // The codes run together, " - ", then the local name in "mn" and the foreign name otherwise.
    std::string getIcd10WithCode() const;
};

// One ICD-9 procedure document of the "ICD9" index.
struct Icd9 : BaseBody {
    HIS_RECORD(Icd9, BaseBody)
    std::optional<std::string> icd9Parent;  // "ICD9PARENT"
    std::optional<std::string> icd9NameL;   // "ICD9NAMEL"
    std::optional<std::string> icd9DescL;   // "ICD9DESCL"
    std::optional<std::string> icd9NameF;   // "ICD9NAMEF"
    std::optional<std::string> icd9DescF;   // "ICD9DESCF"
    std::optional<std::string> id;
    std::optional<std::string> icd9Code;    // "ICD9CODE"
    std::optional<Json> version;            // "_version_", a number kept as read

    // The code, " - ", then the local name in "mn" and the foreign name otherwise.
    std::string getIcd9WithCode() const;
};

// One concept of a value-set expansion.
struct SnomedItem : BaseBody {
    HIS_RECORD(SnomedItem, BaseBody)
    std::optional<std::string> system;
    std::optional<std::string> code;
    std::optional<std::string> display;
};

} // namespace his
