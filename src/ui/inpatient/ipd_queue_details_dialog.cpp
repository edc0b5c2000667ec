/*
 * Lets the user fill in or edit an admission request while a provider object, state_, holds the
 * values and the loading and saving flags. The constructor lays out the patient card, the loading
 * picture and the button, and each changed signal runs render, which builds the forms once loading
 * has ended. Edits go from the forms and the two diagnosis pickers into state_, and a value that
 * arrives late comes back through showFilled. Pressing the button runs state_.save, and state_
 * holds this dialog as its view, through which the main form is validated and the dialog is
 * closed.
 */
#include "ui/inpatient/ipd_queue_details_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include "core/lookup/autocomplete_sources.h"
#include "core/lookup/visit_lookups.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/form/app_form.h"
#include "ui/common/form_scope.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace K = AdmissionRequestKeys;
using Type = AppFormColumnType;

QWidget* icdTile(const QString& value, const QString& typed) { return new AsyncIcdListTile(value, typed); }

// Gives the ICD-10 search the signature a form column wants; the other values of the form do not
// narrow the search, so they are ignored.
QCoro::Task<std::vector<AutocompleteItem>> icd10(QString text, const FormValues&) {
    return AutoCompleteFunctions::searchICD10(std::move(text));
}

// The values a form shows: the entries of its own cells (with what search cells show).
FormValues valuesOf(const AppFormModel& model, const FormValues& all) {
    // A search cell keeps two entries, its code under the column's key and the shown text under
    // labelOf(key), so both are copied. A key that the full set lacks stays absent here rather
    // than becoming an empty value.
    FormValues own;
    for (const AppFormRow& row : model.rows)
        for (const AppFormColumn& column : row.columns)
            for (const std::string& key : {column.key, K::labelOf(column.key)})
                if (const FormValue* value = all.find(key)) own.set(key, *value);
    return own;
}

AppFormColumn note(const char* label, const char* key, int lines = 1) {
    return AppFormColumn{.type = Type::text, .label = translate(label), .key = key, .maxLines = lines};
}

} // namespace HIS_LOCAL
} // namespace

// The title is read from inputs before state_ takes them by move, which is sound because a base
// class is initialised before the members. A base type other than "ICU" gets the "Ipd" title.
IPDQueueDetailsDialog::IPDQueueDetailsDialog(QWidget* parent, IPDCreateRequestInputs inputs)
    : DivavEduvAlertDialog(parent, translate(inputs.baseType == "ICU" ? "Icu" : "Ipd")),
      state_(std::move(inputs), Helper::getVisitMainOpenEhrData, this, this),
      mainScope_(new FormScope(this)) {
    setObjectName(QStringLiteral("ipdQueueDetailsDialog"));
    // A click beside the panel (a suggestion list reaching past it) keeps what was typed.
    setBarrierDismissible(false);
    setBodyWidthFactor(kWidthFactor);

    auto* card = new SimpleProfileCard(state_.inputs().patient, {}, body());
    card->setObjectName(QStringLiteral("ipdQueueDetailsPatient"));
    addChild(card);
    loading_ = new AppLoading(EnumLoading::svg, {}, nullptr, body());
    loading_->setObjectName(QStringLiteral("ipdQueueDetailsLoading"));
    addChild(loading_);

    request_ = new AppSolidButton(translate("Request"), [this] { return save(); }, this);
    request_->setObjectName(QStringLiteral("ipdQueueDetailsRequest"));
    setActions({request_});

    connect(&state_, &IPDCreateRequestProvider::changed, this, &IPDQueueDetailsDialog::render);
    connect(&state_, &IPDCreateRequestProvider::valueFilled, this, &IPDQueueDetailsDialog::showFilled);
    // The first pass is made by hand, since the connections above only report later changes. If
    // state_ is already done loading, this call builds the forms at once.
    render();
}

