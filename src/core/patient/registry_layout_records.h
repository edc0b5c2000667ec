#pragma once

// Row types of the registry's layout screens, which hold sample rows until their data is settled.

#include <cstdint>
#include <string>

#include "core/base/record.h"

namespace his {

// The row type that the vaccination, immunisation and payment tables declare; it has no fields
// of its own and no code makes one.
struct PatientOrderSearch : BaseBody {
    HIS_RECORD_ROOT(PatientOrderSearch)
};

// One entry of a patient's wallet: a top-up or a payment made from it.
struct TableWallet {
    std::string name;
    std::string register_;  // the national register number
    std::string phone;
    std::string date;  // display text
    std::string services;
    std::string paymentType;
    std::string paymentStatus;
    std::int64_t amount = 0;  // tögrög
};

} // namespace his
