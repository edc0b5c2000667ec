/*
 * Edits the dosing details of one prescription line and returns a changed copy with its quantity
 * calculated. The dialog's values_ is the single source of truth: each field starts from it and
 * writes every change straight back. That lets build() throw away all rows and make them again,
 * which happens whenever the frequency is picked, without losing input. Save validates the form
 * and closes with the values, and showFor() turns that answer into an optional result.
 */
#include "ui/orders/prescription_create_dialog.h"

#include <QBoxLayout>
#include <QPointer>

#include "core/base/clock.h"
#include "core/pharmacy/prescription_dosing.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form_scope.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The text form of a value; nothing when absent or null.
std::optional<QString> textOf(const FormValues& values, const char* key) {
    const FormValue* v = values.find(key);
    if (!v || v->isNull()) return std::nullopt;
    // Dates are handled before json() is touched, since a value holds either a date or JSON.
    if (v->isDateTime()) return QString::fromStdString(v->dateTime().toIsoString());
    const Json& j = v->json();
    // Strings are taken out directly because dump() would add quotes: "5" stays 5, and the number
    // 0.5 becomes the text 0.5.
    return QString::fromStdString(j.is_string() ? j.get<std::string>() : j.dump());
}

// Accepts both forms this dialog stores: requestedDate is written as a date value, stopDate as ISO
// text. Other types count as no date.
std::optional<DateTime> dateOf(const FormValues& values, const char* key) {
    const FormValue* v = values.find(key);
    if (!v || v->isNull()) return std::nullopt;
    if (v->isDateTime()) return v->dateTime();
    if (v->json().is_string()) return DateTime::parseIso(v->json().get<std::string>());
    return std::nullopt;
}

// The user sees the translated label while the untranslated key is the item's value, so what gets
// stored does not depend on the language.
std::vector<DropdownItem> keyItems(const std::vector<const char*>& keys) {
    std::vector<DropdownItem> items;
    for (const char* key : keys) items.emplace_back(translate(key), QString::fromUtf8(key));
    return items;
}

QWidget* row(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromUtf8(name));
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.lg);
    return w;
}

// Wraps a list that is already at hand in a task, the form the search fields expect. Taking it by
// value keeps the items in the coroutine.
QCoro::Task<std::vector<AutocompleteItem>> ready(std::vector<AutocompleteItem> items) { co_return items; }

} // namespace HIS_LOCAL
} // namespace

// Works on a copy of the line, so cancelling leaves the caller's values untouched.
PrescriptionCreateDialog::PrescriptionCreateDialog(QWidget* parent, const FormValues& line)
    : DivavEduvAlertDialog(parent), values_(line) {
    setObjectName(QStringLiteral("prescriptionCreateDialog"));
    // A route stored without the prefix gets it here, before build() uses the value as the
    // dropdown's selection. The startsWith test keeps a prefixed route from being prefixed twice.
    if (const auto route = HIS_LOCAL::textOf(values_, "routeOfAdministration");
        route && !route->startsWith(QLatin1String(PrescriptionDosing::kRoutePrefix)))
        values_.set("routeOfAdministration", (QLatin1String(PrescriptionDosing::kRoutePrefix) + *route).toStdString());
    QString title;
    // The drug's name becomes the title only if the drug is a JSON object with a string name;
    // otherwise the title is empty.
    if (const FormValue* drug = values_.find("drug"); drug && !drug->isDateTime() && drug->json().is_object()) {
        const auto it = drug->json().find("name");
        if (it != drug->json().end() && it->is_string()) title = QString::fromStdString(it->get<std::string>());
    }
    setTitle(title);

    const auto& t = theme::current();
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("prescriptionCreateCancel"));
    cancel->setPadding(theme::margins(t.space.xl, t.space.lg));
    // save() is synchronous; the coroutine form is only there because the button's handler returns
    // a task.
    auto* saveButton = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    }, this);
    saveButton->setObjectName(QStringLiteral("prescriptionCreateSave"));
    saveButton->setPadding(theme::margins(t.space.xl, t.space.lg));
    setActions({cancel, saveButton});
    setDefaultButton(saveButton);
    // Last, because the rows read values_ and so need the corrected route.
    build();
}

void PrescriptionCreateDialog::build() {
    // Fields first: they leave their form as they go.
    delete rows_;
    delete form_;
    // Every rebuild gets a fresh form, so save() validates only the fields of the current rows and
    // never ones that were removed.
    form_ = new FormScope(this);
    rows_ = new QWidget(body());
    rows_->setObjectName(QStringLiteral("prescriptionCreateRows"));
    auto* column = new QVBoxLayout(rows_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.lg);
    column->addWidget(buildDoseRow(rows_));
    column->addWidget(buildInfusionRow(rows_));
    column->addWidget(buildDosingRow(rows_));
    column->addWidget(buildInstructionRow(rows_));
    column->addWidget(buildScheduleRow(rows_));
    addChild(rows_);
}

