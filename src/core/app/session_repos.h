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

class AuthRepo {
public:
    virtual ~AuthRepo() = default;
    virtual QCoro::Task<ResponseHelper<LoggedUserInfo>> getInfo() = 0;
    // Not implemented: throws std::logic_error ("register" is a keyword).
    virtual void registerUser() = 0;
    virtual QCoro::Task<ResponseHelper<LoginResponse>> login(const CreateLoginBody& body) = 0;
};

class AuthRepoImpl : public AuthRepo, public BaseRepo {
public:
    static AuthRepoImpl& instance();
    QCoro::Task<ResponseHelper<LoggedUserInfo>> getInfo() override;
    void registerUser() override;
    QCoro::Task<ResponseHelper<LoginResponse>> login(const CreateLoginBody& body) override;
};

class MainRepo {
public:
    virtual ~MainRepo() = default;
    virtual QCoro::Task<ResponseHelper<Equipment>> getEquipment(const std::string& id) = 0;
    virtual QCoro::Task<ResponseHelper<ListResponse<LocationPractitioner>>> searchLocationPractitioner(
        const BaseFilter& filter) = 0;
};

class MainRepoImpl : public MainRepo, public BaseRepo {
public:
    static MainRepoImpl& instance();
    QCoro::Task<ResponseHelper<Equipment>> getEquipment(const std::string& id) override;
    QCoro::Task<ResponseHelper<ListResponse<LocationPractitioner>>> searchLocationPractitioner(
        const BaseFilter& filter) override;
};

class NotificationRepo {
public:
    virtual ~NotificationRepo() = default;
    virtual QCoro::Task<ResponseHelper<ListResponse<NotificationItem>>> searchNotifications(
        const BaseFilter& filter) = 0;
    virtual QCoro::Task<ResponseHelper<>> deleteToken(const std::string& token) = 0;
    virtual QCoro::Task<ResponseHelper<>> read(const std::string& id) = 0;
};

class NotificationRepoImpl : public NotificationRepo, public BaseRepo {
public:
    static NotificationRepoImpl& instance();
    QCoro::Task<ResponseHelper<ListResponse<NotificationItem>>> searchNotifications(
        const BaseFilter& filter) override;
    QCoro::Task<ResponseHelper<>> deleteToken(const std::string& token) override;
    QCoro::Task<ResponseHelper<>> read(const std::string& id) override;
};

// The list calls answer an empty list when the server refuses; a successful reply that is not an
// array of objects gives an unsuccessful answer with the format error (also with an empty list).
class FileRepo {
public:
    virtual ~FileRepo() = default;
    virtual QCoro::Task<ResponseHelper<std::vector<std::string>>> studyImages(const std::string& studyId) = 0;
    virtual QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> getBase64Items(const std::string& key) = 0;
    virtual QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> getExamItems(const std::string& key) = 0;
    virtual QCoro::Task<ResponseHelper<>> uploadExamFile(const std::string& key, const std::string& description,
                                                         const std::string& creatorUserId, PickedFile file) = 0;
    virtual QCoro::Task<ResponseHelper<>> updateExamFileDescription(const std::string& key, const std::string& name,
                                                                    const std::string& description) = 0;
};

class FileRepoImpl : public FileRepo, public BaseRepo {
public:
    static FileRepoImpl& instance();
    QCoro::Task<ResponseHelper<std::vector<std::string>>> studyImages(const std::string& studyId) override;
    QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> getBase64Items(const std::string& key) override;
    QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> getExamItems(const std::string& key) override;
    QCoro::Task<ResponseHelper<>> uploadExamFile(const std::string& key, const std::string& description,
                                                 const std::string& creatorUserId, PickedFile file) override;
    QCoro::Task<ResponseHelper<>> updateExamFileDescription(const std::string& key, const std::string& name,
                                                            const std::string& description) override;

private:
    static QCoro::Task<ResponseHelper<std::vector<FileExamItem>>> examList(std::string url);
};

} // namespace his
