#pragma once

// The session's endpoints (login, the user, notifications, files), one line each.

#include "core/net/call.h"

namespace his {

struct LoggedUserInfo;
struct LoginResponse;
struct Equipment;
struct LocationPractitioner;
struct NotificationItem;

namespace SessionEndpoints {

inline constexpr Call<LoggedUserInfo> getInfo{"GET", "BASE_URL/main/user/info"};
inline constexpr Call<LoginResponse> login{"POST", "BASE_URL/oauth/login"};
inline constexpr Call<Equipment> getEquipment{"GET", "BASE_URL/main/equipment/{}"};
inline constexpr PageCall<LocationPractitioner> searchLocationPractitioner{"POST", "BASE_URL/main/location-practitioner/search"};
inline constexpr PageCall<NotificationItem> searchNotifications{"POST", "BASE_URL/notification/notification/search"};
inline constexpr Call<> deleteToken{"DELETE", "BASE_URL/notification/device-token/{}"};
inline constexpr Call<> readNotification{"PUT", "BASE_URL/notification/notification/{}/read"};

} // namespace SessionEndpoints
} // namespace his