QWidget* PrescriptionCreateDialog::buildDoseRow(QWidget* parent) {
    QWidget* r = HIS_LOCAL::row(parent, "prescriptionDoseRow");
    const FormValue* dose = values_.find("dose");
    // A dose already present when the row is built makes the field read-only. Null and the empty
    // string both count as absent, the latter because setText() stores emptied text that way.
    const bool hasDose = dose && !dose->isNull() && !(dose->json().is_string() && dose->json().get<std::string>().empty());
    AppFormField::Options o;
    o.label = translate("Dose");
    o.required = true;
    o.initialValue = HIS_LOCAL::textOf(values_, "dose");
    o.readOnly = hasDose;
    o.onChanged = [this](const QString& text) { setText("dose", text); };
    auto* doseField = new AppFormField(std::move(o), form_, r);
    doseField->setObjectName(QStringLiteral("prescriptionDose"));
    r->layout()->addWidget(doseField);

    AppFormField::Options d;
    d.label = translate("Daily_dose");
    d.initialValue = HIS_LOCAL::textOf(values_, "dailyDose");
    d.onChanged = [this](const QString& text) { setText("dailyDose", text); };
    auto* daily = new AppFormField(std::move(d), form_, r);
    daily->setObjectName(QStringLiteral("prescriptionDailyDose"));
    r->layout()->addWidget(daily);
    return r;
}

// Never shown and outside the form: neither edited nor validated.
QWidget* PrescriptionCreateDialog::buildInfusionRow(QWidget* parent) {
    QWidget* r = HIS_LOCAL::row(parent, "prescriptionInfusionRow");
    for (const auto& [key, label] : {std::pair{"infuseVolume", "Volume"}, std::pair{"infuseRate", "Rate"}}) {
        AppFormField::Options o;
        o.label = translate(label);
        o.required = true;
        o.initialValue = HIS_LOCAL::textOf(values_, key);
        // The key is copied by an init capture because it is a structured binding. It points to a
        // string literal, so it remains valid as long as the handler does.
        o.onChanged = [this, key = key](const QString& text) { setText(key, text); };
        r->layout()->addWidget(new AppFormField(std::move(o), nullptr, r));
    }
    AppAutoCompleteAsync::Options over;
    over.label = translate("Infuse_over");
    over.required = true;
    over.controller = new TextController(HIS_LOCAL::textOf(values_, "infuseOver").value_or(QString()), r);
    // No request is made here: the suggestions come from a fixed list that is filtered by the
    // typed text.
    over.search = [](QString text) {
        return HIS_LOCAL::ready(PrescriptionDosing::listConvertToAutocomplete(PrescriptionDosing::infusionTimes(), text));
    };
    over.onSelected = [this](const AutocompleteItem& item) { setText("infuseOver", item.value); };
    over.onSearched = [this](const QString& text) { setText("infuseOver", text); };
    r->layout()->addWidget(new AppAutoCompleteAsync(std::move(over), nullptr, r));
    r->hide();
    return r;
}

