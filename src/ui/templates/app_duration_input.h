#pragma once

// One duration text edited in five number fields (years, months, days, hours, minutes): every
// change tells the text at once ("1Y2M3DT4H5M"; "T" only with hours or minutes; "" when every
// field is empty). A given value fills the fields; its one leading "P" is read past.

#include <array>
#include <functional>
#include <optional>

#include <QWidget>

#include "ui/templates/template_inputs.h"

namespace his {

class FieldEditor;
class TextController;

class AppDurationInput : public QWidget {
    Q_OBJECT
public:
    enum Part { years, months, days, hours, minutes, partCount };
    // The highest value each field accepts.
    static constexpr std::array<int, partCount> kHighest{150, 12, 32, 23, 60};

    struct Options {
        std::function<void(const QString&)> onChanged;
        std::optional<QString> value;
        bool enabled = true;
    };
    explicit AppDurationInput(Options options, QWidget* parent = nullptr);

    FieldEditor* field(Part part) const { return fields_[part]; }
    // The text the fields give.
    QString durationText() const;

private:
    void report();

    Options options_;
    std::array<TextController*, partCount> texts_{};
    std::array<FieldEditor*, partCount> fields_{};
};

// The duration leaf of a template form: "P" and the duration text under its path, the path
// removed when every field is emptied; the stored duration fills the fields.
QWidget* makeDvDuration(const FormTemplateInheritedWidget& tile, FormTemplateDialogProvider& provider, QWidget* parent);

} // namespace his
