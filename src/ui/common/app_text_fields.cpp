/*
 * Wraps a single-line or a multi-line Qt editor behind one interface, FieldEditor, and builds
 * framed form fields on it. A user's edit passes the filters, then reaches the bound
 * TextController and the field's callbacks; a change of the controller goes back into the editor.
 * The flag syncing_ marks text written by code, which stops the two from answering each other, and
 * last_ keeps the previous text for the filters. The field classes add label, frame, clear button
 * and error display, and register with a FormScope once they are built. The registration number
 * field joins two letter boxes and a digits field into one controller text.
 */
#include "ui/common/app_text_fields.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>

#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_buttons.h"
#include "ui/common/field_label.h"
#include "ui/theme/focus_frame.h"
#include "ui/theme/placeholder_colour.h"

namespace his {

namespace {

QFont fieldsBodyFont() { return theme::fontFor(theme::current(), theme::current().bodySmall); }

AppIconButton* fieldsClearButton(std::function<void()> onTap, QWidget* parent) {
    auto* b = new AppIconButton(Glyph::clear, std::move(onTap),
                                AppIconButton::Options{std::nullopt, 16, 24, 24, {}, &theme::Tokens::primaryTone}, parent);
    b->setObjectName(QStringLiteral("fieldClear"));
    // A click or Tab must not take the focus from the input the button belongs to.
    b->setFocusPolicy(Qt::NoFocus);
    b->setEnabled(true);
    return b;
}

// The editor of a framed field, set up from the options both field kinds share.
template <class Options>
FieldEditor* fieldsEditorFor(const Options& o, QWidget* frame) {
    // Works for any options type that has these five members.
    auto* editor = new FieldEditor(o.maxLines, frame);
    editor->setPlaceholder(o.hintText);
    editor->setEditable(o.enabled);
    editor->setReadOnly(o.readOnly);
    editor->setFormatters(o.inputFormatters);
    return editor;
}

// Marks a frame for the stylesheet's rules ("invalid", "disabled") and restyles it.
void fieldsMark(QWidget* widget, const char* name, bool on) {
    widget->setProperty(name, on);
    // Qt does not apply property selectors anew when a dynamic property changes; without this pair
    // the frame would keep its former look.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// Exactly one of line_ and plain_ is created, and the other methods choose by that. A limit of 1
// gives the single-line editor, another number a multi-line one of that fixed height, and no limit
// a multi-line one that grows with its text.
FieldEditor::FieldEditor(std::optional<int> maxLines, QWidget* parent) : QWidget(parent), maxLines_(maxLines) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (maxLines && *maxLines == 1) {
        line_ = new QLineEdit(this);
        line_->setObjectName(QStringLiteral("fieldInput"));
        line_->setFrame(false);
        line_->setFont(fieldsBodyFont());
        layout->addWidget(line_);
        // textEdited comes from the user's edits only, not from setText, so text set by code
        // passes no filters. It is emitted before textChanged, which means last_ still holds the
        // text before the edit when the filters run.
        connect(line_, &QLineEdit::textEdited, this, &FieldEditor::onEdited);
        connect(line_, &QLineEdit::textChanged, this, [this](const QString& t) {
            // A keystroke the filters rewrote is reported after the rewritten text: skip it.
            if (t != line_->text()) return;
            // Recorded for text set by code too, so the next edit is filtered against what the
            // input really held.
            last_ = t;
            if (controller_ && !syncing_) {
                // The controller answers setText with its changed signal; the flag makes the
                // handler in bind ignore that echo.
                syncing_ = true;
                controller_->setText(t);
                syncing_ = false;
            }
            emit textChanged(t);
        });
        connect(line_, &QLineEdit::returnPressed, this, [this] { emit submitted(line_->text()); });
    } else {
        plain_ = new QPlainTextEdit(this);
        plain_->setObjectName(QStringLiteral("fieldInput"));
        plain_->setFrameShape(QFrame::NoFrame);
        plain_->setFont(fieldsBodyFont());
        // Tab leaves the field, as in the single-line editor, instead of inserting a tab
        // character.
        plain_->setTabChangesFocus(true);
        plain_->setVerticalScrollBarPolicy(maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        layout->addWidget(plain_);
        connect(plain_, &QPlainTextEdit::textChanged, this, [this] {
            const QString t = plain_->toPlainText();
            // QPlainTextEdit also emits this signal when only formatting changes; such calls end
            // here.
            if (t == last_) return;
            // There is no textEdited signal on this editor, so syncing_ has to tell typing from
            // text set by code. Any setPlainText made by code must therefore be wrapped in the
            // flag, or it would be filtered and reported as the user's edit.
            const bool user = !syncing_;
            if (user && !formatters_.empty()) {
                QString out = t;
                for (const auto& f : formatters_) out = f(last_, out);
                if (out != t) {
                    // setPlainText enters this handler again. With the flag up, the inner call
                    // skips the filters, the controller and userEdited, which are left to the
                    // outer call.
                    syncing_ = true;
                    plain_->setPlainText(out);
                    // setPlainText puts the cursor at the start; typing would otherwise go on in
                    // front of the text.
                    plain_->moveCursor(QTextCursor::End);
                    syncing_ = false;
                }
            }
            // Read back from the editor, because the filters may have replaced the text in t.
            last_ = plain_->toPlainText();
            if (controller_ && user) {
                syncing_ = true;
                controller_->setText(last_);
                syncing_ = false;
            }
            grow();
            emit textChanged(last_);
            // Sent last, when last_ and the controller already hold the filtered text.
            if (user) emit userEdited(last_);
        });
        grow();
    }
}

void FieldEditor::onEdited(const QString& text) {
    QString out = text;
    // The filters form a chain: each gets the text before the edit and the result of the filter
    // ahead of it.
    for (const auto& f : formatters_) out = f(last_, out);
    if (out != text) {
        // Moves the cursor back by the number of characters the filters removed, as setText would
        // leave it at the end. When "123" becomes "1x23" the cursor is at 2; with the x filtered
        // out it goes to 2 - 1 = 1, right after the 1. If a filter drops all of "x123" with the
        // cursor at 1, the result is -3 and the bound below makes it 0.
        const int cursor = line_->cursorPosition() - int(text.size() - out.size());
        line_->setText(out);
        line_->setCursorPosition(qBound(0, cursor, int(out.size())));
    }
    // Reports the filtered text. If the filters changed nothing, this runs before textChanged, so
    // a bound controller still holds the old text; listeners should use the argument or the
    // editor's text.
    emit userEdited(line_->text());
}

// Fixes the height of the multi-line editor; the single-line one keeps its natural height. The
// line count is maxLines_ when given, else the number of text blocks, at least one. With a line
// spacing of 16 and a document margin of 4, three lines give 48 + 8 + 2 = 58.
void FieldEditor::grow() {
    if (!plain_) return;
    const QFontMetrics fm(plain_->font());
    int lines = qMax(1, plain_->document()->blockCount());
    if (maxLines_) lines = *maxLines_;
    plain_->setFixedHeight(lines * fm.lineSpacing() + 2 * int(plain_->document()->documentMargin()) + 2);
}

QString FieldEditor::text() const { return line_ ? line_->text() : plain_->toPlainText(); }

// Sets the text from code: no filter runs, the bound controller is not told and userEdited is not
// sent, but textChanged is. Equal text is left alone, which keeps the cursor where it is.
void FieldEditor::setText(const QString& text) {
    if (text == this->text()) return;
    syncing_ = true;
    if (line_)
        line_->setText(text);
    else
        plain_->setPlainText(text);
    syncing_ = false;
}

void FieldEditor::setPlaceholder(const QString& hint) {
    if (line_)
        line_->setPlaceholderText(hint);
    else
        plain_->setPlaceholderText(hint);
}

void FieldEditor::setReadOnly(bool readOnly) {
    if (line_)
        line_->setReadOnly(readOnly);
    else
        plain_->setReadOnly(readOnly);
}

void FieldEditor::setEditable(bool enabled) { input()->setEnabled(enabled); }

// Only the single-line editor can hide its text; on a multi-line one this does nothing.
void FieldEditor::setObscured(bool obscured) {
    if (line_) line_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

QWidget* FieldEditor::input() const { return line_ ? static_cast<QWidget*>(line_) : plain_; }

// Ties the editor to a controller, whose text replaces the editor's own at once. Null leaves the
// editor working alone. Each call adds a connection and removes none, so bind an editor only once.
void FieldEditor::bind(TextController* controller) {
    controller_ = controller;
    if (!controller) return;
    setText(controller->text());
    connect(controller, &TextController::changed, this, [this](const QString& t) {
        // The editor is itself writing to the controller and already shows this text.
        if (syncing_) return;
        // Keeps the new text from being written back to the controller. The editor's textChanged
        // still goes out, so a clear through the controller reaches onChanged, but not userEdited.
        syncing_ = true;
        if (line_)
            line_->setText(t);
        else
            plain_->setPlainText(t);
        syncing_ = false;
    });
}

// ---- AppInputField

AppInputField::AppInputField(Options o, FormScope* form, QWidget* parent) : QWidget(parent), options_(std::move(o)) {
    setObjectName(QStringLiteral("appInputField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.label.isEmpty()) {
        column->addWidget(new FieldLabel(options_.label, false, options_.labelTextStyle, {}, this));
        column->addSpacing(options_.labelGap);
    }
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("inputFrame"));
    theme::markFocusFrame(frame);
    fieldsMark(frame, "disabled", !options_.enabled);
    fieldsMark(frame, "invalid", options_.hasError);
    if (options_.width) frame->setFixedWidth(*options_.width);
    const theme::Spacing& space = theme::current().space;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(space.md, space.m, space.xs, space.m);
    row->setSpacing(space.xs);
    if (options_.prefixIcon) row->addWidget(options_.prefixIcon);
    editor_ = fieldsEditorFor(options_, frame);
    // A null controller is allowed here; the editor then keeps its text itself.
    editor_->bind(options_.controller);
    theme::follow(editor_, [editor = editor_, enabled = options_.enabled] {
        const auto& t = theme::current();
        QColor hint = enabled ? t.fieldHint : t.primaryTone;
        if (!enabled) hint.setAlphaF(0.7);
        theme::setPlaceholderColor(editor->input(), hint);
    });
    row->addWidget(editor_, 1);
    // The controller may be gone by the time the button is tapped, hence the guarded pointer. The
    // tap empties the controller and the editor follows through bind; without a controller it has
    // no effect.
    QPointer<TextController> controller = options_.controller;
    row->addWidget(fieldsClearButton([controller] { if (controller) controller->clear(); }, frame), 0, Qt::AlignTop);
    column->addWidget(frame);
    // Connected after bind, so the text taken over from the controller is not reported as a
    // change.
    if (options_.onChanged) connect(editor_, &FieldEditor::textChanged, this, options_.onChanged);

    // The error strip is built only when hasError is set at construction. It takes the same fixed
    // width as the frame, so their edges line up.
    if (options_.hasError) {
        errorBox_ = new QFrame(this);
        errorBox_->setObjectName(QStringLiteral("inputErrorBox"));
        errorBox_->setFixedHeight(32);
        if (options_.width) errorBox_->setFixedWidth(*options_.width);
        auto* er = new QHBoxLayout(errorBox_);
        er->setContentsMargins(space.sm, 0, space.sm, 0);
        er->setSpacing(space.sm);
        auto* circle = new QFrame(errorBox_);
        circle->setObjectName(QStringLiteral("inputErrorMark"));
        circle->setFixedSize(20, 20);
        auto* cl = new QVBoxLayout(circle);
        cl->setContentsMargins(theme::margins(space.hairline));
        cl->addWidget(new AppGlyph(Glyph::errorFilled, 18, &theme::Tokens::onBadge, circle));
        er->addWidget(circle);
        auto* text = new QLabel(options_.errorText, errorBox_);
        text->setObjectName(QStringLiteral("inputErrorText"));
        QFont f = fieldsBodyFont();
        f.setPointSizeF(10);
        f.setWeight(QFont::DemiBold);
        text->setFont(f);
        er->addWidget(text, 1);
        column->addSpacing(space.xs);
        column->addWidget(errorBox_);
    }
    // Done last, since validate and focusInput, which the scope can call, need editor_.
    if (form) form->add(this);
}

QString AppInputField::text() const { return editor_->text(); }

std::optional<QString> AppInputField::validate() {
    // An empty text fails whatever the options say. The message is only returned; the error strip,
    // which shows errorText, is not touched.
    if (editor_->text().isEmpty()) return translate("Fill_in_the_field");
    return std::nullopt;
}

void AppInputField::focusInput() { editor_->input()->setFocus(Qt::OtherFocusReason); }

// ---- AppFormField

QString AppFormField::requiredMessage(const QString& label) {
    return QStringLiteral("⚠️ ") + label + QLatin1Char(' ') + translate("isRequired");
}

AppFormField::AppFormField(Options o, FormScope* form, QWidget* parent) : QWidget(parent), options_(std::move(o)) {
    setObjectName(QStringLiteral("appFormField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.label.isEmpty()) {
        column->addWidget(new FieldLabel(options_.label, options_.required, options_.labelTextStyle, {}, this));
        column->addSpacing(options_.labelGap);
    }
    const auto& t = theme::current();
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("formFieldFrame"));
    theme::markFocusFrame(frame);
    fieldsMark(frame, "disabled", !options_.enabled);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(t.inputPadLeft, t.inputPadTop - 2, t.inputPadRight - 6, t.inputPadBottom - 2);
    row->setSpacing(t.space.xs);
    if (options_.prefixIcon) row->addWidget(options_.prefixIcon);
    editor_ = fieldsEditorFor(options_, frame);
    editor_->setObscured(options_.obscureText);
    // A controller takes precedence: initialValue is used only when there is none. Both are
    // applied before onChanged is connected below, so the starting text is not reported as a
    // change.
    if (options_.controller)
        editor_->bind(options_.controller);
    else if (options_.initialValue)
        editor_->setText(*options_.initialValue);
    row->addWidget(editor_, 1);
    if (!options_.suffixText.isEmpty()) {
        auto* st = new QLabel(options_.suffixText, frame);
        st->setObjectName(QStringLiteral("fieldSuffixText"));
        row->addWidget(st);
    }
    // A suffix given by the caller takes the place of the clear button and is shown on a disabled
    // field too. A disabled field without a suffix gets neither.
    if (options_.suffix) {
        options_.suffix->setMinimumWidth(24);
        row->addWidget(options_.suffix);
    } else if (options_.enabled) {
        QPointer<TextController> controller = options_.controller;
        auto* clear = fieldsClearButton([controller] { if (controller) controller->clear(); }, frame);
        clear_ = clear;
        row->addWidget(clear);
    }
    column->addWidget(frame);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("fieldError"));
    error_->setWordWrap(true);
    QFont ef = fieldsBodyFont();
    ef.setPointSizeF(10);
    error_->setFont(ef);
    error_->hide();
    column->addWidget(error_);

    if (options_.onChanged) connect(editor_, &FieldEditor::textChanged, this, options_.onChanged);
    // Only the user's own edits validate at once. Text set by code, through the controller or by
    // the clear button leaves the message as it is until the next edit or a call of validate.
    connect(editor_, &FieldEditor::userEdited, this, [this] {
        interacted_ = true;
        validate();
    });
    // Comes from Return in a single-line editor; in a multi-line one Return starts a new line.
    // onEditingComplete runs before onFieldSubmitted.
    connect(editor_, &FieldEditor::submitted, this, [this](const QString& text) {
        if (options_.onEditingComplete) options_.onEditingComplete();
        if (options_.onFieldSubmitted) options_.onFieldSubmitted(text);
    });
    if (form) form->add(this);
}

QString AppFormField::text() const { return editor_->text(); }
// Asks isHidden rather than isVisible, because a label inside a window not yet shown counts as not
// visible even when its message is set.
QString AppFormField::errorMessage() const { return error_->isHidden() ? QString() : error_->text(); }
QWidget* AppFormField::clearButton() const { return clear_; }

// Shows the outcome under the field as well as returning it, so calling it has a visible effect.
// An empty required field gets the required message without asking the validators; an empty
// optional one is still passed to them.
std::optional<QString> AppFormField::validate() {
    const QString text = editor_->text();
    std::optional<QString> message;
    if (options_.required && text.isEmpty()) {
        message = requiredMessage(options_.label);
    } else {
        for (const auto& v : options_.validators) {
            if (!v) continue;
            // Assigns, then tests for a value: the first validator with a message ends the loop,
            // so their order decides which message is seen. If the last one has none, message is
            // empty again and the field passes.
            if ((message = v(text))) break;
        }
    }
    showMessage(message);
    return message;
}

void AppFormField::showMessage(const std::optional<QString>& message) {
    error_->setText(message.value_or(QString()));
    // Goes by the presence of a message, not its length, so a passing result hides the label and
    // its space.
    error_->setVisible(message.has_value());
}

void AppFormField::reset() {
    // With a controller the field returns to the controller's current text, not to initialValue.
    // setText does not send userEdited, so this starts no validation, though onChanged hears of a
    // changed text.
    editor_->setText(options_.controller ? options_.controller->text() : options_.initialValue.value_or(QString()));
    showMessage(std::nullopt);
    interacted_ = false;
}

// Hands over the current text without validating it first.
void AppFormField::save() {
    if (options_.onSaved) options_.onSaved(editor_->text());
}

void AppFormField::focusInput() { editor_->input()->setFocus(Qt::OtherFocusReason); }

// ---- CustomTextFormField

CustomTextFormField::CustomTextFormField(Options o, FormScope* form, QWidget* parent)
    : QWidget(parent), options_(std::move(o)) {
    setObjectName(QStringLiteral("customTextFormField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* label = new FieldLabel(options_.label, false, theme::TextStyle{12, 700, 0}, {}, this);
    theme::follow(label, [label] { label->setLabelColor(theme::current().heading); });
    column->addWidget(label);
    const theme::Spacing& space = theme::current().space;
    column->addSpacing(space.sm);
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("customFieldFrame"));
    auto* frameColumn = new QVBoxLayout(frame_);
    frameColumn->setContentsMargins(0, 0, 0, 0);
    frameColumn->setSpacing(0);
    // The input and the error row both sit inside frame_, so the "invalid" mark set on it covers
    // the two together.
    auto* inputBox = new QFrame(frame_);
    inputBox->setObjectName(QStringLiteral("customFieldInput"));
    theme::markFocusFrame(inputBox);
    auto* row = new QHBoxLayout(inputBox);
    row->setContentsMargins(0, 0, space.md + space.xxs, 0);
    row->setSpacing(0);
    if (options_.icon) row->addWidget(options_.icon);
    row->addSpacing(space.md + space.xxs);
    // The limit of 1 is required: lineEdit() is used right below and exists only for a single-line
    // editor.
    editor_ = new FieldEditor(1, inputBox);
    editor_->setFormatters(options_.inputFormatters);
    // This is merely a hint for on-screen keyboards. Which characters are kept is decided by the
    // input formatters.
    editor_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    editor_->bind(options_.controller);
    editor_->setMinimumHeight(46);
    row->addWidget(editor_, 1);
    frameColumn->addWidget(inputBox);
    errorRow_ = new QWidget(frame_);
    auto* er = new QHBoxLayout(errorRow_);
    er->setContentsMargins(space.md + space.hairline, space.xs + space.hairline, space.md + space.hairline,
                           space.xs + space.hairline);
    er->setSpacing(space.m);
    er->addWidget(new AppGlyph(Glyph::errorOutline, 19, &theme::Tokens::onBadge, errorRow_));
    errorLabel_ = new QLabel(errorRow_);
    errorLabel_->setObjectName(QStringLiteral("customFieldError"));
    er->addWidget(errorLabel_, 1);
    frameColumn->addWidget(errorRow_);
    column->addWidget(frame_);
    // Needs frame_, errorRow_ and errorLabel_, so it follows their creation. With an empty text it
    // also hides the error row from the start.
    setErrorText(options_.errorText);
    if (form) form->add(this);
}

// Sole switch between the two states: a text shows the row and marks the frame, an empty one
// undoes both.
void CustomTextFormField::setErrorText(const QString& text) {
    options_.errorText = text;
    const bool has = !text.isEmpty();
    errorLabel_->setText(text);
    errorRow_->setVisible(has);
    fieldsMark(frame_, "invalid", has);
}

// Passes the text to the caller's onValidate and reports success in any case, so this field does
// not hold back its form. A caller who finds an error shows it with setErrorText.
std::optional<QString> CustomTextFormField::validate() {
    if (options_.onValidate) options_.onValidate(editor_->text());
    return std::nullopt;
}

void CustomTextFormField::save() {
    if (options_.onSaved) options_.onSaved(editor_->text());
}

void CustomTextFormField::focusInput() { editor_->input()->setFocus(Qt::OtherFocusReason); }

// ---- AppRegNumFormField

AppRegNumFormField::AppRegNumFormField(TextController* controller, InputFormatters inputFormatters, FormScope* form,
                                       QWidget* parent)
    : QWidget(parent), controller_(controller), digitsController_(new TextController({}, this)) {
    // The value flows one way, from the three inputs to controller_; text the controller already
    // holds is not spread over them. Building the field changes nothing in controller_, as the
    // first write comes with the first change of an input.
    setObjectName(QStringLiteral("appRegNumFormField"));
    auto* prefix = new QWidget;
    prefix->setObjectName(QStringLiteral("regNumLetters"));
    // Two letter boxes of 68 take 136 of the 152, which leaves 16 for the gap between them.
    prefix->setFixedSize(152, 48);
    auto* row = new QHBoxLayout(prefix);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.lg);
    left_ = makeLetterBox(true);
    right_ = makeLetterBox(false);
    left_->setParent(prefix);
    right_->setParent(prefix);
    row->addWidget(left_);
    row->addWidget(right_);
    CustomTextFormField::Options o;
    o.controller = digitsController_;
    o.label = translate("Registration_number");
    // The prefix has no parent until the digits field puts it into its layout and so takes
    // ownership of it.
    o.icon = prefix;
    o.inputFormatters = std::move(inputFormatters);
    // Both callbacks do nothing: the digits alone are not the value, which the caller reads from
    // controller_. The digits field, not this widget, is what joins the form.
    o.onSaved = [](const QString&) {};
    o.onValidate = [](const QString&) {};
    digitsField_ = new CustomTextFormField(std::move(o), form, this);
    // Replaces the name FieldEditor gave the input, so searches and style rules for "fieldInput"
    // do not match this one.
    digitsField_->editor()->lineEdit()->setObjectName(QStringLiteral("regNumDigits"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(digitsField_);
    connect(digitsController_, &TextController::changed, this, &AppRegNumFormField::valueChangeListener);
}

AppRegNumFormField::~AppRegNumFormField() = default;

// Makes a box that holds one upper-case letter and writes it to first_ or second_. It has no
// parent; the constructor has to give it one.
QLineEdit* AppRegNumFormField::makeLetterBox(bool left) {
    auto* box = new QLineEdit;
    box->setObjectName(left ? QStringLiteral("regNumFirstLetter") : QStringLiteral("regNumSecondLetter"));
    box->setFixedWidth(68);
    box->setAlignment(Qt::AlignCenter);
    box->setPlaceholderText(QStringLiteral("A"));
    box->setFont(theme::fontFor(theme::current(), theme::current().bodyMedium));
    box->setTextMargins(0, 18 - 14, 0, 18 - 14);
    connect(box, &QLineEdit::textChanged, this, [this, box, left](const QString& text) {
        // Keeps the first character only. A "b" typed after "A" gives "Ab" and is dropped, while
        // typed in front it gives "bA" and replaces the letter with "B".
        const QString kept = text.size() < 2 ? text.toUpper() : text.left(1).toUpper();
        if (kept != text) {
            // Without the blocker the corrected text would enter this handler a second time.
            const QSignalBlocker block(box);
            box->setText(kept);
            box->setCursorPosition(int(kept.size()));
        }
        (left ? first_ : second_) = kept;
        // Has to follow the assignment above, since the joined value is made from first_ and
        // second_, not from the boxes.
        valueChangeListener();
    });
    return box;
}

void AppRegNumFormField::valueChangeListener() {
    // Empty parts simply drop out: "A", no second letter and "123" give "A123", with no mark for
    // the gap. Without a controller the parts are kept but go nowhere.
    if (controller_) controller_->setText(first_ + second_ + digitsController_->text());
}

} // namespace his

#include "moc_app_text_fields.cpp"
