#pragma once

// Coded catalogue entries: ICD-10 diagnoses and ICD-9 procedures of the search index, and the
// concepts of a terminology value-set expansion.

#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"

namespace his {

// One ICD-10 document of the "ICDALL" index.
struct ICD10 : BaseBody {
    HIS_RECORD(ICD10, BaseBody)
    std::optional<std::string> id;  // the code
    std::optional<std::vector<std::string>> code;   // "_CODE"
    std::optional<std::string> parent;              // "PARENT"
    std::optional<std::string> namel;               // "NAMEL", local name
    std::optional<std::string> namef;               // "NAMEF", foreign name
    std::optional<std::string> descl;               // "DESCL"
    std::optional<std::vector<std::string>> descf;  // "DESCF"

    // The codes run together, " - ", then the local name in "mn" and the foreign name otherwise.
    std::string getIcd10WithCode() const;
};

// One ICD-9 procedure document of the "ICD9" index.
struct Icd9 : BaseBody {
    HIS_RECORD(Icd9, BaseBody)
    std::optional<std::string> icd9Code;    // "ICD9CODE"
    std::optional<std::string> icd9Parent;  // "ICD9PARENT"
    std::optional<std::string> icd9NameL;   // "ICD9NAMEL"
    std::optional<std::string> icd9NameF;   // "ICD9NAMEF"
    std::optional<std::string> icd9DescL;   // "ICD9DESCL"
    std::optional<std::string> icd9DescF;   // "ICD9DESCF"
    std::optional<std::string> id;
    std::optional<Json> version;            // "_version_", a number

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
