#pragma once

// The searches the landing dashboard sends, as the stub sees their paths.

namespace his::test::main_dashboard {

inline constexpr const char* kPractitioners = "/main/practitioner/search";
inline constexpr const char* kAppointments = "/appointment/appointment/search";
inline constexpr const char* kAdmissions = "/ipd/admission/search";
inline constexpr const char* kSpecialities = "/main/speciality/search";
inline constexpr const char* kCompositions = "/encounter/encounter/composition/results";
// The inpatient beds' figures and counters.
inline constexpr const char* kBedTurnoverRate = "/ipd/dashboard/bed-turnover-rate";
inline constexpr const char* kBedTurnoverInterval = "/ipd/dashboard/bed-turnover-interval";
inline constexpr const char* kBedAverageStay = "/ipd/dashboard/average-length-of-stay";
inline constexpr const char* kBedOccupancy = "/ipd/dashboard/bed-occupancy-rate";
inline constexpr const char* kBedCounts = "/ipd/bed/bedSlotCountById";

} // namespace his::test::main_dashboard
