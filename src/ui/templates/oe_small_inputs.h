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

// A one-line labelled field (label shown as given) with its clear button and the unit after the
// text, in grey.
class OeInputWithUnit : public QWidget {
    Q_OBJECT
public:
    static constexpr double kUnitSize = 10;

    struct Options {
        QString label;
        QString unit;
        std::function<void(const QString&)> onChanged;
        std::optional<QString> initialText;
    };
    OeInputWithUnit(Options options, FormScope* form, QWidget* parent = nullptr);
    AppFormField* field() const { return field_; }
    QString text() const;
    // The template's redraw with its text: the field takes it only when it differs from the text
    // given before, so a redraw never drops what is being typed.
    void setInitialText(std::optional<QString> text);

private:
    std::optional<QString> initialText_;
    AppFormField* field_;
};

// A dropdown as wide as its place over the codes of one element's first input (in the template
// maps around it; none without one): choosing passes {path|value, path|terminology ("local"
// when the input names none), path|code}, clearing passes none.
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

protected:
    void resizeEvent(QResizeEvent* event) override;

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
