#pragma once

// One duration text edited in five part fields (years, months, days, hours, minutes): every
// change tells the text at once ("1Y2M3DT4H5M"; "T" only with hours or minutes; "" when every
// field is empty). A given value fills the fields; its one leading "P" is read past.

#include <array>
#include <functional>
#include <optional>

#include <QWidget>

#include "ui/common/text_controller.h"

class QLabel;

namespace his {

class FieldEditor;

// One part field: digits only, at most `digits` of them, from 1 to `highest` (a text below or
// above is moved to the nearest bound as it is typed); a grey "/" after it unless it is the last.
class DurationPartInput : public QWidget {
    Q_OBJECT
public:
    struct Options {
        TextController* controller = nullptr;
        int digits = 2;
        int highest = 1;
        const char* hintKey = nullptr;  // translated for the hint and the tooltip
        bool enabled = true;
        bool isLast = false;
    };
    explicit DurationPartInput(Options options, QWidget* parent = nullptr);
    FieldEditor* editor() const { return editor_; }
    QLabel* separator() const { return separator_; }

private:
    FieldEditor* editor_;
    QLabel* separator_ = nullptr;
};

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
        QString labelHint;  // the help icon's tooltip; none without it
    };
    explicit AppDurationInput(Options options, QWidget* parent = nullptr);

    DurationPartInput* part(Part part) const { return parts_[part]; }
    FieldEditor* field(Part part) const;
    // The help icon; null without a help text.
    QWidget* helpIcon() const { return help_; }
    // The text the fields give.
    QString durationText() const;

private:
    void report();

    Options options_;
    std::array<TextController*, partCount> texts_{};
    std::array<DurationPartInput*, partCount> parts_{};
    QWidget* help_ = nullptr;
};

} // namespace his
