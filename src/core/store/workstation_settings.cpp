#include "core/store/workstation_settings.h"

#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The loopback address of a terminal service on this workstation.
std::string loopback(int port) { return "http://127.0.0.1:" + std::to_string(port); }

bool fits(SettingKind kind, const Json& value) {
    switch (kind) {
    case SettingKind::text: return value.is_string();
    case SettingKind::flag: return value.is_boolean();
    case SettingKind::integer:
        return value.is_number_integer() &&
               (value.is_number_unsigned()
                    ? value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int32_t>::max())
                    : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                          value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max());
    case SettingKind::color:
        return value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
               value.get<std::int64_t>() <= std::int64_t(std::numeric_limits<std::uint32_t>::max());
    }
    return false;
}

} // namespace HIS_LOCAL
} // namespace

const std::vector<SettingGroup>& configGroup() {
    using K = SettingKind;
    static const std::vector<SettingGroup> groups = {
        {"Golomt_pos",
         {{"GOLOMT_POS_URL", K::text, HIS_LOCAL::loopback(8500)},
          {"GOLOMT_POS_PORT", K::text, "9"},
          {"GOLOMT_POS_TERMINAL_ID", K::text, ""}}},
        {"Tdb_pos",
         {{"TDB_POS_URL", K::text, HIS_LOCAL::loopback(8765)}, {"TDB_POS_SERIAL_NUMBER", K::text, ""}}},
        {"Emr_config",
         {{"EMR_DEFAULT_TEMPLATE_SHOW_AS_DIALOG", K::flag, false},
          {"EMR_DEFAULT_TEMPLATE_AUTO_SAVE", K::flag, false}}},
        {"Printer", {{"EBARIMT_PRINTER", K::text, ""}, {"DEFAULT_PRINTER", K::text, ""}}},
        {"Lab_config", {{"PROCESS_AUTO_RECEIVE", K::flag, true}}},
        {"Other",
         {{"SIDEBAR_COLOR", K::color, 0xFF2B4399u},
          {"DATABANK_URL", K::text, HIS_LOCAL::loopback(27028)},
          {"FONT_SIZE", K::integer, 0},
          {"PRIMARY_TEXT_COLOR", K::color, 0xFF0A2999u}}},
    };
    return groups;
}

const WorkstationSetting* findWorkstationSetting(std::string_view key) {
    for (const SettingGroup& group : configGroup())
        for (const WorkstationSetting& setting : group.settings)
            if (setting.key == key) return &setting;
    return nullptr;
}

const TextCodeTable& localConfigLabel() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] {
        static const std::pair<const char*, const char*> labels[] = {
            {"DATABANK_URL", "Databank_url"},
            {"GOLOMT_POS_URL", "Url"},
            {"GOLOMT_POS_PORT", "Port"},
            {"GOLOMT_POS_TERMINAL_ID", "Terminal_id"},
            {"EMR_DEFAULT_TEMPLATE_SHOW_AS_DIALOG", "Emr_default_template_show_as_dialog"},
            {"TDB_POS_URL", "Url"},
            {"TDB_POS_SERIAL_NUMBER", "Tdb_pos_serial_number"},
            {"EMR_DEFAULT_TEMPLATE_AUTO_SAVE", "Emr_default_template_auto_save"},
            {"SIDEBAR_COLOR", "Sidebar_color"},
            {"EBARIMT_PRINTER", "Ebarimt_printer"},
            {"DEFAULT_PRINTER", "Default_printer"}};
        std::vector<TextCodeTable::Row> rows;
        for (const auto& [key, label] : labels) rows.emplace_back(key, translate(label));
        return TextCodeTable(std::move(rows));
    });
}

Json defaultWorkstationSettings() {
    Json settings = Json::object();
    for (const SettingGroup& group : configGroup())
        for (const WorkstationSetting& setting : group.settings) settings[setting.key] = setting.defaultValue;
    return settings;
}

Json readWorkstationSettings(const SharedPref& pref) {
    Json settings = defaultWorkstationSettings();
    const auto stored = pref.getUserLocalConfig();
    if (!stored) return settings;
    for (const auto& [key, value] : stored->items()) {
        const WorkstationSetting* setting = findWorkstationSetting(key);
        if (!setting) settings[key] = value;
        else if (HIS_LOCAL::fits(setting->kind, value)) settings[key] = value;
    }
    return settings;
}

bool saveWorkstationSettings(SharedPref& pref, const Json& settings) {
    if (!settings.is_object()) return false;
    Json stored = settings;
    for (auto& [key, value] : stored.items()) {
        const WorkstationSetting* setting = findWorkstationSetting(key);
        if (setting && setting->kind == SettingKind::color && HIS_LOCAL::fits(SettingKind::color, value))
            value = colorToHex(value.get<std::uint32_t>());
    }
    return pref.setUserLocalConfig(stored);
}

std::string colorToHex(std::uint32_t argb) {
    char text[10];
    std::snprintf(text, sizeof text, "%08x", unsigned(argb));
    return text;
}

WorkstationSettingsNotifier& WorkstationSettingsNotifier::instance() {
    static WorkstationSettingsNotifier notifier;
    return notifier;
}

} // namespace his

#include "moc_workstation_settings.cpp"
