#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "core/base/json.h"
#include "core/store/status_tables.h"

namespace his {

class SharedPref;

// What a workstation setting holds. In the settings map a colour is an ARGB integer; it is
// stored as eight lower-case hexadecimal digits ("ff2b4399"). "#AARRGGBB" texts stored earlier
// still read.
enum class SettingKind { text, flag, integer, color };

struct WorkstationSetting {
    std::string key;
    SettingKind kind;
    Json defaultValue;
};

struct SettingGroup {
    std::string name;  // a translation key
    std::vector<WorkstationSetting> settings;
};

// The setting groups of the workstation, in order, with their keys and defaults.
const std::vector<SettingGroup>& configGroup();
// The setting of `key`, or nothing for a key of no group.
const WorkstationSetting* findWorkstationSetting(std::string_view key);
// Setting key → translated label, for the keys that have one.
const TextCodeTable& localConfigLabel();

// Every group's keys with their defaults, in group order.
Json defaultWorkstationSettings();
// The defaults with the stored settings laid over them. A stored value of the wrong kind (an
// unreadable colour included) falls back to its default alone; stored keys of no group are kept.
Json readWorkstationSettings(const SharedPref& pref);
// Stores the whole settings map under USER_LOCAL_CONFIG, colours as eight-digit hex texts.
bool saveWorkstationSettings(SharedPref& pref, const Json& settings);

// The ARGB value as eight lower-case hexadecimal digits, zero-padded, without "#".
std::string colorToHex(std::uint32_t argb);

// Tells listeners that the stored workstation settings were written or cleared.
class WorkstationSettingsNotifier : public QObject {
    Q_OBJECT
public:
    static WorkstationSettingsNotifier& instance();

signals:
    void changed();
};

} // namespace his
