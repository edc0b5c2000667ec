/*
 * Edits one analysis in a form and shows its detail panel beside it. analyze_ holds the record as
 * given or last returned by a save, values_ the JSON map with the form's current input. Each
 * change in the form replaces values_ through onFormChanged(), and save() turns that map into the
 * change body. When the reply carries a record, both members are replaced and a higher
 * detailRevision_ makes detailHost_ build the panel anew, while the form stays as it is.
 */
#include "ui/lab/settings/lab_analyze_edit_dialog.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/app/form/form_values.h"
#include "core/app/ui_ports.h"
#include "core/base/json_text.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_repo.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/form/app_form.h"
#include "ui/common/rebuild_host.h"
#include "ui/lab/settings/lab_analyze_detail_dialog.h"
#include "ui/theme/lab_settings_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The label is a translation key, resolved when the model is built; key names the entry in the
// form's values.
AppFormColumn text(const char* label, const char* key) {
    return AppFormColumn{.type = AppFormColumnType::text, .label = translate(label), .key = key};
}

// Options are written as value and label key but stored the other way round, label first.
// {"false", "No"} becomes the translated "No" with the value "false", which is a text and not a
// boolean.
AppFormColumn choice(const char* label, const char* key,
                     std::initializer_list<std::pair<const char*, const char*>> options) {
    AppFormColumn c{.type = AppFormColumnType::dropdown, .label = translate(label), .key = key};
    for (const auto& [value, labelKey] : options) c.options.emplace_back(translate(labelKey), QString::fromLatin1(value));
    return c;
}

// source is a plain function pointer, copied into the closure. The other form values are ignored,
// so suggestions depend on the typed text alone.
AppFormColumn search(const char* label, const char* key, const char* objectKey,
                     AutoCompleteFunctions::Suggestions (*source)(QString)) {
    AppFormColumn c{.type = AppFormColumnType::autoComplete, .label = translate(label), .key = key};
    c.objectKey = objectKey;
    c.search = [source](QString typed, const FormValues&) { return source(std::move(typed)); };
    return c;
}

// Digits with at most one decimal point and two decimals: a keystroke that breaks it is dropped.
InputFormatter twoDecimalsFormatter() {
    // Returning before undoes the keystroke. "12.34" passes, while "12.345" falls back to "12.34";
    // an empty text and a lone "." also pass, so the field can be cleared and a number typed step
    // by step.
    return [](const QString& before, const QString& after) {
        static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d{0,2}$"));
        return pattern.match(after).hasMatch() ? after : before;
    };
}

} // namespace HIS_LOCAL
} // namespace

AppFormModel LabAnalyzeEditDialog::formModel() {
    using namespace HIS_LOCAL;
    // Set up apart from the rows because it needs a formatter and a disabled state, which text()
    // does not offer.
    AppFormColumn duration = text("Emergency_duration", "duration");
    duration.inputFormatters = {twoDecimalsFormatter()};
    duration.enabled = false;  // the change body carries no duration yet
    AppFormModel model;
    model.rows = {
        AppFormRow{{text("Display_number", "displayNum"), std::move(duration),
                    choice("mainType", "mainType",
                           {{"GENERAL", "General"}, {"MICROBIOLOGY", "Microbiology"}, {"PATOLOGY", "Patology"},
                            {"DIVAVEDUV", "Divaveduv"}}),
                    text("examCode", "examCode")}},
        AppFormRow{{text("Mongolian_name", "nameMn"), text("English_name", "nameEn")}},
        AppFormRow{{search("Type_name", "type.nameMn", "type", &AutoCompleteFunctions::searchType),
                    search("Equipment_name", "equipment.name", "equipment", &AutoCompleteFunctions::searchLabEquipment),
                    search("Tube", "tube.name", "tube", &AutoCompleteFunctions::searchTube)}},
        AppFormRow{{search("Sample", "sample.nameEn", "sample", &AutoCompleteFunctions::searchSample),
                    search("Lab_unit", "unit.name", "unit", &AutoCompleteFunctions::searchUnit),
                    choice("Reference_type", "referenceType",
                           {{"TEXT", "Reference_type_text"}, {"DETAIL", "Reference_type_Detail"}}),
                    text("Lis_code", "loincCode"), text("LOINC", "loincCode2")}},
        AppFormRow{{text("Usage", "usage"), choice("Method", "method", {{"R", "R"}, {"S", "S"}}),
                    choice("Active", "active", {{"false", "No"}, {"true", "Yes"}})}},
    };
    return model;
}

// A missing or null name leaves nothing between the slashes; a name that is not a string is
// written through textForm().
QString LabAnalyzeEditDialog::titleFor(const Json& values) {
    QString name;
    const auto it = values.find("nameMn");
    if (it != values.end() && !it->is_null())
        name = QString::fromStdString(it->is_string() ? it->get<std::string>() : textForm(*it));
    return translate("Change_analyze_details") + QStringLiteral(" /") + name + QLatin1Char('/');
}

