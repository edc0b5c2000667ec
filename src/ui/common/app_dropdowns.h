#pragma once

// The dropdowns of the design system and the popup-menu entries made from a list of options.

#include <functional>
#include <optional>
#include <vector>

#include <QList>
#include <QMargins>
#include <QWidget>

#include "core/base/value_label_items.h"
#include "ui/common/choice_field.h"
#include "ui/common/form_scope.h"
#include "ui/theme/theme.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;

namespace his {

class AppGlyph;
class AppIconButton;

// One popup-menu entry per option, in order, added to `menu`: the option's icon (16) and label
// in the primary text colour; the entry's data is the option's value. Gives the entries.
QList<QAction*> convertToPopupMenuItem(const std::vector<DropdownItem>& items, QMenu* menu);

// The dropdown of the whole system: the chosen option's label in a framed box, a menu of the
// options under it, a clear icon and the required rule.
class AppDropdown : public ChoiceField {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> selectedValue;
        QString label;
        bool required = false;
        bool hideLabel = false;
        QString labelHint;
        std::optional<theme::TextStyle> labelTextStyle;
        int labelGap = 8;
        QString hintText;  // empty: the translation of "Select_option"
        bool enabled = true;
        bool canClear = true;
        int width = 160;
        QMargins padding{8, 6, 8, 6};
        double fontSize = 12;
        std::optional<QColor> txtColor;     // default: the brand tone
        std::optional<QColor> borderColor;  // default: the input outline
    };
    AppDropdown(std::vector<DropdownItem> items, ChoiceChanged onChanged, Options options,
                FormScope* form = nullptr, QWidget* parent = nullptr);

    // The text in the box, and whether it is the hint.
    QString shownText() const;
    bool showsHint() const { return !shownOption(); }
    // The clear icon and the down-arrow; each is shown or hidden by the state.
    AppIconButton* clearButton() const { return clear_; }
    AppGlyph* arrow() const { return arrow_; }
    // The open menu, or none.
    QMenu* menu() const;
    // What a tap on the box does: opens the menu when enabled.
    void openMenu();
    // The caller's rebuild with a new selectedValue.
    void setSelectedValue(std::optional<QString> value) { setCallerValue(std::move(value)); }
    // A new width of the box (a dropdown as wide as its cell follows the cell).
    void setBoxWidth(int width);
    // The caller's rebuild with a new `enabled`: a disabled box opens no menu and takes no focus.
    void setDropdownEnabled(bool enabled);
    bool dropdownEnabled() const { return options_.enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void render() override;
    QColor idleBorder() const override;
    bool fillEnabled() const override { return options_.enabled; }

private:
    Options options_;
    QLabel* text_;
    AppGlyph* arrow_;
    AppIconButton* clear_;
    QMenu* menu_ = nullptr;
};

// A plainer labelled dropdown on the platform's combo box: an entry without a value
// ("Select_option") and then one per option; no entries at all when there are no options. The
// caller rebuilds it with the new value. It never fails validation.
class AppFormDropdown : public QWidget, public IFormInput {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString hintText;
        std::vector<DropdownItem> items;
        std::optional<QString> value;
        ChoiceChanged onChanged;
    };
    explicit AppFormDropdown(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);
    QComboBox* comboBox() const { return combo_; }
    void setValue(const std::optional<QString>& value);

    std::optional<QString> validate() override { return std::nullopt; }
    QWidget* formWidget() override { return this; }
    void focusInput() override;

private:
    Options options_;
    QComboBox* combo_;
    bool syncing_ = false;
};

} // namespace his
