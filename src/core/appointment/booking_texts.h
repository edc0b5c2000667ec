#pragma once

// The booking's fixed texts that are shown as they stand, without a translation entry.

namespace his::booking_texts {

inline constexpr const char* kErrorPrefix = "Error: ";
inline constexpr const char* kTimeout = "Error: Timeout";
// The state insurance's status of a care service the patient is receiving.
inline constexpr const char* kOpenCareStatus = "Тусламж үйлчилгээг авч байна.";
inline constexpr const char* kAtHospital = " дээр ";
inline constexpr const char* kSealNumber = " Битүүмжийн дугаар: ";
inline constexpr const char* kNoOpenCare = "Нээлттэй тусламж үйлчилгээ байхгүй";

} // namespace his::booking_texts
