/*
 * Lets the user pair roles with practitioners, one form line per row of the provider. The provider
 * holds the rows and the widgets follow: the add, remove and edit callbacks change the provider,
 * and its changed signal leads to render(), which matches the lines to the rows by key. A line's
 * practitioner field starts disabled and is switched to a search once the provider enables it.
 * Saving flushes the forms, validates the rows, awaits the caller's onSave and closes the dialog
 * only if that reports success.
 */
#include "ui/emergency/assign_practitioner_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/base/log.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/keyed_lines.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QCoro::Task<std::vector<AutocompleteItem>> noSuggestions() { co_return {}; }

FormDescriptionPtr roleDescription(const QString& value) {
    return FormDescription::make({{"type", QStringLiteral("autoCompleteSync")},
                                  {"label", translate("Role")},
                                  {"fetchSuggestions", AutocompleteSearch(&AssignPractitionerProvider::searchPractitionerRole)},
                                  {"id", AssignPractitionerProvider::roleField},
                                  {"value", value}});
}

// Starts as a disabled plain text field. The search is already stored in the description, so
// render() has to change only "isEnabled" and "type" to turn it into an autocomplete.
FormDescriptionPtr practitionerDescription(AutocompleteSearch search, const QString& value) {
    return FormDescription::make({{"type", QStringLiteral("text")},
                                  {"label", translate("Practitioner")},
                                  {"fetchSuggestions", std::move(search)},
                                  {"id", AssignPractitionerProvider::practitionerField},
                                  {"isEnabled", false},
                                  {"value", value}});
}

} // namespace HIS_LOCAL
} // namespace

AssignPractitionerDialog::AssignPractitionerDialog(QWidget* parent, OnSave onSave)
    : DivavEduvAlertDialog(parent, translate("Assign_practitioner")), onSave_(std::move(onSave)) {
    setObjectName(QStringLiteral("assignPractitionerDialog"));
    const auto& t = theme::current();
    auto* lines = new QWidget;
    lines->setObjectName(QStringLiteral("assignPractitionerRows"));
    linesLayout_ = new QVBoxLayout(lines);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(0);
    addChild(lines);

    auto* addLine = new QWidget;
    auto* addLayout = new QHBoxLayout(addLine);
    addLayout->setContentsMargins(0, 0, 0, 0);
    // Only the provider is changed here; the widgets for a new row are made in render().
    auto* add = new AppIconButton(Glyph::plus, [this] { provider_.onAddMorePractitioner(); });
    add->setObjectName(QStringLiteral("assignPractitionerAdd"));
    addLayout->addWidget(add);
    addLayout->addWidget(new QLabel(translate("Add_more")));
    addLayout->addStretch(1);
    addChild(addLine);
    bodyLayout()->addSpacing(t.space.lg);

    auto* buttons = new QWidget;
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(t.space.lg);
    buttonLayout->addStretch(1);
    // "Clear" has no action of its own.
    auto* clear = new AppOutlinedButton(translate("Clear"));
    clear->setObjectName(QStringLiteral("assignPractitionerClear"));
    buttonLayout->addWidget(clear);
    auto* saveButton = new AppSolidButton(translate("Save"), [this] { return save(); });
    saveButton->setObjectName(QStringLiteral("assignPractitionerSave"));
    buttonLayout->addWidget(saveButton);
    addChild(buttons);

    connect(&provider_, &AssignPractitionerProvider::changed, this, &AssignPractitionerDialog::render);
    // Draws the rows the provider already holds, for which no changed signal has reached the
    // dialog.
    render();
}

