#pragma once

// A labelled text field that tells its owner its text once the user pauses typing (400 ms after
// the last change), and only a text that differs from the owner's value (the text last told
// counts as the owner's). A new owner value replaces the text just after the owner's rebuild; an
// equal one leaves text and cursor alone.

#include <chrono>
#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "core/templates/template_records.h"
#include "ui/common/form_scope.h"
#include "ui/theme/theme.h"

namespace his {

class AppFormField;
class DelayTimer;
class FieldLabel;
class TextController;

class LabelWithTxtInput : public QWidget, public IFormInput {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kReportDelay{400};

    struct Options {
        // The caller's controller; none: an own one holding `value`.
        TextController* controller = nullptr;
        // The owner's current value.
        std::optional<QString> value;
        std::function<void(const QString&)> onChanged;
        QString label;
        std::optional<theme::TextStyle> labelTextStyle;
        bool required = false;
        bool enabled = true;
        QString hintText;
        QString labelHint;
        // The allowed range of a number typed in; an empty field is not checked.
        std::optional<TemplateValidator> range;
        std::optional<int> maxLines;  // none: grows with its text
        QWidget* suffix = nullptr;
        // The label beside the field; false: above it.
        bool inlineLabel = true;
        bool hideLabel = false;
    };

    explicit LabelWithTxtInput(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);
    // A change still waiting is told first.
    ~LabelWithTxtInput() override;

    // The owner's rebuild with its value.
    void setValue(std::optional<QString> value);
    TextController* controller() const { return controller_; }
    AppFormField* field() const { return field_; }
    FieldLabel* label() const { return label_; }
    QString text() const;

    // A change still waiting is told; then the required message, else the range message,
    // nothing when valid.
    std::optional<QString> validate() override;
    // A change still waiting is told now.
    void save() override;
    QWidget* formWidget() override { return this; }
    void focusInput() override;

private:
    void textChanged(const QString& text);
    void tell();
    std::optional<QString> check(const QString& text) const;

    Options options_;
    QPointer<TextController> controller_;
    AppFormField* field_ = nullptr;
    FieldLabel* label_ = nullptr;
    DelayTimer* report_;
    QMetaObject::Connection focusWatch_;
};

} // namespace his
