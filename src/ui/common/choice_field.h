#pragma once

// What the one-of-many form inputs share (the dropdown and the radio group): the label row, the
// framed box with its error look, the message under the box, the option the user chose in this
// field and the required rule.

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "core/base/value_label_items.h"
#include "ui/common/form_scope.h"
#include "ui/theme/theme.h"

class QFrame;
class QLabel;
class QVBoxLayout;

namespace his {

using ChoiceChanged = std::function<void(const std::optional<QString>& value)>;

class ChoiceField : public QWidget, public IFormInput {
    Q_OBJECT
public:
    struct Labeling {
        QString label;
        bool required = false;
        bool hideLabel = false;
        QString labelHint;
        std::optional<theme::TextStyle> labelTextStyle;
        int labelGap = 8;
    };

    // The option shown as chosen: the one chosen in this field, else the one whose value is the
    // caller's value; none when neither.
    const DropdownItem* shownOption() const;
    const std::vector<DropdownItem>& items() const { return items_; }
    std::optional<QString> callerValue() const { return callerValue_; }
    // The message shown under the box (empty when none).
    QString errorMessage() const;
    QFrame* box() const { return box_; }

    // The caller's rebuild: new options or a new value. What the user chose survives a reload
    // of the options.
    void setItems(std::vector<DropdownItem> items);
    void setCallerValue(std::optional<QString> value);

    // Valid unless required and no option with a value is shown.
    std::optional<QString> validate() override;
    void reset() override;
    QWidget* formWidget() override { return this; }
    void focusInput() override;

protected:
    ChoiceField(std::vector<DropdownItem> items, ChoiceChanged onChanged, std::optional<QString> callerValue,
                Labeling labeling, QWidget* parent);
    // Builds the label row and the box, registers with the form; the box's content is the
    // subclass's.
    void buildFrame(FormScope* form);
    // The user chose an option (or none): the callback and the form are told.
    void choose(std::optional<DropdownItem> option);
    // Box look and message after a change of state; then the subclass's render().
    void refresh();
    virtual void render() = 0;
    // The border when there is no error.
    virtual QColor idleBorder() const;
    virtual bool fillEnabled() const = 0;

    std::vector<DropdownItem> items_;
    ChoiceChanged onChanged_;
    std::optional<QString> callerValue_;
    Labeling labeling_;
    std::optional<DropdownItem> chosen_;
    std::optional<QString> message_;
    QFrame* box_ = nullptr;
    QLabel* error_ = nullptr;
};

} // namespace his
