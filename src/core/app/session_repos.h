#pragma once

// The repositories of the server's general areas: the login and the logged user, two lookups of
// the main area, the user's notifications, and an examination's files with a study's images.
// Each is the one implementation of its interface and exists once (instance(), created at first
// use); none holds state.

#include <memory>
#include <string>
#include <vector>

#include "core/net/base_repo.h"

namespace his {

struct BaseFilter;
struct CreateLoginBody;
struct LoginResponse;
struct LoggedUserInfo;
struct Equipment;
struct NotificationItem;
struct FileExamItem;
struct LocationPractitioner;

class AuthRepoImpl : public BaseRepo {
public:
    static AuthRepoImpl& instance();
    static constexpr Sends<Call<LoggedUserInfo>()> getInfo{"GET", "BASE_URL/main/user/info"};
    // Not implemented: throws std::logic_error ("register" is a keyword).
    void registerUser();
    static constexpr Sends<Call<LoginResponse>(const CreateLoginBody&)> login{"POST", "BASE_URL/oauth/login"};
};

class MainRepoImpl : public BaseRepo {
public:
    static MainRepoImpl& instance();
    static constexpr Sends<Call<Equipment>(const std::string&)> getEquipment{"GET", "BASE_URL/main/equipment/{}"};
    static constexpr Sends<PageCall<LocationPractitioner>(const BaseFilter&)> searchLocationPractitioner{
        "POST", "BASE_URL/main/location-practitioner/search"};
};

class NotificationRepoImpl : public BaseRepo {
public:
    static NotificationRepoImpl& instance();
    static constexpr Sends<PageCall<NotificationItem>(const BaseFilter&)> searchNotifications{
        "POST", "BASE_URL/notification/notification/search"};
    static constexpr Sends<Call<>(const std::string&)> deleteToken{"DELETE", "BASE_URL/notification/device-token/{}"};
    static constexpr Sends<Call<>(const std::string&)> read{"PUT", "BASE_URL/notification/notification/{}/read"};
};

// The list calls answer an empty list when the server refuses; a successful reply that is not an
// array of objects gives an unsuccessful answer with the format error (also with an empty list).
class FileRepoImpl : public BaseRepo {
public:
    static FileRepoImpl& instance();
    QCoro::Task<ResponseHelper<std::vector<std::string>>> studyImages(const std::string& studyId);
    QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> getBase64Items(const std::string& key);
    QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> getExamItems(const std::string& key);
    // One part "file", streamed from disk; the reply's message is the caller's to show.
    static constexpr Sends<UploadCall(const std::string& key, const std::string& description,
                                      const std::string& creatorUserId, const PickedFile& file)>
        uploadExamFile{"BASE_URL/file/exam/upload/{}?description={}&creatorUserId={}"};
    // No body.
    static constexpr Sends<Call<>(const std::string& key, const std::string& name, const std::string& description)>
        updateExamFileDescription{"PUT", "BASE_URL/file/exam/info/{}/{}?description={}", {}, BodyRule::asGiven};

private:
    static QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> examList(std::string url);
};

} // namespace his
