#pragma once

// The workstation settings card's state: every group's defaults with the stored settings laid
// over them, the edits of the card, the TDB service's terminals and the save.

#include <cstdint>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/base/json.h"
#include "core/billing/terminal_records.h"
#include "core/net/load_slot.h"

namespace his {

class SharedPref;
class SideBarProvider;

// How the card shows one key, decided by the key first and then by the kind of its value.
enum class LocalConfigRow { fontSize, printer, tdbTerminal, color, text, flag, hidden };

class LocalConfigState : public QObject {
    Q_OBJECT
public:
    // The sample text is drawn at this size plus the value.
    static constexpr int kBaseFontSize = 14;

    // `sideBar` (may be null) reloads its colour after a save that changed it.
    LocalConfigState(SharedPref& pref, SideBarProvider* sideBar, QObject* parent = nullptr);

    // The defaults in group order, then the stored settings over them.
    void start();
    // Lays the stored settings over the current ones (a synchronous read).
    void getConfig();

    const Json& settings() const { return settings_; }
    const std::vector<TdbPosTerminal>& tdbTerminals() const { return terminals_; }
    bool loadingTerminals() const { return loadingTerminals_; }

    // How the key is shown with its current value.
    LocalConfigRow rowOf(const std::string& key) const;
    static LocalConfigRow rowOf(const std::string& key, const Json& value);
    // The value's text ("" for none or another kind).
    std::string textOf(const std::string& key) const;
    // The font-size step: the value when it is a whole number, else 0.
    int fontSizeOf(const std::string& key) const;
    // The colour of a colour key (ARGB).
    std::uint32_t colorOf(const std::string& key) const;

    // Typing: written at once, no rebuild.
    void setText(const std::string& key, const std::string& text);
    // A tick: written and rebuilt.
    void setFlag(const std::string& key, bool value);
    // Minus or plus; stops where the sample's size would fall below 1.
    void stepFontSize(const std::string& key, int delta);
    // A chosen printer's system name.
    void setPrinter(const std::string& key, const std::string& printerName);
    // A terminal's button: the selected one changes nothing, another becomes the selected one.
    void chooseTdbTerminal(const std::string& serialNumber);
    // A picked colour: written and saved at once.
    bool setColor(const std::string& key, std::uint32_t argb);

    // Asks the TDB service at the address now in the field for its terminals.
    QCoro::Task<void> getTdbPosTerminals();
    // Stores the settings: "Success", or the information toast "Failed" with the edits kept.
    bool saveConfig();

signals:
    // The card rebuilds.
    void changed();

private:
    SharedPref& pref_;
    QPointer<SideBarProvider> sideBar_;
    Json settings_ = Json::object();
    std::vector<TdbPosTerminal> terminals_;
    bool loadingTerminals_ = false;
    LoadSlot terminalsSlot_{this};
};

} // namespace his