AppFormModel IPDQueueDetailsDialog::mainModel() const {
    using HIS_LOCAL::Type;
    namespace K = AdmissionRequestKeys;
    // Read once per call and copied into the columns, so a model already handed to a form does not
    // follow a later change. The requested date and the requesting doctor stay disabled whatever
    // it says.
    const bool editable = state_.isEditable();
    AppFormColumn ward{.type = Type::autoComplete, .label = translate("Ward"), .key = K::locationId, .required = true,
                       .enabled = editable};
    // The base type is captured by value, so the search needs neither the dialog nor state_ when
    // it runs. It limits the suggestions to locations of type "WARD" under the request's own base
    // type.
    ward.search = [baseType = state_.inputs().baseType](QString text, const FormValues&) {
        AutoCompleteFunctions::LocationScope scope;
        scope.baseType = baseType;
        scope.type = "WARD";
        return AutoCompleteFunctions::searchLocation(std::move(text), std::move(scope));
    };
    AppFormColumn diagnosis{.type = Type::autoComplete, .label = translate("Primary_diagnosis_ICD_10"),
                            .key = K::primaryDiagnosis, .required = true, .enabled = editable};
    diagnosis.search = HIS_LOCAL::icd10;
    diagnosis.itemBuilder = HIS_LOCAL::icdTile;
    AppFormModel model;
    model.rows = {
        AppFormRow{{{.type = Type::text, .label = translate("Requested_date_time"), .key = K::requestedDate,
                     .required = true, .enabled = false},
                    {.type = Type::dropdown, .label = translate("Priority"), .key = K::priority,
                     .options = IPDCreateRequestProvider::priorityOptions(), .required = true, .enabled = editable},
                    std::move(ward)}},
        AppFormRow{{{.type = Type::dateTime, .label = translate("Preferable_admit_date"), .key = K::admissionDate,
                     .enabled = editable},
                    std::move(diagnosis),
                    {.type = Type::text, .label = translate("Requested_by_doctor"), .key = K::requestedBy,
                     .required = true, .enabled = false}}},
    };
    return model;
}

// Needs nothing from the dialog, hence static. None of these columns is marked required, and only
// the remarks ask for more than one line.
AppFormModel IPDQueueDetailsDialog::notesModel() {
    using HIS_LOCAL::note;
    namespace K = AdmissionRequestKeys;
    AppFormModel model;
    model.rows = {
        AppFormRow{{note("3a (Үйлчлүүлэгчид илэрч буй шинж, тэмдгийн хүндийн зэргийг тодорхойлж бичнэ)", K::threeA)}},
        AppFormRow{{note("3б  (Үйлчлүүлэгчид үүсэж болох сөрөг үр дагаврын эмнэлзүйн магадлалыг тодорхойлж бичнэ)", K::threeB)}},
        AppFormRow{{note("3в (Үйлчлүүлэгчийн оношийг тодруулах хэрэгцээ, боломжийг тодорхойлж бичнэ)", K::threeV)}},
        AppFormRow{{note("Remarks", K::note, 3)}},
    };
    return model;
}

// Shared by the main form and the notes: makes the form over the values state_ holds now, and
// appends it to the body. The order of calls is therefore the order on screen.
AppForm* IPDQueueDetailsDialog::form(AppFormModel model, FormScope* scope) {
    const int gap = theme::current().space.sm;
    AppForm::Options options;
    // Must come before the model is moved into the form below, because valuesOf walks the model's
    // rows to know which keys to take.
    options.initialValues = HIS_LOCAL::valuesOf(model, state_.values());
    options.form = scope;
    options.columnSpacing = gap;
    options.rowSpacing = gap;
    // Both forms report to the same state_, so a save finds the entries of the two in one place.
    options.onChanged = [this](const FormValues& values) { state_.onChangedValues(values); };
    auto* made = new AppForm(std::move(model), std::move(options), body());
    addChild(made);
    return made;
}

// Meant to run once: render calls it only while mainForm_ is null, and a second run would append
// another set of forms. The children are added from top to bottom: main form, pickers, notes.
void IPDQueueDetailsDialog::buildContent() {
    loading_->hide();
    mainForm_ = form(mainModel(), mainScope_);
    mainForm_->setObjectName(QStringLiteral("ipdQueueDetailsMainForm"));
    auto* pickers = new QWidget(body());
    auto* column = new QVBoxLayout(pickers);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    buildPicker(true, column);
    buildPicker(false, column);
    addChild(pickers);
    // The notes are not checked with the main form.
    notesForm_ = form(notesModel(), new FormScope(this));
    notesForm_->setObjectName(QStringLiteral("ipdQueueDetailsNotesForm"));
    // Put off until control is back in the event loop, so the size is taken after the whole
    // content has been added. With this as context, the call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
}

