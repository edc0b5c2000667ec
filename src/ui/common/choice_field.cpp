/*
 * Keeps the state of a one-of-many form input and shows it as a framed box with a label above and
 * an error message below. An option chosen in the field takes precedence over the caller's value.
 * Changes to the options, the value or the message end in refresh(), which updates the frame and
 * message and then calls the subclass's render(). buildFrame() must come first, because refresh()
 * uses the box and error label it creates.
 */
#include "ui/common/choice_field.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QStyle>

#include <optional>

#include "ui/common/app_text_fields.h"
#include "ui/common/field_label.h"
#include "ui/common/language_follow.h"
#include "ui/theme/focus_frame.h"
#include "ui/theme/theme.h"

namespace his {

// Builds no widgets, since render() is still pure virtual here; the subclass calls buildFrame()
// from its own code.
ChoiceField::ChoiceField(std::vector<DropdownItem> items, ChoiceChanged onChanged, std::optional<QString> callerValue,
                         Labeling labeling, QWidget* parent)
    : QWidget(parent),
      items_(std::move(items)),
      onChanged_(std::move(onChanged)),
      callerValue_(std::move(callerValue)),
      labeling_(std::move(labeling)) {
    // The options' labels are the translator's texts: a language switch switches them too, so
    // that the choice shown and the list follow it.
    followLanguage(this, [this](const QString& from, const QString& to) {
        bool switched = false;
        for (DropdownItem& item : items_)
            if (const std::optional<QString> text = switchedText(item.label, from, to)) {
                item.label = *text;
                switched = true;
            }
        if (!switched) return;
        // chosen_ is a copy of an item, so it would keep the old language's label unless fetched
        // again by value.
        if (chosen_)
            if (const DropdownItem* again = findDropdownItem(items_, chosen_->value)) chosen_ = *again;
        refresh();
    });
}

void ChoiceField::buildFrame(FormScope* form) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!labeling_.hideLabel && !labeling_.label.isEmpty()) {
        column->addWidget(new FieldLabel(labeling_.label, labeling_.required, labeling_.labelTextStyle,
                                         labeling_.labelHint, this));
        column->addSpacing(labeling_.labelGap);
    }
    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("choiceBox"));
    theme::markFocusFrame(box_);
    column->addWidget(box_);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("choiceError"));
    error_->setProperty("role", QStringLiteral("errorText"));
    error_->setWordWrap(true);
    error_->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    error_->setContentsMargins(8, 4, 0, 0);
    error_->hide();
    column->addWidget(error_);
    // The box's colours are its own stylesheet, made again after a theme switch.
    connect(&theme::ThemeNotifier::instance(), &theme::ThemeNotifier::changed, this, &ChoiceField::refresh);
    // Without a form the field works alone. Nothing has been rendered yet at this point; that
    // takes a first refresh().
    if (form) form->add(this);
}

// The pointer leads into chosen_ or items_, so don't keep it across a change to either. With
// caller value "B" and "A" chosen, this gives A, and B again after reset().
const DropdownItem* ChoiceField::shownOption() const {
    if (chosen_) return &*chosen_;
    return findDropdownItem(items_, callerValue_);
}

// isHidden() tells whether the label itself was hidden, so a message still counts while the whole
// form is not on screen.
QString ChoiceField::errorMessage() const { return error_->isHidden() ? QString() : error_->text(); }

void ChoiceField::setItems(std::vector<DropdownItem> items) {
    items_ = std::move(items);
    // A choice missing from the new options is kept as it was and stays shown.
    if (chosen_)
        if (const DropdownItem* again = findDropdownItem(items_, chosen_->value)) chosen_ = *again;
    refresh();
}

void ChoiceField::setCallerValue(std::optional<QString> value) {
    callerValue_ = std::move(value);
    refresh();
}

std::optional<QString> ChoiceField::validate() {
    const DropdownItem* shown = shownOption();
    if (labeling_.required && !(shown && shown->value))
        message_ = AppFormField::requiredMessage(labeling_.label);
    else
        message_.reset();
    refresh();
    return message_;
}

void ChoiceField::reset() {
    chosen_.reset();
    message_.reset();
    refresh();
}

void ChoiceField::focusInput() { setFocus(Qt::OtherFocusReason); }

// The callback runs before validate(), so a caller value it sets is already taken into account.
// Passing no option makes the caller's value show again.
void ChoiceField::choose(std::optional<DropdownItem> option) {
    chosen_ = std::move(option);
    const std::optional<QString> value = chosen_ ? chosen_->value : std::nullopt;
    if (onChanged_) onChanged_(value);
    validate();
}

QColor ChoiceField::idleBorder() const { return theme::current().inputOutline; }

void ChoiceField::refresh() {
    const auto& t = theme::current();
    // A message left by an earlier validate() disappears once an option is shown, for example
    // after setCallerValue() finds a match.
    const bool errorShown = message_ && !shownOption();
    // Its fill, error and focus frames are the application stylesheet's, by these properties.
    box_->setProperty("fillEnabled", fillEnabled());
    box_->setProperty("error", errorShown);
    const QColor idle = idleBorder();
    theme::setFieldBorder(box_, idle == t.inputOutline ? std::nullopt : std::optional<QColor>(idle));
    // Qt does not reapply stylesheet rules when a dynamic property changes, so the box must be
    // unpolished and polished after the properties are set.
    box_->style()->unpolish(box_);
    box_->style()->polish(box_);
    error_->setText(message_.value_or(QString()));
    error_->setVisible(errorShown);
    render();
}

} // namespace his

#include "moc_choice_field.cpp"
