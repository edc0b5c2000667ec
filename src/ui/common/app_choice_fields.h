#pragma once

// The radio group over options and the brand check box. (The switch is AppSwitch.)

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>

#include "core/base/value_label_items.h"
#include "ui/common/choice_field.h"
#include "ui/theme/theme.h"

class QRadioButton;

namespace his {

struct AppRadioGroupOptions {
    QString label;
    bool required = false;
    bool hideLabel = false;
    QString labelHint;
    std::optional<theme::TextStyle> labelTextStyle;
};

struct AppCheckboxOptions {
    double scale = 1;
    std::optional<QColor> color;       // border and active box; default: the brand tone
    bool enabled = true;
    std::optional<QColor> checkColor;  // the tick; default: the text colour on the brand
};

// Radio buttons over options that flow and wrap inside a framed box. Which button looks
// selected follows only the caller's value; a click on the selected button clears the choice.
class AppRadioGroup : public ChoiceField {
    Q_OBJECT
public:
    using Options = AppRadioGroupOptions;
    // enabled: whether choosing is possible. value: the value of the option shown as selected.
    AppRadioGroup(bool enabled, std::vector<DropdownItem> items, ChoiceChanged onChanged,
                  std::optional<QString> value, Options options = {}, FormScope* form = nullptr,
                  QWidget* parent = nullptr);

    // The button of each option, in order.
    const std::vector<QRadioButton*>& buttons() const { return buttons_; }
    // The caller's rebuild with a new value.
    void setValue(std::optional<QString> value) { setCallerValue(std::move(value)); }

protected:
    void render() override;
    bool fillEnabled() const override { return enabled_; }

private:
    void clicked(std::size_t index);

    bool enabled_;
    std::vector<QRadioButton*> buttons_;
};

// The brand check box. A click reports the new state and changes nothing itself (the caller
// stores it and calls setValue); it reports clicks whatever `enabled` is, which only chooses
// the fill.
class AppCheckbox : public QAbstractButton {
    Q_OBJECT
public:
    using Options = AppCheckboxOptions;
    AppCheckbox(bool value, std::function<void(bool)> onChanged, Options options = {}, QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    // The colour the box is filled with now.
    QColor fillColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool value_;
    std::function<void(bool)> onChanged_;
    Options options_;
};

} // namespace his
