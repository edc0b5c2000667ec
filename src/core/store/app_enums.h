#pragma once

#include <string_view>

namespace his {

// The kinds of busy indicator.
enum class EnumLoading { text, shimmer, svg };

// A dialog's mode.
enum class DialogType { view, create, edit };

// The command palette's search mode: actions (plain text), screens ("/"), records ("@").
enum class SearchType { action, screen, main };

// The views of the appointment screen, in tab order.
enum class EnumAppointmentEnum { calendar, list, timeSlots };

// Text forms: the enumeration's name, a point and the value's name ("DialogType.view").
constexpr std::string_view enumText(EnumLoading v) {
    constexpr std::string_view names[] = {"EnumLoading.text", "EnumLoading.shimmer", "EnumLoading.svg"};
    return names[static_cast<int>(v)];
}
constexpr std::string_view enumText(DialogType v) {
    constexpr std::string_view names[] = {"DialogType.view", "DialogType.create", "DialogType.edit"};
    return names[static_cast<int>(v)];
}
constexpr std::string_view enumText(SearchType v) {
    constexpr std::string_view names[] = {"SearchType.action", "SearchType.screen", "SearchType.main"};
    return names[static_cast<int>(v)];
}
constexpr std::string_view enumText(EnumAppointmentEnum v) {
    constexpr std::string_view names[] = {"EnumAppointmentEnum.calendar", "EnumAppointmentEnum.list",
                                          "EnumAppointmentEnum.timeSlots"};
    return names[static_cast<int>(v)];
}

} // namespace his
