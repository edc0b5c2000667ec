#pragma once

// The searches the landing dashboard sends, as the stub sees their paths.

namespace his::test::main_dashboard {

inline constexpr const char* kPractitioners = "/main/practitioner/search";
inline constexpr const char* kAppointments = "/appointment/appointment/search";
inline constexpr const char* kAdmissions = "/ipd/admission/search";
inline constexpr const char* kSpecialities = "/main/speciality/search";
inline constexpr const char* kCompositions = "/encounter/encounter/composition/results";

} // namespace his::test::main_dashboard
