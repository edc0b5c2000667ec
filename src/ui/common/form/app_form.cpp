/*
 * Turns a form model into rows of input cells and keeps them in step with the form state. Each
 * cell has a box and a push function that writes the stored value into its input. An edit goes
 * from the input's callback into the state, whose changed signal runs render(); that pushes the
 * stored values back and shows or hides the conditional cells. While pushing_ is set, the
 * callbacks that report edits and choices store nothing, so a push is not taken for an edit by the
 * user.
 */
#include "ui/common/form/app_form.h"

#include <memory>

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/base/json_text.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/field_label.h"
#include "ui/common/form_scope.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/key_flow.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A value as a cell shows it in text: "" for none and null, a text as itself, anything else in
// its text form.
QString textOf(const std::optional<FormValue>& value) {
    if (!value || value->isNull()) return {};
    if (value->isDateTime()) return QString::fromStdString(value->dateTime().toIsoString());
    const Json& j = value->json();
    return QString::fromStdString(j.is_string() ? j.get<std::string>() : textForm(j));
}

// A choice's code: none for none and null.
std::optional<QString> choiceOf(const std::optional<FormValue>& value) {
    if (!value || value->isNull()) return std::nullopt;
    return textOf(value);
}

// A date-time value, or ISO-8601 text read as one; none for anything else.
std::optional<DateTime> dateOf(const std::optional<FormValue>& value) {
    if (!value) return std::nullopt;
    if (value->isDateTime()) return value->dateTime();
    const Json& j = value->json();
    if (!j.is_string()) return std::nullopt;
    return readFieldDateTime(j.get_ref<const std::string&>());
}

// Only a stored JSON true counts as on; the text "true", the number 1, null and a missing value
// all read as off.
bool flagOf(const std::optional<FormValue>& value) {
    return value && !value->isDateTime() && value->json().is_boolean() && value->json().get<bool>();
}

FormValue dateValue(const std::optional<DateTime>& value) { return value ? FormValue(*value) : FormValue(); }

// Gives the autocomplete a search to call when its column brings none.
QCoro::Task<std::vector<AutocompleteItem>> noSuggestions(QString) { co_return std::vector<AutocompleteItem>(); }

AppFormSetup setupOf(const AppFormModel& model, const AppForm::Options& options) {
    AppFormSetup setup;
    setup.url = model.url;
    setup.isDialog = model.isDialog;
    setup.isUpdate = options.isUpdate;
    setup.initialValues = options.initialValues;
    setup.onChanged = options.onChanged;
    setup.onSuccess = options.onSuccess;
    setup.prepareBody = options.prepareBody;
    return setup;
}

std::vector<FormCellCondition> conditionsOf(const AppFormModel& model) {
    std::vector<FormCellCondition> out;
    for (const auto& row : model.rows)
        for (const auto& column : row.columns)
            if (column.condition) out.emplace_back(column.key, *column.condition);
    return out;
}

// A text input's push: rewrites the controller when the stored text changed since it was last
// shown (a text longer than the cell accepts stays on screen meanwhile).
std::function<void(bool)> pushText(TextController* controller, std::shared_ptr<QString> shown,
                                   std::function<QString()> wanted) {
    // The shown text may be shared with the input's own callback, which records accepted typing
    // there, so the push that follows an edit finds no difference. With a limit of 5, typing
    // "abcdef" after "abcde" stores nothing: stored and shown text are both still "abcde", and the
    // sixth letter stays on screen. A forced push skips that test and writes the stored text back.
    return [controller, shown = std::move(shown), wanted = std::move(wanted)](bool force) {
        const QString want = wanted();
        if (!force && want == *shown) return;
        *shown = want;
        if (controller->text() != want) controller->setText(want);
    };
}

} // namespace HIS_LOCAL
} // namespace