// The column must already be set on a widget, as that widget becomes the parent of the link, the
// text controller and the picker. The link starts without text because render, which called
// buildContent, sets it right afterwards.
void IPDQueueDetailsDialog::buildPicker(bool accompanying, QVBoxLayout* column) {
    namespace K = AdmissionRequestKeys;
    QWidget* parent = column->parentWidget();
    auto* link = new AppTextButton(QString(), [this, accompanying] { state_.toggleDiagnose(accompanying); }, parent);
    link->setObjectName(QLatin1String(accompanying ? "ipdQueueDetailsAccompanyingLink" : "ipdQueueDetailsComplicationLink"));
    column->addWidget(link, 0, Qt::AlignLeft);

    AppAutoCompleteAsync::Options o;
    o.label = translate(accompanying ? "Accompanying_diagnosis_ICD_10" : "Diagnosis_of_complications_ICD_10");
    o.hintText = o.label;
    // A stored code shows as it is until another diagnosis is picked.
    o.controller = new TextController(
        QString::fromStdString(state_.text(accompanying ? K::accompanyingDiagnosis : K::complicationDiagnosis)), parent);
    o.search = [](QString text) { return AutoCompleteFunctions::searchICD10(std::move(text)); };
    o.itemBuilder = HIS_LOCAL::icdTile;
    o.enabled = state_.isEditable();
    o.onSelected = [this, accompanying](const AutocompleteItem& item) { state_.onChooseDiagnose(item, accompanying); };
    // Clearing goes the same way as picking, with an empty item, so state_ has one path for
    // replacing and removing a diagnosis.
    o.onClear = [this, accompanying] { state_.onChooseDiagnose(AutocompleteItem{}, accompanying); };
    // No form scope is passed, so these optional pickers take no part in the main form's
    // validation.
    auto* picker = new AppAutoCompleteAsync(std::move(o), nullptr, parent);
    picker->setObjectName(QLatin1String(accompanying ? "ipdQueueDetailsAccompanyingPicker" : "ipdQueueDetailsComplicationPicker"));
    column->addWidget(picker);
    (accompanying ? accompanyingLink_ : complicationLink_) = link;
    (accompanying ? accompanyingPicker_ : complicationPicker_) = picker;
}

// Brings the widgets in line with state_ and may run any number of times. While the first load is
// running there are no links or pickers yet, so it stops after the loading picture and the button.
void IPDQueueDetailsDialog::render() {
    if (!state_.isLoading() && !mainForm_) buildContent();
    loading_->setVisible(state_.isLoading());
    // Disabled during a save as well, so a second click cannot start another one.
    request_->setEnabled(!state_.isLoading() && !state_.isSaving());
    if (!mainForm_) return;
    accompanyingLink_->setText(translate(state_.showsAccompanying() ? "Remove_accompanying_diagnosis"
                                                                    : "Add_accompanying_diagnosis"));
    complicationLink_->setText(translate(state_.showsComplication() ? "Remove_complication_diagnosis"
                                                                    : "Add_complication_diagnosis"));
    for (const bool accompanying : {true, false}) {
        AppAutoCompleteAsync* picker = diagnosisPicker(accompanying);
        const bool shown = accompanying ? state_.showsAccompanying() : state_.showsComplication();
        // A folded picker has no code left: it opens again empty.
        if (!shown) picker->controller()->clear();
        picker->setVisible(shown);
    }
}

// A value that arrives before the notes form exists is not lost: form() reads state_.values() when
// it builds. A key state_ does not hold is stored as an empty value.
void IPDQueueDetailsDialog::showFilled(const std::string& key) {
    if (!notesForm_) return;
    const FormValue* value = state_.values().find(key);
    notesForm_->state().store(key, value ? *value : FormValue());
}

// An empty list means the form is valid, so a form that is not built yet has to answer with a
// message; otherwise a save could pass without any check.
QStringList IPDQueueDetailsDialog::validateMainForm() {
    if (!mainForm_) return {translate("Please_wait")};
    return mainScope_->validate();
}

// The true is what the queue list's edit looks for before it searches again.
void IPDQueueDetailsDialog::closeSaved() { leave(QVariant(true)); }

QCoro::Task<void> IPDQueueDetailsDialog::save() { co_await state_.save(); }

} // namespace his

#include "moc_ipd_queue_details_dialog.cpp"