QWidget* PrescriptionCreateDialog::buildDosingRow(QWidget* parent) {
    QWidget* r = HIS_LOCAL::row(parent, "prescriptionDosingRow");
    AppDropdown::Options f;
    f.label = translate("Frequency");
    f.required = true;
    // The selection comes from values_, so the frequency just picked is still selected after the
    // rebuild it causes.
    f.selectedValue = HIS_LOCAL::textOf(values_, "frequency");
    auto* frequency = new AppDropdown(
        frequencies(),
        [this](const std::optional<QString>& value) {
            // The value must be stored before the rebuild is queued, because build() reads the
            // frequency back from values_ to decide on the PRN field.
            setChoice("frequency", value);
            // Shows or hides the as-needed term; queued, the dropdown is still in its handler.
            QMetaObject::invokeMethod(this, [self = QPointer(this)] { if (self) self->build(); }, Qt::QueuedConnection);
        },
        std::move(f), form_, r);
    frequency->setObjectName(QStringLiteral("prescriptionFrequency"));
    r->layout()->addWidget(frequency);

    // An absent frequency compares unequal to "PRN", so the field is then left out and, not being
    // in the form, cannot block saving.
    if (HIS_LOCAL::textOf(values_, "frequency") == QStringLiteral("PRN")) {
        AppAutoCompleteAsync::Options p;
        p.label = translate("If as needed/PRN");
        p.required = true;
        p.controller = new TextController(HIS_LOCAL::textOf(values_, "prnTermOfUse").value_or(QString()), r);
        p.search = [](QString text) {
            // The typed text is matched against the term's value, not its label, ignoring case.
            // Empty text matches every term, so the full list is offered.
            std::vector<AutocompleteItem> items;
            for (const auto& term : PrescriptionDosing::prnTerms())
                if (term.value.contains(text, Qt::CaseInsensitive)) items.push_back({term.label, term.value});
            return HIS_LOCAL::ready(std::move(items));
        };
        p.onSelected = [this](const AutocompleteItem& item) { setText("prnTermOfUse", item.value); };
        // Typed text goes to the same key as a picked value, so a term outside the list is
        // accepted too.
        p.onSearched = [this](const QString& text) { setText("prnTermOfUse", text); };
        auto* prn = new AppAutoCompleteAsync(std::move(p), form_, r);
        prn->setObjectName(QStringLiteral("prescriptionPrn"));
        r->layout()->addWidget(prn);
    }

    AppAutoCompleteAsync::Options d;
    d.label = translate("Duration");
    d.required = true;
    d.controller = new TextController(HIS_LOCAL::textOf(values_, "duration").value_or(QString()), r);
    // Matching is done on the untranslated key, while the suggestion shows its translation.
    d.search = [](QString text) {
        std::vector<AutocompleteItem> items;
        for (const char* key : PrescriptionDosing::durationKeys())
            if (QString::fromUtf8(key).contains(text, Qt::CaseInsensitive))
                items.push_back({translate(key), QString::fromUtf8(key)});
        return HIS_LOCAL::ready(std::move(items));
    };
    // The field's visible text is the translation, so the pick passes on both label and key. An
    // item with an empty value gives empty text and an empty key, which clears both entries.
    d.onSelected = [this](const AutocompleteItem& item) {
        setDuration(item.value.isEmpty() ? QString() : translate(item.value), item.value);
    };
    // Typed text arrives without a key, leaving setDuration() to decide whether the earlier key
    // still applies.
    d.onSearched = [this](const QString& text) { setDuration(text, std::nullopt); };
    auto* duration = new AppAutoCompleteAsync(std::move(d), form_, r);
    duration->setObjectName(QStringLiteral("prescriptionDuration"));
    r->layout()->addWidget(duration);

    AppDropdown::Options o;
    o.label = translate("Route_of_administration");
    o.required = true;
    o.selectedValue = HIS_LOCAL::textOf(values_, "routeOfAdministration");
    // Offers the keys as items; the selection above must equal one of them in full, including the
    // prefix added by the constructor.
    auto* route = new AppDropdown(HIS_LOCAL::keyItems(PrescriptionDosing::routeKeys()),
                                  [this](const std::optional<QString>& value) { setChoice("routeOfAdministration", value); },
                                  std::move(o), form_, r);
    route->setObjectName(QStringLiteral("prescriptionRoute"));
    r->layout()->addWidget(route);
    return r;
}

// The instruction is optional: it is not marked required and may span two lines.
QWidget* PrescriptionCreateDialog::buildInstructionRow(QWidget* parent) {
    QWidget* r = HIS_LOCAL::row(parent, "prescriptionInstructionRow");
    AppFormField::Options o;
    o.label = translate("Special_instructions");
    o.maxLines = 2;
    o.initialValue = HIS_LOCAL::textOf(values_, "specialInstruction");
    o.onChanged = [this](const QString& text) { setText("specialInstruction", text); };
    auto* field = new AppFormField(std::move(o), form_, r);
    field->setObjectName(QStringLiteral("prescriptionInstruction"));
    r->layout()->addWidget(field);
    return r;
}

