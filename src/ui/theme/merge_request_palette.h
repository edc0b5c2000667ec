#pragma once

// The fixed colours of the merge-request review (ARGB), light and dark: the status chips, the
// patient marks of the list, the status icon and buttons of the details and the patient cards.

#include "core/patient/patient_statuses.h"
#include "ui/theme/themed_argb.h"

namespace his::theme::mergeRequest {

struct Chip {
    ThemedArgb fill;
    ThemedArgb text;  // also the icon
};

// By status; a pending or unknown status is waiting (orange).
inline Chip chipFor(MergeRequestStatus status) {
    switch (status) {
    case MergeRequestStatus::Approved: return {{0xFFEBF1FF, 0xFF1F2A44}, {0xFF477EEB, 0xFFAFC6FF}};
    case MergeRequestStatus::Completed: return {{0xFFD2FBF8, 0xFF173532}, {0xFF006A60, 0xFF7DD3C8}};
    case MergeRequestStatus::Rejected: return {{0xFFFEF5F5, 0xFF3B2527}, {0xFFD30D0D, 0xFFFFB4AB}};
    case MergeRequestStatus::Pending:
    case MergeRequestStatus::Unknown: break;
    }
    return {{0xFFFEF7EC, 0xFF3A2C17}, {0xFFED7002, 0xFFFFB95C}};
}

inline constexpr ThemedArgb primaryMark{0xFF00A396, 0xFF4DD0C4};
inline constexpr ThemedArgb primaryName{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb secondaryMark{0xFFF45252, 0xFFFF8A80};
inline constexpr ThemedArgb secondaryName{0xFF636775, 0xFFA8ABB8};
inline constexpr ThemedArgb mergedIcon{0xFF99C455, 0xFF99C455};
inline constexpr ThemedArgb rejectedIcon{0xFFDA3831, 0xFFFF8A80};
inline constexpr ThemedArgb deleteBorder{0xFFF45252, 0xFFFF8A80};
inline constexpr ThemedArgb deleteText{0xFFDA3831, 0xFFFFB4AB};
inline constexpr ThemedArgb changeBorder{0xFF21C7F1, 0xFF21C7F1};
inline constexpr ThemedArgb action{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb cardBorder{0xFFDEE4F8, 0xFF44474E};
inline constexpr ThemedArgb cardText{0xFF2B4399, 0xFFB8C4FF};
inline constexpr ThemedArgb reasonText{0xA3071F73, 0xB3E2E2E6};
inline constexpr ThemedArgb deleteYes{0xFFF45252, 0xFFFFB4AB};

} // namespace his::theme::mergeRequest
