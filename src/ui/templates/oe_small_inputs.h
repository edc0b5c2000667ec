#pragma once

// The small value inputs the hand-built templates lay out themselves: a one-line input with a
// unit, a coded-text choice over an element's codes and a date-time field.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"

namespace his {

class AppDropdown;
class AppFormField;
class AppFullDatePicker;
class FormScope;

// A one-line labelled field (label shown as given) with the unit as a grey suffix.
class OeInputWithUnit : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString unit;
        std::function<void(const QString&)> onChanged;
        std::optional<QString> initialText;
    };
    OeInputWithUnit(Options options, FormScope* form, QWidget* parent = nullptr);
    AppFormField* field() const { return field_; }
    QString text() const;

private:
    AppFormField* field_;
};

// A choice over the codes of one element: choosing passes {path|value, path|terminology,
// path|code}, clearing passes none.
class OeCodedText : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;  // shown as given
        std::string path;
        std::string abbreviation;
        std::function<void(const std::optional<Json>&)> onChanged;
    };
    // The codes come from the template maps around `parent` (none without them).
    OeCodedText(Options options, FormScope* form, QWidget* parent);
    AppDropdown* dropdown() const { return dropdown_; }
    const std::vector<DropdownItem>& choices() const { return choices_; }

private:
    void choose(const std::optional<QString>& code);

    Options options_;
    std::vector<DropdownItem> choices_;
    std::string terminology_ = "local";
    AppDropdown* dropdown_;
};

// A date-time field over the wheel dialog, passing the chosen time on.
class OeDateTime : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        std::function<void(std::optional<DateTime>)> onChanged;
    };
    OeDateTime(Options options, FormScope* form, QWidget* parent = nullptr);
    AppFullDatePicker* picker() const { return picker_; }

private:
    AppFullDatePicker* picker_;
};

} // namespace his