// Builds the widgets of one row. The callbacks keep the row's key and look up its index on each
// call, because removing a row shifts those after it: with the keys 4, 5, 6, removing 4 moves key
// 5 from index 1 to 0. A stored index would then edit or remove the wrong row.
AssignPractitionerDialog::Line AssignPractitionerDialog::makeLine(int key) {
    Line line;
    // The practitioner search reads the role of its own row when it runs.
    QPointer<AssignPractitionerDialog> self(this);
    AutocompleteSearch practitioners = [self, key](QString text) -> QCoro::Task<std::vector<AutocompleteItem>> {
        if (!self) return HIS_LOCAL::noSuggestions();
        return self->provider_.searchPractitioner(std::move(text), self->provider_.indexOf(key));
    };
    // The key must belong to a present row, since its index is used as a subscript unchecked. The
    // reference is read at once and not kept, as a change to the rows could invalidate it.
    const auto& row = provider_.rows()[std::size_t(provider_.indexOf(key))];
    // The order matters: render() reaches the practitioner's description as fields[1].
    line.fields = {HIS_LOCAL::roleDescription(row.initialRole),
                   HIS_LOCAL::practitionerDescription(std::move(practitioners), row.initialPractitioner)};
    line.widget = new QWidget;
    line.widget->setObjectName(QStringLiteral("assignPractitionerRow"));
    auto* layout = new QHBoxLayout(line.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.m);
    AppFormGenerator::Options o;
    o.columnCount = 2;
    o.onChanged = [this, key](const FormValueMap& values) {
        if (values.empty()) return;
        provider_.onUpdatePractitioner(provider_.indexOf(key), values);
    };
    line.form = new AppFormGenerator(line.fields, std::move(o));
    layout->addWidget(line.form, 1);
    auto* remove = new AppIconButton(Glyph::clearDrawing, [this, key] { provider_.removePractitioner(provider_.indexOf(key)); });
    remove->setObjectName(QStringLiteral("assignPractitionerRemove"));
    layout->addWidget(remove, 0, Qt::AlignBottom);
    return line;
}

void AssignPractitionerDialog::render() {
    const auto& rows = provider_.rows();
    // Has to run before the loop, because lines_.at() throws for a key that has no line yet.
    syncKeyedLines(lines_, rows, linesLayout_, [this](int key) { return makeLine(key); });
    for (const auto& row : rows) {
        Line& line = lines_.at(row.key);
        // The line remembers that its field was switched, so the form is rebuilt once for this and
        // not on each later change. There is no way back: a row that loses the flag keeps its
        // search field.
        if (row.practitionerEnabled && !line.practitionerEnabled) {
            line.practitionerEnabled = true;
            line.fields[1]->set(QStringLiteral("isEnabled"), true);
            line.fields[1]->set(QStringLiteral("type"), QStringLiteral("autoCompleteSync"));
            line.form->rebuild();
        }
    }
}

// Gives null for an index out of range and for a row that has no line yet.
AppFormGenerator* AssignPractitionerDialog::rowForm(int row) const {
    const auto& rows = provider_.rows();
    if (row < 0 || std::size_t(row) >= rows.size()) return nullptr;
    const auto at = lines_.find(rows[std::size_t(row)].key);
    return at == lines_.end() ? nullptr : at->second.form;
}

QCoro::Task<void> AssignPractitionerDialog::save() {
    // A value chosen just before Save reaches the rows first.
    for (auto& [key, line] : lines_) line.form->flush();
    // Rows that fail validation leave the dialog open with its input, and onSave is not called.
    if (!provider_.validate()) co_return;
    if (!onSave_) {
        // Nothing here stores the pairs: say so rather than report success.
        leave(QVariant(false));
        Ports::popup().info(QStringLiteral("Practitioner_assignment_not_saved"));
        co_return;
    }
    // The dialog may be destroyed while the save is awaited, so after the co_await its members may
    // be touched only once this pointer has been checked.
    QPointer<AssignPractitionerDialog> self(this);
    // Kept in this frame: the caller's save may outlive the dialog.
    const OnSave onSave = onSave_;
    std::vector<PractitionerAssignment> assignments = provider_.assignments();
    // Stays false when onSave throws, so a failed save is logged and then treated like a refused
    // one.
    bool saved = false;
    try {
        if (onSave) saved = co_await onSave(std::move(assignments));
    } catch (const std::exception& e) {
        diag::print(std::string("practitioner assignment: ") + e.what());
    }
    // On a refusal the dialog stays open with the rows as they were entered, so the user can try
    // again.
    if (!self || !saved) co_return;
    leave(QVariant(true));
    (void)Ports::popup().success(QStringLiteral("Practitioner_assigned_successfully"));
}

// Not a coroutine itself: onSave is moved into the dialog before the task is returned.
QCoro::Task<std::optional<bool>> showAssignPractitioner(QWidget* parent, AssignPractitionerDialog::OnSave onSave) {
    return showModalBool(new AssignPractitionerDialog(parent, std::move(onSave)));
}

} // namespace his

#include "moc_assign_practitioner_dialog.cpp"
