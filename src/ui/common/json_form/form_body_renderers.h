#pragma once

// One small view per kind of a described form's field: each wraps one shared field and adds the
// filters, defaults and layout the described forms share.

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "ui/common/json_form/form_description.h"
#include "ui/common/text_controller.h"

class QVariantAnimation;

namespace his {

class AppAutoCompleteAsync;
class AppCheckbox;
class AppChooseMultipleTime;
class AppDatePicker;
class AppDateTimePicker;
class AppDropdown;
class AppFormField;
class AppIconButton;
class AppMultiDropdown;
class AppRadioGroup;
class AppSwitch;
class AppTimePicker;
class FormScope;

using TextChanged = std::function<void(const QString&)>;
using DateChanged = std::function<void(const DateTime&)>;

// The filters of a "format" for a text field ("letters" with hyphen and blank) or a text-switch
// field (letters only, no "mon"), then the character limit.
InputFormatters describedTextFilters(const std::optional<QString>& format, std::optional<int> limit,
                                     bool switchField);

// Where "left", "right" and "center" put a switch or a check box.
Qt::Alignment describedAlignment(const std::optional<QString>& position);

class FormBodyText : public QWidget {
    Q_OBJECT
public:
    FormBodyText(TextController* controller, bool required, TextChanged onChanged, const FormModel& model,
                 FormScope* form = nullptr, QWidget* parent = nullptr);
    AppFormField* field() const { return field_; }

private:
    AppFormField* field_;
};

// A text field whose caption pair is switched by the icon after it; the icon turns once per tap.
class FormBodyTextSwitch : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString hint;
        QString label;
        std::optional<QString> format;
        std::optional<int> limit;
        bool enabled = true;
        bool switched = false;
        TextController* controller = nullptr;
        std::optional<bool> required;  // none: required
        TextChanged onChanged;
        int maxLines = 1;
        std::function<void(bool)> onSwitched;
    };
    explicit FormBodyTextSwitch(Inputs inputs, FormScope* form = nullptr, QWidget* parent = nullptr);
    AppFormField* field() const { return field_; }
    QAbstractButton* switchIcon() const { return icon_; }
    int turns() const { return turns_; }
    // The icon's angle now, in degrees.
    qreal angle() const;
    QVariantAnimation* turnAnimation() const { return turn_; }

private:
    Inputs inputs_;
    AppFormField* field_;
    QAbstractButton* icon_;
    QVariantAnimation* turn_;
    int turns_ = 0;
};

class FormBodyDropdown : public QWidget {
    Q_OBJECT
public:
    FormBodyDropdown(std::vector<DropdownItem> options, std::optional<QString> current, const QString& label,
                     TextChanged onChanged, bool required, FormScope* form = nullptr, QWidget* parent = nullptr);
    AppDropdown* dropdown() const { return dropdown_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppDropdown* dropdown_;
};

class FormBodyDate : public QWidget {
    Q_OBJECT
public:
    FormBodyDate(const QString& label, std::optional<DateTime> date, DateChanged onChanged, bool required,
                 FormScope* form = nullptr, QWidget* parent = nullptr);
    AppDatePicker* picker() const { return picker_; }

private:
    AppDatePicker* picker_;
};

class FormBodyDateTime : public QWidget {
    Q_OBJECT
public:
    FormBodyDateTime(const QString& label, std::optional<DateTime> dateTime, DateChanged onChanged, bool required,
                     FormScope* form = nullptr, QWidget* parent = nullptr);
    AppDateTimePicker* picker() const { return picker_; }

private:
    AppDateTimePicker* picker_;
};

// Reports today at the chosen hour and minute.
class FormBodyTime : public QWidget {
    Q_OBJECT
public:
    FormBodyTime(const QString& label, std::optional<DateTime> time, DateChanged onChanged, bool required,
                 FormScope* form = nullptr, QWidget* parent = nullptr);
    AppTimePicker* picker() const { return picker_; }

private:
    AppTimePicker* picker_;
};

// Shows the value it is given: a flip is reported and the switch stays until the caller's rebuild.
class FormBodySwitch : public QWidget {
    Q_OBJECT
public:
    FormBodySwitch(const std::optional<QString>& position, bool value, std::function<void(bool)> onChanged,
                   QWidget* parent = nullptr);
    AppSwitch* switchButton() const { return switch_; }

private:
    AppSwitch* switch_;
};

class FormBodyCheckBox : public QWidget {
    Q_OBJECT
public:
    FormBodyCheckBox(const std::optional<QString>& position, const std::optional<QString>& caption, bool value,
                     std::function<void()> onTap, QWidget* parent = nullptr);
    AppIconButton* box() const { return box_; }

private:
    AppIconButton* box_;
};

// The option texts as stored, not translated.
class FormBodyRadio : public QWidget {
    Q_OBJECT
public:
    FormBodyRadio(const QStringList& options, const std::optional<QString>& current, const QString& label,
                  TextChanged onChanged, bool required, FormScope* form = nullptr, QWidget* parent = nullptr);
    AppRadioGroup* group() const { return group_; }

private:
    AppRadioGroup* group_;
};

// Suggestions from local texts: those whose text contains the typed text (case counts).
class FormBodyAutoComplete : public QWidget {
    Q_OBJECT
public:
    FormBodyAutoComplete(QStringList suggestions, const QString& label, bool required,
                         std::function<void(const AutocompleteItem&)> onPicked, FormScope* form = nullptr,
                         QWidget* parent = nullptr);
    AppAutoCompleteAsync* field() const { return field_; }
    static std::vector<AutocompleteItem> matching(const QStringList& suggestions, const QString& typed);

private:
    AppAutoCompleteAsync* field_;
};

class FormBodyAutoCompleteAsync : public QWidget {
    Q_OBJECT
public:
    FormBodyAutoCompleteAsync(const FormModel& model, bool required,
                              std::function<void(const AutocompleteItem&)> onPicked, AutocompleteSearch search,
                              FormScope* form = nullptr, QWidget* parent = nullptr);
    AppAutoCompleteAsync* field() const { return field_; }
    TextController* controller() const { return controller_; }
    // The caller's rebuild: a present value that differs from the previous one is taken.
    void takeValue(const std::optional<QString>& value);

private:
    TextController* controller_;
    AppAutoCompleteAsync* field_;
    std::optional<QString> value_;
};

class FormBodyMultiDropdown : public QWidget {
    Q_OBJECT
public:
    FormBodyMultiDropdown(const FormModel& model, TextChanged onChanged, FormScope* form = nullptr,
                          QWidget* parent = nullptr);
    AppMultiDropdown* dropdown() const { return dropdown_; }

private:
    AppMultiDropdown* dropdown_;
};

// Reports the chosen times as ISO-8601 texts joined by ","; an empty list is not reported.
class FormBodyMultiTimeChoose : public QWidget {
    Q_OBJECT
public:
    FormBodyMultiTimeChoose(bool required, const FormModel& model, TextChanged onChanged, FormScope* form = nullptr,
                            QWidget* parent = nullptr);
    AppChooseMultipleTime* chooser() const { return chooser_; }

private:
    AppChooseMultipleTime* chooser_;
};

} // namespace his
