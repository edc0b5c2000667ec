#pragma once

// The workstation settings, one declaration per key with its type and its default, and their
// typed getters over a settings map (the stored USER_LOCAL_CONFIG, or the defaults with it laid
// over them). No other place names a key by its text; the groups of the settings card are in
// core/store/workstation_settings.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/json.h"

namespace his::workstation {

template <class T>
struct Setting {
    const char* key;
    T defaultValue;
};
using TextSetting = Setting<std::string_view>;
using FlagSetting = Setting<bool>;
using IntegerSetting = Setting<int>;
// A colour as ARGB.
using ColorSetting = Setting<std::uint32_t>;

inline constexpr TextSetting golomtPosUrl{"GOLOMT_POS_URL", "http://127.0.0.1:8500"};
inline constexpr TextSetting golomtPosPort{"GOLOMT_POS_PORT", "9"};
inline constexpr TextSetting golomtPosTerminalId{"GOLOMT_POS_TERMINAL_ID", ""};
inline constexpr TextSetting tdbPosUrl{"TDB_POS_URL", "http://127.0.0.1:8765"};
inline constexpr TextSetting tdbPosSerialNumber{"TDB_POS_SERIAL_NUMBER", ""};
inline constexpr FlagSetting emrTemplateShowAsDialog{"EMR_DEFAULT_TEMPLATE_SHOW_AS_DIALOG", false};
inline constexpr FlagSetting emrTemplateAutoSave{"EMR_DEFAULT_TEMPLATE_AUTO_SAVE", false};
inline constexpr TextSetting ebarimtPrinter{"EBARIMT_PRINTER", ""};
inline constexpr TextSetting defaultPrinter{"DEFAULT_PRINTER", ""};
inline constexpr FlagSetting processAutoReceive{"PROCESS_AUTO_RECEIVE", true};
inline constexpr ColorSetting sidebarColor{"SIDEBAR_COLOR", 0xFF2B4399u};
inline constexpr TextSetting databankUrl{"DATABANK_URL", "http://127.0.0.1:27028"};
// Points added to every text size.
inline constexpr IntegerSetting fontSize{"FONT_SIZE", 0};
inline constexpr ColorSetting primaryTextColor{"PRIMARY_TEXT_COLOR", 0xFF0A2999u};
// The department an insured service is reported closed in.
inline constexpr IntegerSetting emdDepartNo{"EMD_DEPART_NO", 1};
inline constexpr TextSetting emdDepartName{"EMD_DEPART_NAME", "Эрчимт эмчилгээ, мэдээгүйжүүлгийн тасаг"};

// Whether a value is of the setting's kind: a text, true or false, a whole number that fits an
// int, an ARGB value (a whole number from 0 to 0xFFFFFFFF).
bool isText(const Json& value);
bool isFlag(const Json& value);
bool isInteger(const Json& value);
bool isColor(const Json& value);

// The value under the setting's key when it is of the setting's kind; nothing when the map has
// none or one of another kind.
std::optional<std::string> stored(const Json& settings, const TextSetting& setting);
std::optional<bool> stored(const Json& settings, const FlagSetting& setting);
std::optional<int> stored(const Json& settings, const IntegerSetting& setting);
std::optional<std::uint32_t> stored(const Json& settings, const ColorSetting& setting);

// The stored value, else the setting's default.
std::string valueOf(const Json& settings, const TextSetting& setting);
template <class T>
T valueOf(const Json& settings, const Setting<T>& setting) {
    return stored(settings, setting).value_or(setting.defaultValue);
}

// A text setting as the card terminals read it: the value, a number written out, or nothing when
// the map has none, a null or an empty text.
std::optional<std::string> filledText(const Json& settings, const TextSetting& setting);

} // namespace his::workstation
