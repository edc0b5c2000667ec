/*
 * Keeps preferences in two places: the token keys live in a memory map mirrored to the secret
 * store, and other keys go to the key-value store. BaseSharedPref routes each key and SharedPref
 * builds the session, navigation and settings records on it, largely as JSON text through readJson
 * and writeJson. Token reads look at memory alone, so a stored token appears only after init() has
 * read it. Token changes show at once while a coroutine saves them behind the caller, and
 * flushSecrets waits for it.
 */
#include "core/store/shared_pref.h"

#include <nlohmann/json.hpp>

#include "core/base/checked_math.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/workstation_keys.h"
#include "core/store/secret_store.h"
#include "core/store/workstation_settings.h"

#include <QCoroTimer>
#include <map>

namespace his {

namespace {

// The one credential-store entry holding every session secret as a JSON object.
constexpr const char* kPrefSecretEntry = "session";

// Reads a hex colour as an ARGB number. Six digits, with or without a hash, get an opaque alpha in
// front: "#1a2b3c" becomes "ff#1a2b3c", then "ff1a2b3c", which is 0xff1a2b3c. Eight digits bring
// their own alpha.
std::optional<std::uint32_t> prefHexToColor(std::string text) {
    if (text.size() == 6 || text.size() == 7) text = "ff" + text;
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash, 1);
    // Eight hex digits fill the 32 bits exactly; a longer text would push its first digits out in
    // the shift below.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        // Each digit moves the earlier ones up by four bits: "1a" gives 1, then 16 + 10 = 26.
        value = (value << 4) | std::uint32_t(digit);
    }
    return value;
}

// Stored text is outside input too: a damaged or edited settings file reads as nothing.
std::optional<Json> prefParseJson(const std::string& text) {
    Json value = parseJsonOrDiscarded(text);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

} // namespace

// Secrets in memory, mirrored to the secret store one write at a time.
struct BaseSharedPref::Secrets {
    // May be null, which readSecrets treats like a credential service that does not answer.
    std::shared_ptr<SecretStore> store;
    // The transparent comparison lets find() take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> values;
    // Once lost() clears this, saveSecrets no longer writes, and nothing here sets it back.
    bool remembered = true;
    bool noticeGiven = false;
    std::function<void()> notice;
    // True while a save coroutine runs, so that no second one starts beside it; dirty asks the
    // running one for another round.
    bool saving = false;
    bool dirty = false;
    // The stored secrets are read once; a second init() waits for the first one's read. Awaited:
    // not read yet, and read later (SharedPref::makeInstance).
    enum class Load { NotStarted, Awaited, Running, Done } load = Load::NotStarted;

    // Can be reached from the first read and from a save, but logs and notifies the first time
    // only. A handler set after that is not called, so it has to be in place before init() to hear
    // of a failed read.
    void lost() {
        remembered = false;
        if (noticeGiven) return;
        noticeGiven = true;
        diag::printError("Credential store unavailable: the sign-in is kept for this session only");
        if (notice) notice();
    }
};

BaseSharedPref::BaseSharedPref(std::unique_ptr<KeyValueStore> store,
                               std::shared_ptr<SecretStore> secrets)
    : store_(std::move(store)), secrets_(std::make_shared<Secrets>()) {
    secrets_->store = std::move(secrets);
}

BaseSharedPref::~BaseSharedPref() = default;

// Decides where a key lives. The reads, writes and removals ask it first, so a key added here
// leaves the key-value store altogether.
bool BaseSharedPref::isSecretKey(std::string_view key) {
    return key == pref::kAuthToken || key == pref::kRefreshToken;
}

QCoro::Task<void> BaseSharedPref::init() {
    // This copy keeps the shared state alive across the suspensions below, even if the preferences
    // object goes away meanwhile; no member is touched after them.
    auto secrets = secrets_;
    if (secrets->load != Secrets::Load::NotStarted && secrets->load != Secrets::Load::Awaited) {
        while (secrets->load == Secrets::Load::Running) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return;
    }
    // Set before the first suspension, so an init() that comes during the read waits instead of
    // reading again.
    secrets->load = Secrets::Load::Running;
    co_await readSecrets(secrets);
    secrets->load = Secrets::Load::Done;
}