QWidget* PrescriptionCreateDialog::buildScheduleRow(QWidget* parent) {
    QWidget* r = HIS_LOCAL::row(parent, "prescriptionScheduleRow");
    AppFullDatePicker::Options start;
    start.label = QStringLiteral("Requested start date/time");
    // Without a readable requestedDate the field opens at the current time.
    start.selectedDate = HIS_LOCAL::dateOf(values_, "requestedDate").value_or(Clock::now());
    start.onChange = [this](std::optional<DateTime> date) {
        // Clearing the date stores null under the key instead of removing it.
        values_.set("requestedDate", date ? FormValue(*date) : FormValue());
    };
    auto* startField = new AppFullDatePicker(std::move(start), form_, r);
    startField->setObjectName(QStringLiteral("prescriptionStart"));
    r->layout()->addWidget(startField);

    AppDropdown::Options p;
    p.label = translate("Priority");
    p.required = true;
    p.selectedValue = HIS_LOCAL::textOf(values_, "priority");
    auto* priority = new AppDropdown(HIS_LOCAL::keyItems(PrescriptionDosing::priorityKeys()),
                                     [this](const std::optional<QString>& value) { setChoice("priority", value); },
                                     std::move(p), form_, r);
    priority->setObjectName(QStringLiteral("prescriptionPriority"));
    r->layout()->addWidget(priority);

    AppDropdown::Options s;
    s.label = translate("Stop_type");
    // The stop type and stop date are independent here: neither is marked required, and picking
    // one does not alter the other.
    s.selectedValue = HIS_LOCAL::textOf(values_, "stopType");
    auto* stopType = new AppDropdown(HIS_LOCAL::keyItems(PrescriptionDosing::stopTypeKeys()),
                                     [this](const std::optional<QString>& value) { setChoice("stopType", value); },
                                     std::move(s), form_, r);
    stopType->setObjectName(QStringLiteral("prescriptionStopType"));
    r->layout()->addWidget(stopType);

    AppFullDatePicker::Options stop;
    stop.label = QStringLiteral("Stop date/time");
    stop.selectedDate = HIS_LOCAL::dateOf(values_, "stopDate");
    stop.onChange = [this](std::optional<DateTime> date) {
        // Stored as ISO text, unlike requestedDate, which stays a date value. Code that reads the
        // result has to expect both forms, as dateOf() does.
        values_.set("stopDate", date ? FormValue(date->toIsoString()) : FormValue());
    };
    auto* stopField = new AppFullDatePicker(std::move(stop), form_, r);
    stopField->setObjectName(QStringLiteral("prescriptionStop"));
    r->layout()->addWidget(stopField);
    return r;
}

// Emptied text is stored as an empty string, not as null, so readers that care must test for both.
void PrescriptionCreateDialog::setText(const char* key, const QString& text) { values_.set(key, text.toStdString()); }

// No choice is stored as null, which textOf() reports as absent, so a rebuilt dropdown then starts
// without a selection.
void PrescriptionCreateDialog::setChoice(const char* key, const std::optional<QString>& value) {
    values_.set(key, value ? FormValue(value->toStdString()) : FormValue());
}

// A pick keeps its key beside the label shown; a text report keeps the key while the text is
// still that key's label.
void PrescriptionCreateDialog::setDuration(const QString& text, const std::optional<QString>& key) {
    // Example with a key k whose label is "7 days": picking it stores "7 days" and k. A later
    // report of "7 days" keeps k, while typing "7 day" stores that text and sets the key to null.
    values_.set("duration", text.isEmpty() ? FormValue() : FormValue(text.toStdString()));
    // A given key settles the matter at once; the comparison with the label below is only for text
    // that came without one.
    if (key) {
        values_.set(PrescriptionDosing::kDurationKey, key->isEmpty() ? FormValue() : FormValue(key->toStdString()));
        return;
    }
    const FormValue* kept = values_.find(PrescriptionDosing::kDurationKey);
    // Only a string key can be translated and compared, so anything else falls through and is
    // replaced by null.
    if (kept && !kept->isNull() && kept->json().is_string() &&
        translate(kept->json().get<std::string>()) == text)
        return;
    values_.set(PrescriptionDosing::kDurationKey, FormValue());
}

double PrescriptionCreateDialog::calculateQuantity() const { return PrescriptionDosing::calculateQuantity(values_); }

// An empty validation result means there are no errors; otherwise the dialog stays open. The
// quantity is worked out from the values at this moment, replaces one the line may have brought
// along, and goes into a copy so that values_ itself is not altered.
void PrescriptionCreateDialog::save() {
    if (!form_->validate().isEmpty()) return;
    FormValues result = values_;
    result.set("quantity", Json(calculateQuantity()));
    leave(QVariant::fromValue(result));
}

// Separates a save from a cancel: only an answer that holds form values yields a result, and
// everything else gives nullopt.
std::optional<FormValues> PrescriptionCreateDialog::valuesOf(const std::optional<QVariant>& answer) {
    if (!answer || !answer->canConvert<FormValues>()) return std::nullopt;
    return answer->value<FormValues>();
}

// The line is copied by the dialog's constructor before the first suspension, so the caller's
// reference is not needed while the dialog is open. The dialog is not touched after the await;
// only its answer is read.
QCoro::Task<std::optional<FormValues>> PrescriptionCreateDialog::showFor(QWidget* parent, const FormValues& line) {
    auto* dialog = new PrescriptionCreateDialog(parent, line);
    co_return valuesOf(co_await showModal(dialog));
}

} // namespace his

#include "moc_prescription_create_dialog.cpp"