// The scope is the caller's when one is given, otherwise one created here as a child of the form.
// The initialisers of scope_ and state_ read the members model_ and options_, because the
// parameters have been moved from by then; the class must therefore declare those two members
// first.
AppForm::AppForm(AppFormModel model, Options options, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      options_(std::move(options)),
      scope_(options_.form ? options_.form : new FormScope(this)),
      state_(*this, HIS_LOCAL::setupOf(model_, options_), HIS_LOCAL::conditionsOf(model_)) {
    setObjectName(QStringLiteral("appForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("appFormRows"));
    column->addWidget(rows);
    buildRows(rows);
    column->addSpacing(theme::current().space.lg);
    if (model_.url) buildButtons();
    // Row by row, left to right, then the buttons.
    std::vector<QWidget*> order;
    for (const Cell& cell : cells_) order.push_back(cell.box);
    order.push_back(clear_);
    order.push_back(save_);
    chainTabOrder(order);
    // Connected once the cells exist, since render() walks them and calls each push.
    connect(&state_, &AppFormState::changed, this, &AppForm::render);
    // Text controllers start out empty, so this first pass is what puts the initial texts on
    // screen.
    render();
}

AppForm::~AppForm() = default;

void AppForm::buildRows(QWidget* parent) {
    const auto& space = theme::current().space;
    auto* rows = new QVBoxLayout(parent);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(options_.rowSpacing.value_or(space.sm));
    for (const auto& row : model_.rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(options_.columnSpacing.value_or(space.sm));
        for (const auto& column : row.columns) {
            Cell cell = buildCell(column, parent);
            // Bottom alignment keeps the inputs of a row level when their cells differ in height,
            // for instance by a label that one of them lacks.
            line->addWidget(cell.box, column.flex, Qt::AlignBottom);
            // The cell is a local that is moved here, so the push functions capture widgets, keys
            // and this, and must not keep a reference to the cell itself.
            cells_.push_back(std::move(cell));
        }
        rows->addLayout(line);
    }
}

void AppForm::buildButtons() {
    const auto& space = theme::current().space;
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addStretch(1);
    if (options_.leading) buttons->addWidget(options_.leading);
    buttons->addSpacing(space.sm);
    // One button serves both uses: in a dialog it is labelled as cancel, elsewhere as clear, and
    // either way it calls clear().
    clear_ = new AppOutlinedButton(translate(model_.isDialog ? "Form_cancel" : "Clear"), [this] { clear(); }, this);
    clear_->setObjectName(QStringLiteral("appFormClear"));
    buttons->addWidget(clear_);
    buttons->addSpacing(space.sm);
    save_ = new AppSolidButton(translate("Save"), [this] { return save(); }, this);
    save_->setObjectName(QStringLiteral("appFormSave"));
    buttons->addWidget(save_);
    // The cast relies on the constructor having installed a QVBoxLayout on the form.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
}

AppForm::Cell AppForm::buildCell(const AppFormColumn& column, QWidget* parent) {
    // The push starts as a function that does nothing, because render() calls it for each cell
    // without a test, spacers and custom widgets included.
    Cell cell{column.key, new QWidget(parent), false, [](bool) {}};
    cell.box->setObjectName(QStringLiteral("appFormCell:") + QString::fromStdString(column.key));
    auto* content = new QVBoxLayout(cell.box);
    content->setContentsMargins(0, 0, 0, 0);
    QWidget* input = nullptr;
    switch (column.type) {
    case AppFormColumnType::spacer: break;
    case AppFormColumnType::widget:
        // The builder runs once, with the values held at that moment. Its cell keeps the empty
        // push, so later renders do not update the widget.
        if (column.builder) input = column.builder(state_.values());
        break;
    case AppFormColumnType::text: input = buildText(column, cell, cell.box); break;
    case AppFormColumnType::dropdown: input = buildDropdown(column, cell, cell.box); break;
    case AppFormColumnType::date:
    case AppFormColumnType::time:
    case AppFormColumnType::dateTime: input = buildDateCell(column, cell, cell.box); break;
    case AppFormColumnType::appSwitch:
    case AppFormColumnType::checkbox: input = buildFlag(column, cell, cell.box); break;
    case AppFormColumnType::autoComplete: input = buildAutoComplete(column, cell, cell.box); break;
    case AppFormColumnType::radio: input = buildRadio(column, cell, cell.box); break;
    }
    if (input) content->addWidget(input);
    // Spacers and custom widgets are left out of the show and hide step in render().
    cell.conditional = column.type != AppFormColumnType::spacer && column.type != AppFormColumnType::widget;
    // Cells share the row by flex alone; a hidden cell keeps its share, empty.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Neighbours do not shift when a condition changes: with two cells of flex 1, hiding the
    // second leaves the first at half the row.
    policy.setRetainSizeWhenHidden(true);
    cell.box->setSizePolicy(policy);
    return cell;
}

QWidget* AppForm::buildText(const AppFormColumn& column, Cell& cell, QWidget* parent) {
    auto* controller = new TextController(QString(), parent);
    auto shown = std::make_shared<QString>();
    const std::optional<int> maxLength = column.maxLength;
    AppFormField::Options o;
    o.label = column.label;
    o.hintText = column.hintText;
    o.controller = controller;
    o.required = column.required;
    o.enabled = column.enabled.value_or(true);
    o.inputFormatters = column.inputFormatters;
    o.maxLines = column.maxLines;
    o.labelGap = theme::current().space.sm;
    if (maxLength) {
        // Length is counted in QString units: with a limit of 10, a text of 10 passes and one of
        // 11 gives the message.
        o.validators.push_back([max = *maxLength](const std::optional<QString>& text) -> std::optional<QString> {
            if (text && text->size() > max) return translate("Max_length_is") + QStringLiteral(": ") + QString::number(max);
            return std::nullopt;
        });
    }
    o.onChanged = [this, key = column.key, maxLength, shown](const QString& text) {
        // A text over the limit is not stored, so the state keeps the last accepted text while the
        // validator reports the longer one.
        if (pushing_ || (maxLength && text.size() > *maxLength)) return;
        *shown = text;
        // The shown text is updated before this call, because storing may run render() at once and
        // the push would then see a difference.
        changed(key, text.toStdString());
    };
    auto* field = new AppFormField(std::move(o), scope_, parent);
    cell.push = HIS_LOCAL::pushText(controller, shown, [this, key = column.key] { return HIS_LOCAL::textOf(read(key)); });
    return field;
}

QWidget* AppForm::buildDropdown(const AppFormColumn& column, Cell& cell, QWidget* parent) {
    AppDropdown::Options o;
    o.selectedValue = HIS_LOCAL::choiceOf(read(column.key));
    o.label = column.label;
    o.required = column.required;
    o.enabled = column.enabled.value_or(true);
    auto onChanged = [this, key = column.key, objectKey = column.objectKey](const std::optional<QString>& code) {
        // The guard stands here because a choice goes to chooseOption() with both keys and does
        // not pass through changed().
        if (!pushing_) state_.chooseOption(key, objectKey, code);
    };
    auto* dropdown = new AppDropdown(column.options, std::move(onChanged), std::move(o), scope_, parent);
    cell.push = [this, dropdown, key = column.key](bool) { dropdown->setSelectedValue(HIS_LOCAL::choiceOf(read(key))); };
    dropdowns_.emplace_back(parent, dropdown);
    // The dropdown's width follows its cell box: eventFilter() sees the box resize and looks up
    // the dropdown in the pair stored above.
    parent->installEventFilter(this);
    return dropdown;
}

// Builds one of three pickers that differ in type but share the same two closures: onChange stores
// a picked or cleared value through changed(), and current reads the state afresh, both for the
// initial value and for each later push.
QWidget* AppForm::buildDateCell(const AppFormColumn& column, Cell& cell, QWidget* parent) {
    // A reference into the column, but the closures capture it by value and so hold their own copy
    // of the key.
    const auto& key = column.key;
    const bool enabled = column.enabled.value_or(true);
    auto onChange = [this, key](std::optional<DateTime> value) { changed(key, HIS_LOCAL::dateValue(value)); };
    const auto current = [this, key] { return HIS_LOCAL::dateOf(read(key)); };
    if (column.type == AppFormColumnType::date) {
        AppDatePicker::Options o;
        o.label = column.label;
        o.selectedDate = current();
        o.required = column.required;
        o.labelGap = theme::current().space.sm;
        o.enabled = enabled;
        o.onChange = std::move(onChange);
        auto* field = new AppDatePicker(std::move(o), scope_, parent);
        cell.push = [field, current](bool) { field->setSelectedDate(current()); };
        return field;
    }
    if (column.type == AppFormColumnType::time) {
        AppTimePicker::Options o;
        o.label = column.label;
        o.selectedTime = current();
        o.required = column.required;
        o.labelGap = theme::current().space.sm;
        o.enabled = enabled;
        o.onChange = std::move(onChange);
        auto* field = new AppTimePicker(std::move(o), scope_, parent);
        cell.push = [field, current](bool) { field->setSelectedTime(current()); };
        return field;
    }
    AppFullDatePicker::Options o;
    o.label = column.label;
    o.selectedDate = current();
    o.required = column.required;
    o.enabled = enabled;
    o.labelGap = theme::current().space.xs + theme::current().space.hairline;
    o.onChange = std::move(onChange);
    auto* field = new AppFullDatePicker(std::move(o), scope_, parent);
    cell.push = [field, current](bool) { field->setSelectedDate(current()); };
    return field;
}

QWidget* AppForm::buildFlag(const AppFormColumn& column, Cell& cell, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label is a separate widget here, whereas the other inputs get theirs through their
    // options.
    layout->addWidget(new FieldLabel(column.label, column.required, std::nullopt, QString(), box));
    const auto& key = column.key;
    if (column.type == AppFormColumnType::appSwitch) {
        auto* toggle = new AppSwitch(box);
        toggle->setChecked(HIS_LOCAL::flagOf(read(key)));
        connect(toggle, &AppSwitch::clicked, this, [this, key](bool on) { changed(key, Json(on)); });
        layout->addWidget(toggle);
        cell.push = [this, toggle, key](bool) { toggle->setChecked(HIS_LOCAL::flagOf(read(key))); };
        return box;
    }
    auto* check = new AppCheckbox(HIS_LOCAL::flagOf(read(key)), [this, key](bool on) { changed(key, Json(on)); },
                                  AppCheckbox::Options{}, box);
    layout->addWidget(check);
    cell.push = [this, check, key](bool) { check->setValue(HIS_LOCAL::flagOf(read(key))); };
    return box;
}

QWidget* AppForm::buildAutoComplete(const AppFormColumn& column, Cell& cell, QWidget* parent) {
    const std::string key = column.key;
    // The stored value and the text to show live under two keys. For the key "ward" holding "17",
    // a "ward|LABEL" of "North" shows "North"; when the label is missing or null, "17" itself is
    // shown.
    const std::string labelKey = key + "|LABEL";
    const auto wanted = [this, key, labelKey] {
        const auto label = read(labelKey);
        return HIS_LOCAL::textOf(label && !label->isNull() ? label : read(key));
    };
    auto* controller = new TextController(QString(), parent);
    AppAutoCompleteAsync::Options o;
    o.label = column.label;
    o.controller = controller;
    o.required = column.required;
    o.enabled = column.enabled.value_or(true);
    o.maxHeight = 150;
    o.debounce = AppFormState::kVisibilityDelay;
    o.labelGap = theme::current().space.xs + theme::current().space.hairline;
    o.itemBuilder = column.itemBuilder;
    if (column.search)
        o.search = [this, search = column.search](QString text) { return search(std::move(text), state_.values()); };
    else
        o.search = HIS_LOCAL::noSuggestions;
    // Search text goes under a third key, such as "ward|CONTROLLER", so typing does not overwrite
    // the chosen value; that is left to onSelected.
    o.onSearched = [this, key](const QString& text) { state_.store(key + "|CONTROLLER", text.toStdString()); };
    o.onSelected = [this, key, objectKey = column.objectKey](const AutocompleteItem& item) {
        if (!pushing_) state_.chooseSuggestion(key, objectKey, item);
    };
    auto* field = new AppAutoCompleteAsync(std::move(o), scope_, parent);
    // Unlike in buildText(), the shown text is not shared with the field and holds what was last
    // pushed. A half-typed search therefore survives a render until the stored label or value
    // changes or the push is forced.
    cell.push = HIS_LOCAL::pushText(controller, std::make_shared<QString>(), wanted);
    return field;
}

QWidget* AppForm::buildRadio(const AppFormColumn& column, Cell& cell, QWidget* parent) {
    AppRadioGroup::Options o;
    o.label = column.label;
    o.required = column.required;
    auto onChanged = [this, key = column.key](const std::optional<QString>& value) {
        // A cleared choice is stored as an empty value, not as empty text.
        changed(key, value ? FormValue(value->toStdString()) : FormValue());
    };
    auto* group = new AppRadioGroup(true, {}, std::move(onChanged), HIS_LOCAL::choiceOf(read(column.key)),
                                    std::move(o), scope_, parent);
    cell.push = [this, group, key = column.key](bool) { group->setValue(HIS_LOCAL::choiceOf(read(key))); };
    return group;
}

// The common way into the state for text, date, flag and radio inputs. Without the guard, an input
// that reports being set by a push would write back to the state in the middle of render().
void AppForm::changed(const std::string& key, FormValue value) {
    if (!pushing_) state_.change(key, std::move(value));
}

void AppForm::render() {
    // Reads and clears the flag in one step, so a reset forces exactly one render.
    const bool force = std::exchange(forceNext_, false);
    pushing_ = true;
    for (const Cell& cell : cells_) {
        // Hidden cells are pushed too, so they already hold the current value when their condition
        // brings them back.
        cell.push(force);
        if (!cell.conditional) continue;
        // A box that is not hidden shows with the form; showing it again would style it early.
        if (!state_.isShown(cell.key)) cell.box->hide();
        else if (cell.box->isHidden()) cell.box->show();
    }
    pushing_ = false;
}

// Gives the cell's box, not the input inside it; the first one when a key occurs twice, null for
// an unknown key.
QWidget* AppForm::cell(const std::string& key) const {
    for (const Cell& c : cells_)
        if (c.key == key) return c.box;
    return nullptr;
}

bool AppForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        for (const auto& [box, dropdown] : dropdowns_)
            if (box == watched) dropdown->setBoxWidth(box->width());
    return QWidget::eventFilter(watched, event);
}

// The inputs were handed this scope when they were built. If the caller supplied it, other inputs
// using the same scope are covered as well.
QStringList AppForm::validateInputs() { return scope_->validate(); }

// Resets the inputs without touching the stored values: pushing_ holds back their change callbacks
// meanwhile. The reset may alter texts on screen without updating the shown text kept for each
// push, so the next render is forced to rewrite them. This method does not render by itself.
void AppForm::resetInputs() {
    forceNext_ = true;
    pushing_ = true;
    scope_->reset();
    pushing_ = false;
}

void AppForm::showError(const QString& message) { PopupFactory::showError(this, message); }

// Climbs from the parent to the nearest modal surface and leaves only that one, so an outer dialog
// stays open; outside a dialog nothing happens. No result leaves without a value, which differs
// from leaving with false.
void AppForm::closeDialog(std::optional<bool> result) {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* surface = qobject_cast<ModalSurface*>(w)) {
            surface->leave(result ? std::optional<QVariant>(*result) : std::nullopt);
            return;
        }
    }
}

} // namespace his

#include "moc_app_form.cpp"