// NotStarted does not count as pending: an object on which neither init() nor readSecretsLater()
// was called answers from memory as it is.
bool BaseSharedPref::secretsPending() const {
    return secrets_->load == Secrets::Load::Awaited || secrets_->load == Secrets::Load::Running;
}

// Moves on from NotStarted only, so a read that is running or done is not asked for again.
void BaseSharedPref::readSecretsLater() {
    if (secrets_->load == Secrets::Load::NotStarted) secrets_->load = Secrets::Load::Awaited;
}

// Static and given the shared state, so that it does not depend on the object that started it.
QCoro::Task<void> BaseSharedPref::readSecrets(std::shared_ptr<Secrets> secrets) {
    if (!secrets->store) {
        secrets->lost();
        co_return;
    }
    const SecretRead read = co_await secrets->store->read(kPrefSecretEntry);
    if (read.status == SecretStatus::Unavailable) {
        diag::printError("Credential store: " + read.error);
        secrets->lost();
        co_return;
    }
    // NotFound is the plain case of nothing stored yet: it is no loss, and later secrets are still
    // saved.
    if (read.status != SecretStatus::Ok) co_return;
    const auto stored = prefParseJson(read.value);
    // A damaged entry counts as empty, and the next save writes over it.
    if (!stored || !stored->is_object()) co_return;
    for (const auto& [key, value] : stored->items()) {
        // A secret written during this run wins over the stored one.
        if (value.is_string() && !secrets->values.count(key))
            secrets->values.emplace(key, value.get<std::string>());
    }
}

bool BaseSharedPref::secretsRemembered() const { return secrets_->remembered; }

void BaseSharedPref::setSecretNoticeHandler(std::function<void()> handler) {
    secrets_->notice = std::move(handler);
}

void BaseSharedPref::saveSecrets() {
    // Passed to the coroutine below as a parameter, which lives in its frame. A capture would be
    // gone with the lambda at the end of the statement, while the coroutine may still be
    // suspended.
    auto secrets = secrets_;
    if (!secrets->store || !secrets->remembered) return;
    // The write under way may already have taken its text from the map, so this change needs
    // another round. Several changes during one write share a single further round, which saves
    // the newest values.
    if (secrets->saving) {
        secrets->dirty = true;
        return;
    }
    secrets->saving = true;
    // Runs on after this call returns; holds the secrets alive until every write is answered.
    [](std::shared_ptr<Secrets> s) -> QCoro::Task<void> {
        do {
            // Cleared before the map is read: a change made during the await sets it again and the
            // loop repeats.
            s->dirty = false;
            SecretStatus status;
            if (s->values.empty()) {
                // With no secrets left the whole entry is removed, rather than an empty object
                // being stored.
                status = co_await s->store->remove(kPrefSecretEntry);
            } else {
                Json blob = Json::object();
                for (const auto& [key, value] : s->values) blob[key] = value;
                status = co_await s->store->write(kPrefSecretEntry, blob.dump());
            }
            // The first failure ends the loop; lost() has then switched off later saves, and the
            // values stay in memory.
            if (status != SecretStatus::Ok) {
                s->lost();
                break;
            }
        } while (s->dirty);
        // No suspension lies between the test of dirty and this line, so a change on the same
        // thread cannot slip in unsaved.
        s->saving = false;
    }(secrets);
}

