/*
 * Wraps shared form fields into small margin-free widgets for templates that lay themselves out.
 * Each constructor turns its options into those of the wrapped field, passes the form on to it and
 * places it as the only content. Edits leave through the caller's callback; the coded choice first
 * turns the picked code into path-keyed entries, with codes and terminology read from the
 * surrounding template maps at construction.
 */
#include "ui/templates/oe_small_inputs.h"

#include <algorithm>

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "core/emr/record_contexts.h"
#include "core/templates/template_records.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/context_scope.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QVBoxLayout* tight(QWidget* host) {
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// The first input description of the abbreviation in the template maps around `from`.
const Json* firstInputOf(const QWidget* from, const std::string& abbreviation) {
    // The lookup goes from the abbreviation to its "inputs" array and takes the first element; a
    // missing or wrongly typed step gives null. The result points into the context's own map, so
    // it should be used at once and not stored.
    const TemplateMapsContext* maps = from ? findContext<TemplateMapsContext>(from) : nullptr;
    if (!maps || !maps->inputs || !maps->inputs->is_object()) return nullptr;
    const auto described = maps->inputs->find(abbreviation);
    if (described == maps->inputs->end() || !described->is_object()) return nullptr;
    const auto inputs = described->find("inputs");
    if (inputs == described->end() || !inputs->is_array() || inputs->empty() || !inputs->front().is_object()) return nullptr;
    return &inputs->front();
}

} // namespace HIS_LOCAL
} // namespace

OeInputWithUnit::OeInputWithUnit(Options options, FormScope* form, QWidget* parent)
    : QWidget(parent), initialText_(options.initialText) {
    setObjectName(QStringLiteral("oeInputWithUnit"));
    AppFormField::Options field;
    field.label = options.label;
    field.suffixText = options.unit;
    // A form reset goes back to the first text.
    field.initialValue = options.initialText;
    // Moved out last among the options; the members read above would still be intact, but
    // onChanged is empty afterwards.
    field.onChanged = std::move(options.onChanged);
    field_ = new AppFormField(std::move(field), form, this);
    // The unit's label is found by its object name; if the field has none, the styling is simply
    // skipped.
    if (auto* unit = field_->findChild<QLabel*>(QStringLiteral("fieldSuffixText"))) {
        theme::TextStyle style = theme::current().bodySmall;
        style.size = kUnitSize;
        unit->setFont(theme::fontFor(theme::current(), style));
        unit->setProperty("role", QStringLiteral("unitText"));
        // Qt does not reapply style sheet rules when a dynamic property changes, so the label is
        // unpolished and polished again for rules on "role" to take effect.
        unit->style()->unpolish(unit);
        unit->style()->polish(unit);
    }
    HIS_LOCAL::tight(this)->addWidget(field_);
}

QString OeInputWithUnit::text() const { return field_->text(); }

void OeInputWithUnit::setInitialText(std::optional<QString> text) {
    // Compared with the text given last, not with what the field shows. Given "5" and typed on to
    // "52", another "5" leaves "52" alone, while a "7" replaces it. None empties the field if a
    // text was given before.
    if (text == initialText_) return;
    initialText_ = std::move(text);
    field_->editor()->setText(initialText_.value_or(QString()));
}

OeCodedText::OeCodedText(Options options, FormScope* form, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("oeCodedText"));
    // The lookup starts at the parent and happens once, so later changes to the maps do not reach
    // the choices.
    if (const Json* input = HIS_LOCAL::firstInputOf(parent, options_.abbreviation)) {
        try {
            // Codes without a value are left out, as there would be nothing to store for them; a
            // missing label or description becomes an empty text.
            for (const TemplateElementInputCode& code : TemplateElementInput::fromJson(*input).codes)
                if (code.value)
                    choices_.emplace_back(QString::fromStdString(code.getLabel().value_or("")),
                                          QString::fromStdString(*code.value),
                                          QString::fromStdString(code.getDescription().value_or("")));
        } catch (const std::exception&) {
            // One unreadable code discards the whole list, so a partial choice is not offered as
            // if it were complete. The terminology below is still read.
            choices_.clear();
        }
        const auto terminology = input->find("terminology");
        if (terminology != input->end() && terminology->is_string() && !terminology->get<std::string>().empty())
            terminology_ = terminology->get<std::string>();
    }
    AppDropdown::Options o;
    o.label = options_.label;
    dropdown_ = new AppDropdown(choices_, [this](const std::optional<QString>& code) { choose(code); }, o, form, this);
    HIS_LOCAL::tight(this)->addWidget(dropdown_);
}

void OeCodedText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dropdown_->setBoxWidth(width());
}

void OeCodedText::choose(const std::optional<QString>& code) {
    if (!options_.onChanged) return;
    // None matches no item, so clearing and an unknown code both end in the callback getting none.
    // If two items share a code, the first one's label is used.
    const auto chosen = std::find_if(choices_.begin(), choices_.end(), [&](const DropdownItem& i) { return code && i.value == code; });
    if (chosen == choices_.end()) {
        options_.onChanged(std::nullopt);
        return;
    }
    // For the path "a/b" and an item "Mild" with code "c1", the entries are "a/b|value": "Mild",
    // "a/b|terminology": "local" and "a/b|code": "c1", when the input names no terminology.
    Json entries = Json::object();
    entries[options_.path + "|value"] = chosen->label.toStdString();
    entries[options_.path + "|terminology"] = terminology_;
    entries[options_.path + "|code"] = code->toStdString();
    options_.onChanged(entries);
}

OeDateTime::OeDateTime(Options options, FormScope* form, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("oeDateTime"));
    AppFullDatePicker::Options o;
    o.label = options.label;
    // The callback goes straight to the picker; the chosen time is not kept here.
    o.onChange = std::move(options.onChanged);
    picker_ = new AppFullDatePicker(std::move(o), form, this);
    HIS_LOCAL::tight(this)->addWidget(picker_);
}

} // namespace his

#include "moc_oe_small_inputs.cpp"
