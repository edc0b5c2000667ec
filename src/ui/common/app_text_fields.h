#pragma once

// The labelled text inputs of the design system and the register-number input.

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "ui/theme/theme.h"
#include "ui/common/form_scope.h"
#include "ui/common/text_controller.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QFrame;

namespace his {

class AppIconButton;
class FieldLabel;

// One text input: a QLineEdit for one line, an auto-growing QPlainTextEdit otherwise. It keeps
// the caller's controller in step in both directions and applies the input formatters.
class FieldEditor : public QWidget {
    Q_OBJECT
public:
    // maxLines 1: one line; none: grows with its content; n > 1: n visible lines.
    FieldEditor(std::optional<int> maxLines, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    void setPlaceholder(const QString& hint);
    void setReadOnly(bool readOnly);
    void setEditable(bool enabled);
    void setObscured(bool obscured);
    void setFormatters(InputFormatters formatters) { formatters_ = std::move(formatters); }
    void bind(TextController* controller);
    QWidget* input() const;
    QLineEdit* lineEdit() const { return line_; }

signals:
    void textChanged(const QString& text);
    void userEdited(const QString& text);
    void submitted(const QString& text);

private:
    void onEdited(const QString& text);
    void grow();

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    std::optional<int> maxLines_;
    InputFormatters formatters_;
    QString last_;
    QPointer<TextController> controller_;
    bool syncing_ = false;
};

// A framed free-text input with a clear button and an error box. Inside a form it is always
// required ("Талбарыг оруулна уу").
class AppInputField : public QWidget, public IFormInput {
    Q_OBJECT
public:
    struct Options {
        TextController* controller = nullptr;
        QString label;
        std::optional<theme::TextStyle> labelTextStyle;
        int labelGap = 8;
        QString hintText;
        std::optional<int> width;
        bool enabled = true;
        bool readOnly = false;
        QWidget* prefixIcon = nullptr;
        std::function<void(const QString&)> onChanged;
        InputFormatters inputFormatters;
        std::optional<int> maxLines;
        bool hasError = false;
        QString errorText = QStringLiteral("Таны нэвтрэх нэр эвсэл нууц үг буруу байна");
    };
    explicit AppInputField(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);

    FieldEditor* editor() const { return editor_; }
    QWidget* errorBox() const { return errorBox_; }
    QString text() const;

    std::optional<QString> validate() override;
    QWidget* formWidget() override { return this; }
    void focusInput() override;

private:
    Options options_;
    FieldEditor* editor_;
    QWidget* errorBox_ = nullptr;
};

// The form text input: label, hint, required message and caller validators, the clear button
// (or the caller's suffix), read-only and disabled display.
class AppFormField : public QWidget, public IFormInput {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString hintText;
        TextController* controller = nullptr;
        std::optional<QString> initialValue;
        bool obscureText = false;
        bool required = false;
        bool enabled = true;
        std::vector<FieldValidator> validators;
        QWidget* suffix = nullptr;
        QString suffixText;
        QWidget* prefixIcon = nullptr;
        std::optional<theme::TextStyle> labelTextStyle;
        int labelGap = 8;
        InputFormatters inputFormatters;
        std::optional<int> maxLines = 1;  // none: grows with its text
        bool readOnly = false;
        std::function<void(const QString&)> onChanged;
        std::function<void()> onEditingComplete;
        std::function<void(const QString&)> onFieldSubmitted;
        std::function<void(const QString&)> onSaved;
    };
    explicit AppFormField(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);

    FieldEditor* editor() const { return editor_; }
    QString text() const;
    // The message shown under the input (empty when none).
    QString errorMessage() const;
    QWidget* clearButton() const;

    std::optional<QString> validate() override;
    void reset() override;
    void save() override;
    QWidget* formWidget() override { return this; }
    void focusInput() override;

    // The required message of a label: "⚠️ " + label + " " + tr("isRequired").
    static QString requiredMessage(const QString& label);

private:
    void showMessage(const std::optional<QString>& message);

    Options options_;
    FieldEditor* editor_;
    QLabel* error_;
    QWidget* clear_ = nullptr;
    bool interacted_ = false;
};

// A labelled numeric input with its own error frame. It never fails validation: onValidate is
// told the text and the error text given by the caller is shown.
class CustomTextFormField : public QWidget, public IFormInput {
    Q_OBJECT
public:
    struct Options {
        TextController* controller = nullptr;
        QString label;
        QString errorText;
        QWidget* icon = nullptr;  // shown before the input
        InputFormatters inputFormatters;
        std::function<void(const QString&)> onSaved;
        std::function<void(const QString&)> onValidate;
    };
    explicit CustomTextFormField(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);
    void setErrorText(const QString& text);
    FieldEditor* editor() const { return editor_; }

    std::optional<QString> validate() override;
    void save() override;
    QWidget* formWidget() override { return this; }
    void focusInput() override;

private:
    Options options_;
    FieldEditor* editor_;
    QFrame* frame_;
    QWidget* errorRow_;
    QLabel* errorLabel_;
};

// Two one-letter boxes and a digits input joined into the caller's controller: first letter,
// second letter, digits. The letters start at "A" while the boxes are empty.
class AppRegNumFormField : public QWidget {
    Q_OBJECT
public:
    AppRegNumFormField(TextController* controller, InputFormatters inputFormatters = {},
                       FormScope* form = nullptr, QWidget* parent = nullptr);
    ~AppRegNumFormField() override;

    QString firstLetter() const { return first_; }
    QString secondLetter() const { return second_; }
    QLineEdit* letterBox(int index) const { return index == 0 ? left_ : right_; }
    FieldEditor* digits() const { return digitsField_->editor(); }

private:
    QLineEdit* makeLetterBox(bool left);
    void valueChangeListener();

    QPointer<TextController> controller_;
    QString first_ = QStringLiteral("A");
    QString second_ = QStringLiteral("A");
    QLineEdit* left_;
    QLineEdit* right_;
    TextController* digitsController_;
    CustomTextFormField* digitsField_;
};

} // namespace his