// Checks every millisecond until the save loop ends. It also completes after a failed write;
// secretsRemembered() tells the two apart.
QCoro::Task<void> BaseSharedPref::flushSecrets() {
    auto secrets = secrets_;
    while (secrets->saving) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

std::optional<std::string> BaseSharedPref::getString(std::string_view key) const {
    if (isSecretKey(key)) {
        const auto it = secrets_->values.find(key);
        if (it == secrets_->values.end()) return std::nullopt;
        return it->second;
    }
    const auto value = store_->read(key);
    if (!value) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    // The entry exists but has another type. A copy is kept because the caller will see it as
    // absent and may write over it.
    store_->keepCopy(key);
    return std::nullopt;
}

std::optional<std::int64_t> BaseSharedPref::getInt(std::string_view key) const {
    // Secrets are held as texts, so there is no integer to find under their keys.
    if (isSecretKey(key)) return std::nullopt;
    const auto value = store_->read(key);
    if (!value) return std::nullopt;
    if (const auto* n = std::get_if<std::int64_t>(&*value)) return *n;
    store_->keepCopy(key);
    return std::nullopt;
}

// For a secret, true means that memory holds it; whether the credential store took it shows later,
// through the notice or secretsRemembered().
bool BaseSharedPref::set(std::string_view key, std::string value) {
    if (isSecretKey(key)) {
        secrets_->values.insert_or_assign(std::string(key), std::move(value));
        saveSecrets();
        return true;
    }
    return store_->write(key, PrefValue(std::move(value)));
}

bool BaseSharedPref::setInt(std::string_view key, std::int64_t value) {
    // Refused, since writing it would put a secret's key into the key-value store.
    if (isSecretKey(key)) return false;
    return store_->write(key, PrefValue(value));
}

bool BaseSharedPref::remove(std::string_view key) {
    if (isSecretKey(key)) {
        const auto it = secrets_->values.find(key);
        // Removing a secret that is not in memory succeeds without a write to the credential
        // store.
        if (it != secrets_->values.end()) {
            secrets_->values.erase(it);
            saveSecrets();
        }
        return true;
    }
    return store_->remove(key);
}

bool BaseSharedPref::clearStore() {
    if (!secrets_->values.empty()) {
        secrets_->values.clear();
        saveSecrets();
    }
    // The result speaks for the key-value store alone; the secrets' removal is answered later.
    return store_->clear();
}

// ---- SharedPref ----

struct SharedPrefSingletonState {
    std::shared_ptr<SharedPref> instance;
    std::function<std::unique_ptr<KeyValueStore>()> makeStore;
    std::function<std::shared_ptr<SecretStore>()> makeSecrets;
};

// A function's static is built at its first use, so the order in which other globals are built
// does not matter.
static SharedPrefSingletonState& prefSingleton() {
    static SharedPrefSingletonState s;
    return s;
}

// Builds the singleton once from the replacement factories, or from the preferences file and the
// credential store where none is set. It only marks the secrets as awaited, so until init() has
// run, isLoggedIn() answers false and removes nothing.
std::shared_ptr<SharedPref> SharedPref::makeInstance() {
    auto& s = prefSingleton();
    if (s.instance) return s.instance;
    auto store = s.makeStore ? s.makeStore()
                             : std::make_unique<IniKeyValueStore>(IniKeyValueStore::defaultPath());
    auto secrets = s.makeSecrets ? s.makeSecrets() : std::make_shared<KeychainSecretStore>();
    s.instance = std::make_shared<SharedPref>(std::move(store), std::move(secrets));
    s.instance->readSecretsLater();
    return s.instance;
}

QCoro::Task<std::shared_ptr<SharedPref>> SharedPref::getInstance() {
    // Held here so that a resetInstance() during the wait does not destroy the object.
    std::shared_ptr<SharedPref> instance = makeInstance();
    co_await instance->init();
    co_return instance;
}

// The factories are used only when an instance is built; one that already exists keeps its stores
// until resetInstance().
void SharedPref::setDefaultStores(std::function<std::unique_ptr<KeyValueStore>()> store,
                                  std::function<std::shared_ptr<SecretStore>()> secrets) {
    prefSingleton().makeStore = std::move(store);
    prefSingleton().makeSecrets = std::move(secrets);
}

// Drops the singleton's own reference: holders of the old instance keep it, and the next call
// builds another.
void SharedPref::resetInstance() { prefSingleton().instance.reset(); }

// Requires the stored JSON to be of the kind asked for: "[1]" read as an object gives nothing,
// just as broken text does. Both keep a copy, while an absent key does not.
std::optional<Json> SharedPref::readJson(std::string_view key, bool array) const {
    const auto text = getString(key);
    if (!text) return std::nullopt;
    auto value = prefParseJson(*text);
    if (!value || (array ? !value->is_array() : !value->is_object())) {
        store().keepCopy(key);
        return std::nullopt;
    }
    return value;
}

bool SharedPref::writeJson(std::string_view key, const Json& value) {
    std::string text;
    // The text is made in full before set(), so a value that cannot be written leaves the stored
    // one as it was.
    try {
        text = value.dump();
    } catch (const Json::exception&) {
        return false;  // invalid UTF-8
    }
    return set(key, std::move(text));
}

// Goes in the order given and stops at the first failure, leaving the later keys in place.
bool SharedPref::removeAll(std::initializer_list<std::string_view> keys) {
    for (const auto key : keys)
        if (!remove(key)) return false;
    return true;
}

std::optional<std::string> SharedPref::getToken() const { return getString(pref::kAuthToken); }
void SharedPref::setToken(const std::string& token) { set(pref::kAuthToken, token); }
void SharedPref::setRefreshToken(const std::string& token) { set(pref::kRefreshToken, token); }

void SharedPref::setLoginResponse(const Json& response) {
    Json kept = response;
    // Erasing by key throws on JSON that is not an object, hence the check. The caller's response
    // keeps its tokens, since only the copy is changed.
    if (kept.is_object()) {
        kept.erase("access_token");
        kept.erase("refresh_token");
    }
    writeJson(pref::kLoginResponse, kept);
}

std::optional<std::string> SharedPref::getTenantId() const { return getString(pref::kTenantId); }
bool SharedPref::setTenantId(const std::string& id) { return set(pref::kTenantId, id); }
std::optional<std::string> SharedPref::getLoginName() const { return getString(pref::kLoginName); }
bool SharedPref::setLoginName(const std::string& name) { return set(pref::kLoginName, name); }

void SharedPref::setLoggedInUser(const Json& user) { writeJson(pref::kLoggedInUser, user); }

void SharedPref::setLoggedUserRoles(const std::string& loginName, const std::vector<std::string>& roles) {
    writeJson(pref::kLoggedUserRoles, Json{{"loginName", loginName}, {"roles", roles}});
}

std::vector<std::string> SharedPref::getLoggedUserRoles(const std::string& loginName) const {
    const std::optional<Json> stored = readJson(pref::kLoggedUserRoles);
    if (!stored || !stored->is_object()) return {};
    const auto name = stored->find("loginName");
    const auto roles = stored->find("roles");
    // The name must match exactly; a record of another user or without a readable name gives no
    // roles.
    if (name == stored->end() || !name->is_string() || name->get<std::string>() != loginName) return {};
    if (roles == stored->end() || !roles->is_array()) return {};
    std::vector<std::string> out;
    // An entry that is not text is dropped alone: ["a", 3, "b"] gives a and b.
    for (const Json& role : *roles)
        if (role.is_string()) out.push_back(role.get<std::string>());
    return out;
}

std::optional<Json> SharedPref::getLoggedInUser() const {
    return readJson(pref::kLoggedInUser);
}

bool SharedPref::setLoggedPractitioner(const Json& practitioner) {
    return writeJson(pref::kLoggedPractitioner, practitioner);
}

bool SharedPref::setLoggedOrganization(const Json& organization) {
    return writeJson(pref::kLoggedOrganization, organization);
}

std::optional<Json> SharedPref::getLoggedOrganization() const {
    return readJson(pref::kLoggedOrganization);
}

std::optional<std::int64_t> SharedPref::getUserId() const { return getInt(pref::kUserId); }
std::optional<std::int64_t> SharedPref::getOdooUserId() const { return getInt(pref::kOdooUserId); }
std::optional<std::string> SharedPref::getFcmToken() const { return getString(pref::kFcmToken); }

// A check with an effect: a missing user, or an "exp" that is missing or unreadable, counts as
// expired too and removes the token, the user id and the user.
bool SharedPref::isLoggedIn() {
    // The session is not known yet: nothing is taken for expired (and removed) before it is read.
    if (secretsPending()) return false;
    const auto token = getToken();
    const auto user = getLoggedInUser();
    // The expiry in epoch microseconds; one that does not fit counts as expired.
    std::optional<std::int64_t> expiry;
    // "exp" is in seconds: 1700000000 becomes 1700000000000000 microseconds. An unsigned number
    // above INT64_MAX is sorted out first, because reading it as signed would turn it negative.
    if (user) {
        const auto it = user->find("exp");
        if (it != user->end() && it->is_number_integer() &&
            !(it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX))
            expiry = checked::mul(it->get<std::int64_t>(), 1000000);
    }
    // The comparison is strict, so the session still holds at the exact microsecond of its expiry.
    if (!expiry || Clock::now().toEpochMicros() > *expiry) {
        remove(pref::kAuthToken);
        remove(pref::kUserId);
        remove(pref::kLoggedInUser);
        return false;
    }
    // With a valid expiry but no token the answer is false, and the stored user stays.
    return token && !token->empty();
}

// Unlike logout(), this also drops the tenant and leaves the navigation tabs.
void SharedPref::clearToken() {
    removeAll({pref::kAuthToken, pref::kUserId, pref::kLoggedInUser, pref::kTenantId});
}

// Leaves the tenant, the login name and the stored roles, so the next sign-in can use them.
bool SharedPref::logout() {
    return removeAll({pref::kAuthToken, pref::kUserId, pref::kNavigationTabs,
                      pref::kNavigationCurrentTab, pref::kLoggedInUser});
}

bool SharedPref::clearAll() {
    // A failed removal returns here, before the rest of the store is cleared and without telling
    // the listeners.
    if (!removeAll({pref::kAuthToken, pref::kUserId, pref::kNavigationTabs,
                    pref::kNavigationCurrentTab, pref::kLoggedInUser, pref::kLoggedUserRoles,
                    pref::kHicsStartCode, pref::kTenantId, pref::kOdooUserId}))
        return false;
    const bool cleared = clearStore();
    emit WorkstationSettingsNotifier::instance().changed();
    return cleared;
}

std::string SharedPref::getLanguage() const {
    // Also the answer when the stored language is not a text.
    return getString(pref::kLanguage).value_or("en");
}

std::string SharedPref::setLanguage(const std::string& code) {
    set(pref::kLanguage, code);
    return code;
}

Json SharedPref::getNavigationTabs() const {
    auto value = readJson(pref::kNavigationTabs, true);
    if (!value) return Json::array();
    return *value;
}

bool SharedPref::setNavigationTabs(const Json& tabs) { return writeJson(pref::kNavigationTabs, tabs); }

std::optional<int> SharedPref::getNavigationCurrentTab() const {
    const auto n = getInt(pref::kNavigationCurrentTab);
    // Stored integers have 64 bits; 3000000000 gives nothing instead of wrapping to a wrong tab.
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
    return int(*n);
}

bool SharedPref::setNavigationCurrentTab(int index) {
    return setInt(pref::kNavigationCurrentTab, index);
}

// Turns the colour texts into numbers in the returned copy only: "#1a2b3c" comes back as
// 4279905084. A colour stored as a number is dropped, so this result must not be passed back to
// setUserLocalConfig as it is.
std::optional<Json> SharedPref::getUserLocalConfig() const {
    auto value = readJson(pref::kUserLocalConfig);
    if (!value) return std::nullopt;
    // An unreadable colour is dropped alone, so its reader falls back to the default.
    for (const char* key : {workstation::sidebarColor.key, workstation::primaryTextColor.key}) {
        const auto it = value->find(key);
        if (it == value->end()) continue;
        const auto colour = it->is_string() ? prefHexToColor(it->get<std::string>()) : std::nullopt;
        if (colour) {
            *it = *colour;
        } else {
            value->erase(key);
            // The stored entry still has the bad colour, but a later write of the settings would
            // lose it.
            store().keepCopy(pref::kUserLocalConfig);
        }
    }
    return value;
}

// Absent settings and an absent flag both read as false.
bool SharedPref::isUserLocalConfigTrue(const workstation::FlagSetting& setting) const {
    const auto config = getUserLocalConfig();
    return config && workstation::stored(*config, setting).value_or(false);
}

bool SharedPref::setUserLocalConfig(const Json& config) {
    const bool written = writeJson(pref::kUserLocalConfig, config);
    // Sent after the write, so that a listener that reads the settings at once gets the new ones.
    if (written) emit WorkstationSettingsNotifier::instance().changed();
    return written;
}

std::optional<Json> SharedPref::getTableConfig(const std::string& tableKey) const {
    // Each table has an entry of its own: "visits" is stored under "TABLE-visits".
    return readJson(std::string(pref::kTablePrefix) + tableKey);
}

bool SharedPref::saveTableConfig(const std::string& tableKey, const Json& meta) {
    return writeJson(std::string(pref::kTablePrefix) + tableKey, meta);
}

Json SharedPref::getSaveHicsStartCode() const {
    auto value = readJson(pref::kHicsStartCode);
    if (!value) return Json::object();
    return *value;
}

// The record is JSON text inside a JSON object, so it is parsed a second time. Only createdDate is
// required; the other fields may be missing or null, but a wrong type, such as the number 5 as
// code, rejects the whole record.
std::optional<Json> SharedPref::getHics(const std::string& visitId) const {
    const Json all = getSaveHicsStartCode();
    const auto entry = all.find(visitId);
    if (entry == all.end() || !entry->is_string()) return std::nullopt;
    const auto record = prefParseJson(entry->get<std::string>());
    if (!record || !record->is_object()) return std::nullopt;
    const auto created = record->find("createdDate");
    if (created == record->end() || !created->is_string() ||
        !DateTime::parseIso(created->get<std::string>()))
        return std::nullopt;
    const auto id = record->find("hicsServiceId");
    if (id != record->end() && !id->is_null() && !id->is_number()) return std::nullopt;
    for (const char* key : {"code", "visitId"}) {
        const auto it = record->find(key);
        if (it != record->end() && !it->is_null() && !it->is_string()) return std::nullopt;
    }
    return record;
}

bool SharedPref::removeHicsStartCode(const std::string& visitId) {
    Json all = getSaveHicsStartCode();
    // Erasing an id that is not there changes nothing, yet the object is still written back.
    all.erase(visitId);
    return writeJson(pref::kHicsStartCode, all);
}

Json SharedPref::getDayServiceConsentFormTemplate() const {
    auto value = readJson(pref::kDayServiceConsentFormTemplate, true);
    if (!value) return Json::array();
    return *value;
}

bool SharedPref::setDayServiceConsentFormTemplate(const Json& templates) {
    return writeJson(pref::kDayServiceConsentFormTemplate, templates);
}

// Reads the whole list, appends and writes it back. Nothing is compared, so a template saved twice
// is in the list twice; an unreadable list starts again as empty, after readJson has asked for a
// copy.
bool SharedPref::saveServiceConsentFormTemplate(const Json& templ) {
    Json list = getDayServiceConsentFormTemplate();
    list.push_back(templ);
    return setDayServiceConsentFormTemplate(list);
}

} // namespace his
