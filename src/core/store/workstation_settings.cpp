/*
 * Keeps one table of the workstation's settings, grouped and typed, from which the defaults, the
 * key look-up and the checks on stored values are derived. Reading starts from the full set of
 * defaults and lays the stored map over it, testing the values of known keys against their kind.
 * Saving goes the other way: it copies the map, turns colours into hex text and hands the copy to
 * SharedPref. The label table is separate from the group table, so a new setting needs an entry in
 * both to have a label.
 */
#include "core/store/workstation_settings.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/base/workstation_keys.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace ws = workstation;

// Switches over every kind without a default branch, so a kind added to the enum needs its own
// case here; until then its values reach the final return and count as unfit.
bool fits(SettingKind kind, const Json& value) {
    switch (kind) {
    case SettingKind::text: return ws::isText(value);
    case SettingKind::flag: return ws::isFlag(value);
    case SettingKind::integer: return ws::isInteger(value);
    case SettingKind::color: return ws::isColor(value);
    }
    return false;
}

// The overload is picked by the type of the setting constant, so the kind in the table follows
// from how the constant is declared and cannot be given separately.
WorkstationSetting row(const ws::TextSetting& s) { return {s.key, SettingKind::text, std::string(s.defaultValue)}; }
WorkstationSetting row(const ws::FlagSetting& s) { return {s.key, SettingKind::flag, s.defaultValue}; }
WorkstationSetting row(const ws::IntegerSetting& s) { return {s.key, SettingKind::integer, s.defaultValue}; }
WorkstationSetting row(const ws::ColorSetting& s) { return {s.key, SettingKind::color, s.defaultValue}; }

} // namespace HIS_LOCAL
} // namespace

const std::vector<SettingGroup>& configGroup() {
    using HIS_LOCAL::row;
    namespace ws = workstation;
    // Built at the first call and not changed afterwards, which is why findWorkstationSetting can
    // hand out pointers into it that stay valid.
    static const std::vector<SettingGroup> groups = {
        {"Golomt_pos", {row(ws::golomtPosUrl), row(ws::golomtPosPort), row(ws::golomtPosTerminalId)}},
        {"Tdb_pos", {row(ws::tdbPosUrl), row(ws::tdbPosSerialNumber)}},
        {"Emr_config", {row(ws::emrTemplateShowAsDialog), row(ws::emrTemplateAutoSave)}},
        {"Printer", {row(ws::ebarimtPrinter), row(ws::defaultPrinter)}},
        {"Lab_config", {row(ws::processAutoReceive)}},
        {"Other", {row(ws::sidebarColor), row(ws::databankUrl), row(ws::fontSize), row(ws::primaryTextColor)}},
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
        namespace ws = workstation;
        // Two keys share the label "Url", one for each POS group; the group name tells them apart.
        static const std::pair<const char*, const char*> labels[] = {
            {ws::databankUrl.key, "Databank_url"},
            {ws::golomtPosUrl.key, "Url"},
            {ws::golomtPosPort.key, "Port"},
            {ws::golomtPosTerminalId.key, "Terminal_id"},
            {ws::emrTemplateShowAsDialog.key, "Emr_default_template_show_as_dialog"},
            {ws::tdbPosUrl.key, "Url"},
            {ws::tdbPosSerialNumber.key, "Tdb_pos_serial_number"},
            {ws::emrTemplateAutoSave.key, "Emr_default_template_auto_save"},
            {ws::sidebarColor.key, "Sidebar_color"},
            {ws::ebarimtPrinter.key, "Ebarimt_printer"},
            {ws::defaultPrinter.key, "Default_printer"},
            {ws::processAutoReceive.key, "Process_auto_receive"},
            {ws::fontSize.key, "Font_size"},
            {ws::primaryTextColor.key, "Primary_text_color"}};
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
        // Known keys are replaced only by a value of their kind. A text stored under a flag
        // setting, for instance, is skipped and the default already in the map stays.
        const WorkstationSetting* setting = findWorkstationSetting(key);
        if (!setting) settings[key] = value;
        else if (HIS_LOCAL::fits(setting->kind, value)) settings[key] = value;
    }
    return settings;
}

bool saveWorkstationSettings(SharedPref& pref, const Json& settings) {
    if (!settings.is_object()) return false;
    // The conversion works on a copy, so the caller's map keeps its colours as integers.
    Json stored = settings;
    for (auto& [key, value] : stored.items()) {
        const WorkstationSetting* setting = findWorkstationSetting(key);
        // A colour value that does not fit is stored as it came; values of other kinds and keys of
        // no group also pass through unchecked.
        if (setting && setting->kind == SettingKind::color && HIS_LOCAL::fits(SettingKind::color, value))
            value = colorToHex(value.get<std::uint32_t>());
    }
    return pref.setUserLocalConfig(stored);
}

std::string colorToHex(std::uint32_t argb) {
    // Eight digits and the terminating zero need nine bytes. 0x002b4399 gives "002b4399", so the
    // alpha digits are there even when they are zero.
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
