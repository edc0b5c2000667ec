/*
 * Builds the rows in which the reference ranges of one analysis are edited. buildRow turns a row
 * of the editor state into a numbered line around one LabAnalyzeInputReference, whose fields start
 * from the row's Json values. An edit travels the other way: a field or dropdown calls onChange_
 * with its key and new text, and the dialog passes both on to state_.change together with the
 * row's key. Enter or a choice walks the focus along the row, which is why the constructor creates
 * the fields in reverse.
 */
#include "ui/lab/settings/lab_analyze_reference_edit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/key_flow.h"
#include "ui/common/text_controller.h"

namespace his {
namespace {
namespace HIS_LOCAL {

std::vector<DropdownItem> genderItems() {
    return {{translate("Male"), QStringLiteral("MALE")},
            {translate("Female"), QStringLiteral("FEMALE")},
            {translate("All"), QStringLiteral("ALL")}};
}

std::vector<DropdownItem> ageTypeItems() {
    return {{translate("Hour"), QStringLiteral("H")},
            {translate("Day"), QStringLiteral("D")},
            {translate("Month"), QStringLiteral("M")},
            {translate("Year"), QStringLiteral("Y")}};
}

// An empty text becomes nullopt, so the dropdown starts with no selection instead of looking for
// an item whose value is empty.
std::optional<QString> chosenValue(const Json& values, const std::string& key) {
    const QString text = LabRowEditorState::textOf(values, key);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

} // namespace HIS_LOCAL
} // namespace

// Creates one text field, wires it to onChange_ under its key and records it in texts_ for
// textField(). An empty next marks the end of the Enter chain.
AppFormField* LabAnalyzeInputReference::addText(const std::string& key, const QString& label, const Json& values,
                                               bool enabled, std::function<void()> next) {
    AppFormField::Options options;
    options.label = label;
    options.enabled = enabled;
    options.controller = new TextController(LabRowEditorState::textOf(values, key), this);
    // The callbacks hold a guarded pointer, since they are stored in the field's options and must
    // do nothing once this row is gone.
    QPointer<LabAnalyzeInputReference> self(this);
    options.onChanged = [self, key](const QString& text) {
        if (self && self->onChange_) self->onChange_(key, text);
    };
    options.onFieldSubmitted = [self, next](const QString&) {
        if (!self) return;
        // With a follower, Enter moves on to it. Without one, as for "high", the focused child
        // gives up the focus, so the row is left without a jump elsewhere.
        if (next) {
            next();
        } else if (QWidget* focused = self->focusWidget()) {
            focused->clearFocus();
        }
    };
    auto* field = new AppFormField(std::move(options), nullptr, this);
    field->setObjectName(QStringLiteral("rangeField:") + QString::fromStdString(key));
    texts_[key] = field;
    return field;
}

LabAnalyzeInputReference::LabAnalyzeInputReference(const Json& values, bool showLabels, bool enabled, OnChange onChange,
                                                   QWidget* parent)
    : QWidget(parent), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("labAnalyzeInputReference"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Hidden labels are passed as empty strings, so one code path serves the labelled first row
    // and the plain rows below it.
    const auto label = [showLabels](const QString& text) { return showLabels ? text : QString(); };
    QPointer<LabAnalyzeInputReference> self(this);

    // Built from the last to the first, so each knows where Enter goes.
    AppFormField* high = addText("high", label(translate("Reference_high")), values, enabled, {});
    QPointer<QWidget> highInput(high->editor()->input());
    AppFormField* low = addText("low", label(translate("Reference_low")), values, enabled, [highInput] {
        if (highInput) highInput->setFocus();
    });

    // Dropdown counterpart of addText. A cleared choice is reported as an empty text and keeps the
    // focus where it is; only a real value runs then and moves on. The change is reported before
    // the focus moves.
    const auto makeDropdown = [&](const std::string& key, std::vector<DropdownItem> items, const QString& text,
                                  std::function<void()> then) {
        AppDropdown::Options options;
        options.selectedValue = HIS_LOCAL::chosenValue(values, key);
        options.label = label(text);
        options.enabled = enabled;
        options.width = 130;
        auto* dropdown = new AppDropdown(std::move(items), [self, key, then](const std::optional<QString>& value) {
            if (!self) return;
            if (self->onChange_) self->onChange_(key, value.value_or(QString()));
            if (value && then) then();
        }, options, nullptr, this);
        dropdown->setObjectName(QStringLiteral("rangeField:") + QString::fromStdString(key));
        dropdowns_[key] = dropdown;
        return dropdown;
    };
    // Each follower is held through a QPointer, because the lambda that focuses it belongs to
    // another widget and may run after the follower is destroyed.
    QPointer<QWidget> lowInput(low->editor()->input());
    AppDropdown* ageType = makeDropdown("ageType", HIS_LOCAL::ageTypeItems(), translate("Age type"), [lowInput] {
        if (lowInput) lowInput->setFocus();
    });
    QPointer<AppDropdown> ageTypeBox(ageType);
    AppDropdown* gender = makeDropdown("gender", HIS_LOCAL::genderItems(), translate("Gender"), [ageTypeBox] {
        if (ageTypeBox) ageTypeBox->focusInput();
    });
    QPointer<AppDropdown> genderBox(gender);
    AppFormField* ageHigh = addText("ageHigh", label(translate("Age") + QStringLiteral(" - 2")), values, enabled, [genderBox] {
        if (genderBox) genderBox->focusInput();
    });
    QPointer<QWidget> ageHighInput(ageHigh->editor()->input());
    AppFormField* ageLow = addText("ageLow", label(translate("Age") + QStringLiteral(" - 1")), values, enabled, [ageHighInput] {
        if (ageHighInput) ageHighInput->setFocus();
    });

    // The layout restores the reading order: age from, age to, gender, age type, low, high. The
    // boxes keep their fixed width and sit at the bottom, level with the inputs when labels stand
    // above; the text fields share the remaining width equally.
    row->addWidget(ageLow, 1);
    row->addWidget(ageHigh, 1);
    row->addWidget(gender, 0, Qt::AlignBottom);
    row->addWidget(ageType, 0, Qt::AlignBottom);
    row->addWidget(low, 1);
    row->addWidget(high, 1);
    // Qt's default tab order follows creation, which ran from high to ageLow. Without this call
    // Tab would walk the row backward. Keep the list in step with the layout and the Enter chain.
    chainTabOrder({ageLow, ageHigh, gender, ageType, low, high});
}

AppFormField* LabAnalyzeInputReference::textField(const std::string& key) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : it->second;
}

AppDropdown* LabAnalyzeInputReference::dropdown(const std::string& key) const {
    const auto it = dropdowns_.find(key);
    return it == dropdowns_.end() ? nullptr : it->second;
}

// Looks among the text fields first and then the dropdowns, so "low" gives the inner input and
// "gender" the dropdown's box. An unknown key gives null.
QWidget* LabAnalyzeInputReference::focusTarget(const std::string& key) const {
    if (AppFormField* field = textField(key)) return field->editor()->input();
    if (AppDropdown* box = dropdown(key)) return box->box();
    return nullptr;
}

LabAnalyzeReferenceEditDialog::LabAnalyzeReferenceEditDialog(std::string analyzeId,
                                                             std::vector<LabAnalyzeReference> references,
                                                             LabRowEditorState::OnSaved onSaved, QWidget* parent)
    : LabRowEditorView(LabRowEditorState::Kind::ranges, std::move(analyzeId), "labAnalyzeReferenceEditDialog", parent) {
    // Both calls stand in this constructor's body, not in the base's, because only from here on do
    // virtual calls reach the buildRow below.
    state_.setOnSaved(std::move(onSaved));
    state_.open(std::move(references));
}

LabAnalyzeInputReference* LabAnalyzeReferenceEditDialog::input(int position) const {
    // The negative test comes first: cast to std::size_t, -1 would turn into a huge number. A
    // position equal to the row count is refused too.
    if (position < 0 || std::size_t(position) >= rowWidgets().size()) return nullptr;
    return rowWidgets()[std::size_t(position)]->findChild<LabAnalyzeInputReference*>();
}

QWidget* LabAnalyzeReferenceEditDialog::buildRow(const LabEditorRow& row, int position, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("rangeRow"));
    box->setProperty("rowKey", QString::fromStdString(row.key));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* number = new QLabel(QString::number(position + 1) + QLatin1Char('.'), box);
    number->setObjectName(QStringLiteral("rangeNumber"));
    number->setFixedWidth(30);
    // The first row carries labels above its fields, so its number is aligned to the bottom to
    // stand beside the inputs; later rows have no labels and are centred. Position 0 shows "1.".
    line->addWidget(number, 0, position == 0 ? Qt::AlignBottom : Qt::AlignVCenter);
    QPointer<LabAnalyzeReferenceEditDialog> self(this);
    const std::string key = row.key;
    auto* input = new LabAnalyzeInputReference(row.values, position == 0, state_.isEditing(),
                                               [self, key](const std::string& field, const QString& text) {
                                                   if (self) self->state_.change(key, field, text);
                                               },
                                               box);
    line->addWidget(input, 1);
    // Outside editing the row has no remove button and its fields are created disabled. Both
    // depend on isEditing() at build time, so a change of mode needs the rows built again.
    if (state_.isEditing()) {
        auto* remove = new AppIconButton(Glyph::bin, [self, key] {
            if (self) self->state_.removeRow(key);
        }, box);
        remove->setObjectName(QStringLiteral("rangeRemove"));
        line->addWidget(remove, 0, position == 0 ? Qt::AlignBottom : Qt::AlignVCenter);
    }
    return box;
}

} // namespace his

#include "moc_lab_analyze_reference_edit_dialog.cpp"
