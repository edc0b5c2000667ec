/*
 * Keeps the workstation settings as one JSON object, decides for each key which kind of row edits
 * it, and writes the object back. start() lays the stored values over the defaults. The setters
 * change the copy in memory, and only setColor saves at once; otherwise saveConfig has to be
 * called. The terminal list is fetched separately, from the address held in the settings.
 */
#include "core/lookup/local_config_state.h"

#include <exception>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/app/side_bar_provider.h"
#include "core/base/notifier.h"
#include "core/base/workstation_keys.h"
#include "core/billing/terminal_pos_repo.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "core/store/workstation_settings.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Accepts 0 to 4294967295, the range of a 32-bit colour; -1 and 4294967296 are refused. The type
// is tested first because get() throws on a value that is not a number.
bool isColorValue(const Json& value) {
    return value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
           value.get<std::int64_t>() <= std::int64_t(std::numeric_limits<std::uint32_t>::max());
}

} // namespace HIS_LOCAL
} // namespace

LocalConfigState::LocalConfigState(SharedPref& pref, SideBarProvider* sideBar, QObject* parent)
    : QObject(parent), pref_(pref), sideBar_(sideBar) {}

// The defaults must come first: getConfig overwrites only the keys it finds stored, so the rest
// keep their default.
void LocalConfigState::start() {
    settings_ = defaultWorkstationSettings();
    getConfig();
}

void LocalConfigState::getConfig() {
    const auto stored = pref_.getUserLocalConfig();
    if (!stored || !stored->is_object()) return;
    // Keys of no group are carried along for the next save.
    for (const auto& [key, value] : stored->items()) settings_[key] = value;
    emit changed();
}

LocalConfigRow LocalConfigState::rowOf(const std::string& key) const {
    const auto it = settings_.find(key);
    return rowOf(key, it == settings_.end() ? Json() : *it);
}

// The tests on the key come before those on the value, since a printer name is a string and would
// otherwise become a text row. An integer that is neither a font size nor a valid colour of a
// colour setting ends as hidden.
LocalConfigRow LocalConfigState::rowOf(const std::string& key, const Json& value) {
    if (key.find(workstation::fontSize.key) != std::string::npos) return LocalConfigRow::fontSize;
    if (key.find("PRINTER") != std::string::npos) return LocalConfigRow::printer;
    if (key == workstation::tdbPosUrl.key) return LocalConfigRow::tdbTerminal;
    const WorkstationSetting* setting = findWorkstationSetting(key);
    if (setting && setting->kind == SettingKind::color && HIS_LOCAL::isColorValue(value)) return LocalConfigRow::color;
    if (value.is_string()) return LocalConfigRow::text;
    if (value.is_boolean()) return LocalConfigRow::flag;
    return LocalConfigRow::hidden;
}

std::string LocalConfigState::textOf(const std::string& key) const {
    const auto it = settings_.find(key);
    return it != settings_.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The halved limits leave stepFontSize room to add its step and the base size without overflowing
// an int.
int LocalConfigState::fontSizeOf(const std::string& key) const {
    const auto it = settings_.find(key);
    if (it == settings_.end() || !it->is_number_integer()) return 0;
    const std::int64_t value = it->get<std::int64_t>();
    if (value > std::numeric_limits<int>::max() / 2 || value < std::numeric_limits<int>::min() / 2) return 0;
    return int(value);
}

// Falls back from the stored value to the setting's default, then to 0.
std::uint32_t LocalConfigState::colorOf(const std::string& key) const {
    const auto it = settings_.find(key);
    if (it != settings_.end() && HIS_LOCAL::isColorValue(*it)) return it->get<std::uint32_t>();
    if (const WorkstationSetting* setting = findWorkstationSetting(key); setting && setting->defaultValue.is_number())
        return setting->defaultValue.get<std::uint32_t>();
    return 0;
}

// Stores the text without emitting changed(), unlike setFlag and setPrinter.
void LocalConfigState::setText(const std::string& key, const std::string& text) { settings_[key] = text; }

void LocalConfigState::setFlag(const std::string& key, bool value) {
    settings_[key] = value;
    emit changed();
}

// The stored number is an offset from kBaseFontSize. With a base of 14, an offset of -13 means
// size 1, and one more step down is ignored.
void LocalConfigState::stepFontSize(const std::string& key, int delta) {
    const int next = fontSizeOf(key) + delta;
    if (kBaseFontSize + next < 1) return;
    settings_[key] = next;
    emit changed();
}

void LocalConfigState::setPrinter(const std::string& key, const std::string& printerName) {
    settings_[key] = printerName;
    emit changed();
}

void LocalConfigState::chooseTdbTerminal(const std::string& serialNumber) {
    if (textOf(workstation::tdbPosSerialNumber.key) == serialNumber) return;
    settings_[workstation::tdbPosSerialNumber.key] = serialNumber;
    emit changed();
}

// Saving writes the whole object, so other edits still pending are stored along with the colour.
bool LocalConfigState::setColor(const std::string& key, std::uint32_t argb) {
    settings_[key] = argb;
    return saveConfig();
}

QCoro::Task<void> LocalConfigState::getTdbPosTerminals() {
    const LoadSlot::Ticket ticket = terminalsSlot_.begin();
    loadingTerminals_ = true;
    emit changed();
    const std::string address = textOf(workstation::tdbPosUrl.key);
    ResponseHelper<ListResponse<TdbPosTerminal>> reply;
    try {
        reply = co_await TerminalPosRepoImpl::instance().getTdbPoses(address);
    } catch (const std::exception&) {
        // Turning the exception into an empty reply lets the code below still clear the loading
        // flag and report the failure.
        reply = {};
    }
    if (!ticket) co_return;
    loadingTerminals_ = false;
    if (reply.isSuccess && reply.result) {
        terminals_ = std::move(reply.result->data);
    } else {
        Notifier::error(translate("Failed"));
    }
    emit changed();
}

bool LocalConfigState::saveConfig() {
    if (!saveWorkstationSettings(pref_, settings_)) {
        Notifier::info(translate("Failed"));
        emit changed();
        return false;
    }
    Notifier::success(translate("Success"));
    // The side bar may be null. It is asked to reread only after a successful save, and only when
    // its colour differs from the saved one.
    if (sideBar_ && colorOf(workstation::sidebarColor.key) != sideBar_->color()) sideBar_->getSideBarColor();
    emit changed();
    return true;
}

} // namespace his

#include "moc_local_config_state.cpp"