// values_ is made from analyze_, not from the moved parameter. This works because the class
// declares analyze_ before values_, and members are initialised in that order.
LabAnalyzeEditDialog::LabAnalyzeEditDialog(QWidget* parent, LabAnalyze analyze)
    : DivavEduvAlertDialog(parent), analyze_(std::move(analyze)), values_(analyze_.toJson()) {
    setObjectName(QStringLiteral("labAnalyzeEditDialog"));
    setTitle(titleFor(values_));
    setBodyWidthFactor(0.8);

    auto* row = new QWidget(body());
    row->setObjectName(QStringLiteral("labAnalyzeEditBody"));
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(theme::current().space.md);

    auto* left = new QWidget(row);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    AppForm::Options options;
    // The form starts from the same map as values_, so a save without any edit sends the analysis
    // as it was opened.
    options.initialValues = FormValues::fromJson(values_);
    options.isUpdate = true;
    // Captures this without a guard; the destructor deletes the form before the members this
    // callback writes to are gone.
    options.onChanged = [this](const FormValues& values) { onFormChanged(values); };
    form_ = new AppForm(formModel(), std::move(options), left);
    form_->setObjectName(QStringLiteral("labAnalyzeEditForm"));
    leftColumn->addWidget(form_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QPointer<LabAnalyzeEditDialog> self(this);
    cancel_ = new AppOutlinedButton(translate("Cancel"), [self] {
        if (self) self->leave();
    }, left);
    cancel_->setObjectName(QStringLiteral("labAnalyzeEditCancel"));
    save_ = new AppSolidButton(translate("Save"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->save();
    }, left);
    save_->setObjectName(QStringLiteral("labAnalyzeEditSave"));
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    leftColumn->addLayout(buttons);
    leftColumn->addStretch(1);
    // The form and the detail panel have the same stretch, so they share the width left beside the
    // one-pixel divider.
    columns->addWidget(left, 1);

    auto* divider = new QFrame(row);
    divider->setObjectName(QStringLiteral("labAnalyzeEditDivider"));
    divider->setFixedWidth(1);
    columns->addWidget(divider);

    // The builder reads analyze_ each time it runs, not a copy from now, so a rebuild after a save
    // shows the saved record. The false keeps the parameters tab.
    detailHost_ = new RebuildHost(
        [this](QWidget* parent) -> QWidget* { return new LabAnalyzeDetailDialog(analyze_, false, parent); },
        detailRevision_, row);
    detailHost_->setObjectName(QStringLiteral("labAnalyzeEditDetails"));
    columns->addWidget(detailHost_, 1);
    addChild(row);
}

// Left to the QWidget base class, the children would be deleted only after analyze_ and values_
// are destroyed. Deleting them here also takes them off the parent's child list, so they are not
// deleted twice.
LabAnalyzeEditDialog::~LabAnalyzeEditDialog() {
    // Their callbacks reach this dialog: they go first.
    delete form_;
    delete detailHost_;
}

// Ask again after a save: the rebuild replaces the panel, and an earlier pointer no longer refers
// to the current one.
LabAnalyzeDetailDialog* LabAnalyzeEditDialog::details() const {
    return detailHost_ ? qobject_cast<LabAnalyzeDetailDialog*>(detailHost_->child()) : nullptr;
}

// Replaces the whole map, so save() sends what the form last reported. With type "TEXT" chosen, a
// new nameMn leaves the title alone until a save returns the record.
void LabAnalyzeEditDialog::onFormChanged(const FormValues& values) {
    values_ = values.toJson();
    // The title follows only while no reference type is chosen (or the type is the text "2").
    const auto type = values_.find("referenceType");
    if (type == values_.end() || type->is_null() || (type->is_string() && type->get<std::string>() == "2"))
        setTitle(titleFor(values_));
}

QCoro::Task<void> LabAnalyzeEditDialog::save() {
    const LoadSlot::Ticket ticket = saving_.begin();
    // The body is optional so that a failed conversion can be reported after the try block:
    // co_await is not allowed inside a catch handler.
    std::optional<CreateBodyLabAnalyze> body;
    try {
        body = CreateBodyLabAnalyze::fromJson(values_);
    } catch (const RecordReadError&) {
        body.reset();
    }
    if (!body) {
        co_await Ports::popup().error(QStringLiteral("Failed"));
        co_return;
    }
    // The id comes from the record and not from the edited map, so form input cannot change which
    // analysis is written.
    const std::string id = analyze_.id.value_or("");
    auto reply = co_await LabRepoImpl::instance().changeLabTestAnalyze(id, *body);
    if (!ticket) co_return;
    // On failure values_ and the form are left untouched, so the input is still there for another
    // try.
    if (!reply.isSuccess) {
        co_await Ports::popup().error(QStringLiteral("Failed"));
        co_return;
    }
    // A success without a record keeps the current state and only shows the message.
    if (reply.result) {
        analyze_ = std::move(*reply.result);
        values_ = analyze_.toJson();
        setTitle(titleFor(values_));
        // Raised only after analyze_ was replaced, since the builder reads it. The first save
        // moves the revision from 0 to 1.
        detailHost_->setRevision(++detailRevision_);
    }
    // Comes last because it waits; the dialog's state is already complete by then, and no member
    // is used afterwards.
    co_await Ports::popup().success(QStringLiteral("Successfully_changed_analyze"));
}

} // namespace his

#include "moc_lab_analyze_edit_dialog.cpp"
