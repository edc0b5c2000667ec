#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>

#include "core/base/json.h"
#include "core/base/workstation_keys.h"
#include "core/store/key_value_store.h"

namespace his {

class SecretStore;

// Preference keys.
namespace pref {
inline constexpr std::string_view kAuthToken = "AUTH_TOKEN";
inline constexpr std::string_view kRefreshToken = "REFRESH_TOKEN";
inline constexpr std::string_view kLoginResponse = "LOGIN_RESPONSE";
inline constexpr std::string_view kLoginName = "LOGIN_NAME";
inline constexpr std::string_view kTenantId = "TENANT_ID";
inline constexpr std::string_view kUserId = "USER_ID";
inline constexpr std::string_view kOdooUserId = "ODOO_USER_ID";
inline constexpr std::string_view kFcmToken = "FCM_TOKEN";
inline constexpr std::string_view kLoggedInUser = "LOGGED_IN_USER";
inline constexpr std::string_view kLoggedUserRoles = "LOGGED_USER_ROLES";
inline constexpr std::string_view kLoggedPractitioner = "LOGGED_PRACTITIONER";
inline constexpr std::string_view kLoggedOrganization = "LOGGED_ORGANIZATION";
inline constexpr std::string_view kLanguage = "language";
inline constexpr std::string_view kNavigationTabs = "NAVIGATION_TABS";
inline constexpr std::string_view kNavigationCurrentTab = "NAVIGATION_CURRENT_TAB";
inline constexpr std::string_view kUserLocalConfig = "USER_LOCAL_CONFIG";
inline constexpr std::string_view kHicsStartCode = "HICS_START_CODE";
inline constexpr std::string_view kDayServiceConsentFormTemplate =
    "DAY_SERVICE_CONSENT_FORM_TEMPLATE";
inline constexpr std::string_view kTablePrefix = "TABLE-";
} // namespace pref

// The primitive operations over the platform store. Secrets (the access and refresh tokens) are
// routed to the secret store and kept in memory; everything else goes to the key-value store.
class BaseSharedPref {
public:
    BaseSharedPref(std::unique_ptr<KeyValueStore> store, std::shared_ptr<SecretStore> secrets);
    virtual ~BaseSharedPref();
    BaseSharedPref(const BaseSharedPref&) = delete;
    BaseSharedPref& operator=(const BaseSharedPref&) = delete;

    // Loads the stored secrets, once: a later call waits for the first one's read. Where no
    // credential service answers, secrets live in memory for this run only and the notice handler
    // is called (once).
    QCoro::Task<void> init();
    // True from readSecretsLater() or the start of init() until the read is over: the secrets are
    // not known yet.
    bool secretsPending() const;
    // Marks the stored secrets as to be read by a later init().
    void readSecretsLater();

    // Nothing when absent or not a text.
    std::optional<std::string> getString(std::string_view key) const;
    // Nothing when absent or not an integer.
    std::optional<std::int64_t> getInt(std::string_view key) const;
    bool set(std::string_view key, std::string value);
    bool setInt(std::string_view key, std::int64_t value);
    bool remove(std::string_view key);
    // Every key, secrets included.
    bool clearStore();

    // False once secrets could not be kept in the credential store.
    bool secretsRemembered() const;
    // Called once, the first time secrets cannot be kept ("Sign_in_not_remembered").
    void setSecretNoticeHandler(std::function<void()> handler);
    // Completes when every secret write issued so far has been answered (tests, shutdown).
    QCoro::Task<void> flushSecrets();

    static bool isSecretKey(std::string_view key);

protected:
    KeyValueStore& store() const { return *store_; }

private:
    struct Secrets;
    static QCoro::Task<void> readSecrets(std::shared_ptr<Secrets> secrets);
    void saveSecrets();
    std::unique_ptr<KeyValueStore> store_;
    std::shared_ptr<Secrets> secrets_;
};

// The preferences store. Everything is synchronous: the platform store's in-memory copy changes
// at once, so a write is visible to the very next read. Records travel as their JSON; callers
// read them with the record's fromJson.
class SharedPref : public BaseSharedPref {
public:
    using BaseSharedPref::BaseSharedPref;

