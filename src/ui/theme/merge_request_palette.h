#pragma once

// The fixed colours of the merge-request review (ARGB), the same in both themes: the status
// chips, the patient marks of the list, the status icon and buttons of the details and the
// patient cards.

#include <cstdint>

#include "core/patient/patient_statuses.h"

namespace his::theme::mergeRequest {

struct Chip {
    std::uint32_t fill;
    std::uint32_t text;  // also the icon
};

// By status; a pending or unknown status is waiting (orange).
inline Chip chipFor(MergeRequestStatus status) {
    switch (status) {
    case MergeRequestStatus::Approved: return {0xFFEBF1FF, 0xFF477EEB};
    case MergeRequestStatus::Completed: return {0xFFD2FBF8, 0xFF006A60};
    case MergeRequestStatus::Rejected: return {0xFFFEF5F5, 0xFFD30D0D};
    case MergeRequestStatus::Pending:
    case MergeRequestStatus::Unknown: break;
    }
    return {0xFFFEF7EC, 0xFFED7002};
}

inline constexpr std::uint32_t primaryMark = 0xFF00A396;
inline constexpr std::uint32_t primaryName = 0xFF2B4399;
inline constexpr std::uint32_t secondaryMark = 0xFFF45252;
inline constexpr std::uint32_t secondaryName = 0xFF818594;
inline constexpr std::uint32_t mergedIcon = 0xFF99C455;
inline constexpr std::uint32_t rejectedIcon = 0xFFDA3831;
inline constexpr std::uint32_t deleteBorder = 0xFFF45252;
inline constexpr std::uint32_t deleteText = 0xFFDA3831;
inline constexpr std::uint32_t changeBorder = 0xFF21C7F1;
inline constexpr std::uint32_t action = 0xFF2B4399;
inline constexpr std::uint32_t cardBorder = 0xFFDEE4F8;
inline constexpr std::uint32_t cardText = 0xFF2B4399;
inline constexpr std::uint32_t reasonText = 0xA3071F73;
inline constexpr std::uint32_t deleteYes = 0xFFF45252;

} // namespace his::theme::mergeRequest
