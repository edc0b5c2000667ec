/*
 * Holds back the user's edits and hands them to the owner's onChanged when typing pauses, focus
 * leaves the widget, the form validates or saves, or the widget is destroyed. textChanged() starts
 * or stops the report_ timer, and a running timer is the one sign that a change is still waiting.
 * The timeout and save() both end in tell(), which stores the text as the owner's value before
 * passing it on. setValue() works in the other direction and compares against that same stored
 * value.
 */
#include "ui/templates/label_with_txt_input.h"

#include <utility>

#include <QApplication>
#include <QBoxLayout>

#include "core/base/delay_timer.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/field_label.h"
#include "ui/common/text_controller.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The text as a real number ("." or "," before the fraction); 0 when it is not one.
double realNumber(const QString& text) {
    bool ok = false;
    // "36,6" becomes "36.6" and reads as 36.6; "abc" fails to parse and gives 0.
    const double n = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? n : 0;
}

} // namespace HIS_LOCAL
} // namespace

LabelWithTxtInput::LabelWithTxtInput(Options options, FormScope* form, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), report_(new DelayTimer(this)) {
    setObjectName(QStringLiteral("labelWithTxtInput"));
    // An own controller is a child of this widget; a caller's keeps its owner, and the QPointer
    // turns null if it goes first.
    controller_ = options_.controller ? options_.controller : new TextController(options_.value.value_or(QString()), this);
    report_->setSingleShot(true);
    report_->setInterval(kReportDelay);
    connect(report_, &DelayTimer::timeout, this, &LabelWithTxtInput::tell);

    QBoxLayout* layout = options_.inlineLabel ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                              : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.xs);
    if (!options_.hideLabel && !options_.label.isEmpty()) {
        label_ = new FieldLabel(options_.label, options_.required, options_.labelTextStyle, options_.labelHint, this);
        label_->setObjectName(QStringLiteral("labelWithTxtInputLabel"));
        layout->addWidget(label_, 0, options_.inlineLabel ? Qt::AlignTop : Qt::AlignLeft);
    }
    AppFormField::Options field;
    field.hintText = options_.hintText;
    field.controller = controller_;
    field.enabled = options_.enabled;
    field.suffix = options_.suffix;
    field.maxLines = options_.maxLines;
    field.validators = {[this](const std::optional<QString>& text) { return check(text.value_or(QString())); }};
    field_ = new AppFormField(std::move(field), nullptr, this);
    field_->setMinimumHeight(32);
    layout->addWidget(field_, 1);
    connect(controller_, &TextController::changed, this, &LabelWithTxtInput::textChanged);
    // Leaving the field tells a change still waiting.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus moving between this widget's own children does not count as leaving.
        if (old && isAncestorOf(old) && !(now && isAncestorOf(now))) save();
    });
    if (form) form->add(this);
}

QString LabelWithTxtInput::text() const { return controller_ ? controller_->text() : QString(); }

void LabelWithTxtInput::setValue(std::optional<QString> value) {
    // tell() has already stored the told text, so an owner passing it straight back ends here and
    // the cursor stays put.
    if (value == options_.value) return;
    options_.value = std::move(value);
    // After the owner's rebuild.
    QMetaObject::invokeMethod(this, [this] {
        // The value is read when the queued call runs, so after two quick setValue() calls both
        // write the latest one. textChanged() then finds the text equal to the owner's value and
        // reports nothing.
        if (controller_) controller_->setText(options_.value.value_or(QString()));
    }, Qt::QueuedConnection);
}

void LabelWithTxtInput::textChanged(const QString& text) {
    if (!options_.onChanged) return;
    // Back to the owner's value: nothing to tell.
    if (text == options_.value.value_or(QString())) {
        // Typing "a" and deleting it within the delay therefore tells the owner nothing.
        report_->stop();
        return;
    }
    report_->start();
}

std::optional<QString> LabelWithTxtInput::check(const QString& text) const {
    if (options_.required && text.isEmpty()) return AppFormField::requiredMessage(options_.label);
    // Blank text skips the range; text that is no number is judged as 0.
    if (options_.range && !text.trimmed().isEmpty() && !options_.range->isInRange(HIS_LOCAL::realNumber(text)))
        return QString::fromStdString(options_.range->toString());
    return std::nullopt;
}

LabelWithTxtInput::~LabelWithTxtInput() {
    // Disconnected first, since destroying the child field can move the focus and would call the
    // handler on a half-destroyed object. save() then runs while the options and their callback
    // still exist.
    disconnect(focusWatch_);
    save();
}

std::optional<QString> LabelWithTxtInput::validate() {
    // The owner gets the text before the check, so it holds the value being judged.
    save();
    return field_->validate();
}

void LabelWithTxtInput::save() {
    // Without a waiting change nothing is told, so repeated saves do not report the same text
    // twice.
    if (!report_->isActive()) return;
    report_->stop();
    tell();
}

void LabelWithTxtInput::tell() {
    if (!options_.onChanged || !controller_) return;
    // The owner holds the told text now: going back to the text it held before is a change too.
    options_.value = controller_->text();
    options_.onChanged(*options_.value);
}

void LabelWithTxtInput::focusInput() { field_->focusInput(); }

} // namespace his

#include "moc_label_with_txt_input.cpp"
