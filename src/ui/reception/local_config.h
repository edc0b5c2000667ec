#pragma once

// The "Config" card of the practitioner profile: the workstation settings group by group, each
// key shown by its kind, the TDB terminal list, the printer choice, the colour pick that saves at
// once, and the save button.

#include <cstdint>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/lookup/local_config_state.h"

class QAbstractButton;
class QLabel;

namespace his {

class AppCard;
class AppCheckbox;
class AppFormField;
class ColorBox;
class CustomExpansionPanel;
class RebuildHost;
class SharedPref;
class SideBarProvider;

class LocalConfig : public QWidget {
    Q_OBJECT
public:
    LocalConfig(SharedPref& pref, SideBarProvider* sideBar, QWidget* parent = nullptr);

    LocalConfigState& state() { return state_; }
    AppCard* card() const { return card_; }
    QAbstractButton* saveButton() const { return save_; }
    // The groups now shown, in order.
    std::vector<CustomExpansionPanel*> groups() const;
    // The line of a key now shown; null when the key is not shown.
    QWidget* line(const std::string& key) const;
    AppFormField* textField(const std::string& key) const;
    AppCheckbox* checkbox(const std::string& key) const;
    ColorBox* colorBox(const std::string& key) const;
    QAbstractButton* button(const std::string& key, const char* name) const;
    QLabel* fontSizeValue(const std::string& key) const;
    QLabel* fontSizeSample(const std::string& key) const;
    // The TDB terminals' buttons, in list order.
    std::vector<QAbstractButton*> terminalButtons() const;

    QCoro::Task<void> pickPrinter(std::string key);
    QCoro::Task<void> showColorPickerDialog(std::string key, std::uint32_t color);

private:
    QWidget* buildGroups(QWidget* parent);
    QWidget* buildLine(const std::string& key, QWidget* parent);
    QWidget* tdbLine(const std::string& key, QWidget* parent);
    QWidget* fontSizeLine(const std::string& key, QWidget* parent);
    QWidget* printerLine(const std::string& key, QWidget* parent);
    QWidget* body() const;
    QCoro::Task<void> chooseAgain(std::string serialNumber);

    LocalConfigState state_;
    AppCard* card_;
    QAbstractButton* save_;
    RebuildHost* host_;
    int revision_ = 0;
};

// The key's label: its translated label, or the key itself when it has none.
QString localConfigLabelOf(const std::string& key);

} // namespace his