    // The process singleton over the preferences file and the credential store, created and
    // initialised on the first call.
    static QCoro::Task<std::shared_ptr<SharedPref>> getInstance();
    // The same singleton, made without reading the stored secrets: start-up reads them with init()
    // once the first window is painted (the splash waits for them before it goes on).
    static std::shared_ptr<SharedPref> makeInstance();
    // Replaces the stores the singleton is made from (before the first getInstance).
    static void setDefaultStores(std::function<std::unique_ptr<KeyValueStore>()> store,
                                 std::function<std::shared_ptr<SecretStore>()> secrets);
    static void resetInstance();

    // Session.
    std::optional<std::string> getToken() const;
    void setToken(const std::string& token);
    void setRefreshToken(const std::string& token);
    // Stored without its token fields (they are kept as secrets on their own).
    void setLoginResponse(const Json& response);
    std::optional<std::string> getTenantId() const;
    bool setTenantId(const std::string& tenantId);
    std::optional<std::string> getLoginName() const;
    bool setLoginName(const std::string& name);
    void setLoggedInUser(const Json& user);
    // The roles of a login name's sign-in, kept after its sign-out (for the next sign-in screen's
    // greeting); one login name at a time.
    void setLoggedUserRoles(const std::string& loginName, const std::vector<std::string>& roles);
    // The roles stored for that login name; none for another name or none stored.
    std::vector<std::string> getLoggedUserRoles(const std::string& loginName) const;
    // The stored JSON object of LoggedUser, or nothing.
    std::optional<Json> getLoggedInUser() const;
    bool setLoggedPractitioner(const Json& practitioner);
    bool setLoggedOrganization(const Json& organization);
    std::optional<Json> getLoggedOrganization() const;
    std::optional<std::int64_t> getUserId() const;
    std::optional<std::int64_t> getOdooUserId() const;
    std::optional<std::string> getFcmToken() const;
    // True while a token is stored and the stored user's "exp" has not passed (Clock::now()); an
    // expired session is removed. False, removing nothing, while the secrets are not read yet.
    bool isLoggedIn();
    void clearToken();
    bool logout();
    bool clearAll();

    // Interface and navigation.
    std::string getLanguage() const;
    std::string setLanguage(const std::string& code);
    // The stored JSON list of tab objects; an empty list when absent or unreadable.
    Json getNavigationTabs() const;
    bool setNavigationTabs(const Json& tabs);
    std::optional<int> getNavigationCurrentTab() const;
    bool setNavigationCurrentTab(int index);

    // Settings and working values.
    // The workstation settings with SIDEBAR_COLOR and PRIMARY_TEXT_COLOR as ARGB integers; a
    // colour that does not read is left out. Nothing when absent or not a JSON object.
    std::optional<Json> getUserLocalConfig() const;
    // Tells WorkstationSettingsNotifier once written (clearAll does too).
    bool setUserLocalConfig(const Json& config);
    // True only when the workstation setting `key` is stored as the JSON value true.
    bool isUserLocalConfigTrue(const workstation::FlagSetting& setting) const;
    std::optional<Json> getTableConfig(const std::string& tableKey) const;
    bool saveTableConfig(const std::string& tableKey, const Json& meta);
    // Visit id → JSON text of the start record; an empty object when absent or unreadable.
    Json getSaveHicsStartCode() const;
    // {hicsServiceId, code, createdDate, visitId} checked (createdDate ISO-8601), or nothing.
    std::optional<Json> getHics(const std::string& visitId) const;
    bool removeHicsStartCode(const std::string& visitId);
    Json getDayServiceConsentFormTemplate() const;
    bool setDayServiceConsentFormTemplate(const Json& templates);
    bool saveServiceConsentFormTemplate(const Json& templ);

private:
    // The stored JSON object (or list); nothing when absent or not one, and then a copy of the
    // stored file is kept before the entry is written over.
    std::optional<Json> readJson(std::string_view key, bool array = false) const;
    bool writeJson(std::string_view key, const Json& value);
    bool removeAll(std::initializer_list<std::string_view> keys);
};

} // namespace his
