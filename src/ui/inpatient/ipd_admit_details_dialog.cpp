/*
 * Runs the modal dialog that admits a patient to a bed. Two forms, one for the request's patient
 * and one for the stay, hand their values to a state object that also answers the searches and
 * carries out the save. In return the state can validate both forms and close the dialog through
 * the view interface the dialog implements, and its requestChanged signal brings a new preferred
 * date into the stay's form. A registry entry opens the dialog from Json arguments and gives back
 * an optional bool.
 */
#include "ui/inpatient/ipd_admit_details_dialog.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/workstation_helpers.h"
#include "core/base/clock.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/form/app_form.h"
#include "ui/common/form_scope.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/text_controller.h"
#include "ui/inpatient/admission_band_print.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using Type = AppFormColumnType;

// A field of the patient section: it shows the request and cannot be changed.
AppFormColumn shown(const QString& label, const char* key, Type type = Type::text) {
    return AppFormColumn{.type = type, .label = label, .key = key, .enabled = false};
}

QWidget* bedTile(const QString& value, const QString& typed) { return new AsyncBedListTile(value, typed); }

// The arguments are taken by value so that they live in the coroutine's frame rather than with the
// caller. The result is the dialog's answer, with nullopt for a dialog that closed without one.
QCoro::Task<std::optional<bool>> open(QWidget* parent, Json arguments) {
    auto* dialog = new IPDAdmitDetailsDialog(parent, IPDAdmitDetailsInputs::read(arguments));
    const std::optional<QVariant> answer = co_await showModal(dialog);
    // The type is checked first because toBool also converts other types: a non-empty string such
    // as "closed" would come back as true and look like a save.
    if (!answer || answer->typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return answer->toBool();
}

} // namespace HIS_LOCAL
} // namespace

// The time is read once, as the dialog opens, and handed to the state in local time. The order of
// the addChild and section calls is the order in which the parts are added to the body.
IPDAdmitDetailsDialog::IPDAdmitDetailsDialog(QWidget* parent, IPDAdmitDetailsInputs inputs)
    : DivavEduvAlertDialog(parent, translate("Admit")),
      state_(std::move(inputs), Clock::now().toLocal(), this, this),
      scope_(new FormScope(this)) {
    setObjectName(QStringLiteral("ipdAdmitDetailsDialog"));
    // A click beside the panel (a suggestion list reaching past it) keeps what was typed.
    setBarrierDismissible(false);
    // Rows of three fields and the long criteria labels want more than half the window.
    setBodyWidthFactor(kWidthFactor);

    addChild(sectionTitle("Patient_details"));
    // section() adds the form to the body by itself, whereas sectionTitle() only returns a label
    // that still has to be added.
    patientForm_ = section(patientModel(), state_.patientValues(),
                           [this](const FormValues& values) { state_.setPatientValues(values); });
    patientForm_->setObjectName(QStringLiteral("ipdAdmitPatientForm"));
    addChild(sectionTitle("Details"));
    detailsForm_ = section(detailsModel(), state_.detailsValues(),
                           [this](const FormValues& values) { state_.setDetailsValues(values); });
    detailsForm_->setObjectName(QStringLiteral("ipdAdmitDetailsForm"));

    auto* printRow = new QWidget(body());
    auto* printLayout = new QHBoxLayout(printRow);
    printLayout->setContentsMargins(0, 0, 0, 0);
    // The print task is started and not awaited, so print() itself must cope with the dialog
    // closing meanwhile.
    print_ = new AppOutlinedButton(translate("Print"), [this] { (void)print(); }, printRow);
    print_->setObjectName(QStringLiteral("ipdAdmitPrint"));
    printLayout->addWidget(print_);
    printLayout->addStretch(1);
    addChild(printRow);

    auto* close = new AppOutlinedButton(translate("Close"), [this] { leave(); }, this);
    close->setObjectName(QStringLiteral("ipdAdmitClose"));
    // This callback returns its task instead of dropping it, which lets the button follow the save
    // until it finishes.
    save_ = new AppSolidButton(translate("Save"), [this] { return save(); }, this);
    save_->setObjectName(QStringLiteral("ipdAdmitSave"));
    setActions({close, save_});

    // Connected after both forms are built, because the handler writes into detailsForm_.
    connect(&state_, &IPDAdmitDetailsState::requestChanged, this, [this] { showRequestDate(); });
}

// Both sections are given the same scope_, and that is what lets validateSections check them in
// one call. A form built without it would be left out of the check before saving.
AppForm* IPDAdmitDetailsDialog::section(AppFormModel model, const FormValues& values,
                                        std::function<void(const FormValues&)> onChanged) {
    const int gap = theme::current().space.sm;
    AppForm::Options options;
    options.initialValues = values;
    options.form = scope_;
    options.columnSpacing = gap;
    options.rowSpacing = gap;
    options.onChanged = std::move(onChanged);
    auto* form = new AppForm(std::move(model), std::move(options), body());
    addChild(form);
    return form;
}

QWidget* IPDAdmitDetailsDialog::sectionTitle(const char* heading) {
    auto* title = new QLabel(translate(heading), body());
    // The object name uses the translation key, not the translated text, so it is the same in each
    // language.
    title->setObjectName(QStringLiteral("ipdAdmitSection:") + QLatin1String(heading));
    title->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
    return title;
}

// The Name field has two shapes. With a request given it is locked and shows the patient's name;
// otherwise it searches requests, with the id under "admissionQueueId" and the object under
// "ipdQueue". The remaining fields read paths below "ipdQueue", so that key must match theirs.
AppFormModel IPDAdmitDetailsDialog::patientModel() {
    using HIS_LOCAL::shown;
    AppFormColumn name{.type = HIS_LOCAL::Type::autoComplete, .label = translate("Name"), .required = true};
    if (state_.requestGiven()) {
        name.key = "ipdQueue.patient.fullName";
        name.enabled = false;
    } else {
        name.key = "admissionQueueId";
        name.objectKey = "ipdQueue";
        // The search callbacks in both models capture the dialog directly, so a model must not be
        // used after the dialog is destroyed.
        name.search = [this](QString text, const FormValues&) { return state_.searchAdmissionQueue(std::move(text)); };
    }
    AppFormModel model;
    model.rows = {
        AppFormRow{{std::move(name), shown(translate("Contact_number"), "ipdQueue.patient.firstContactNumber"),
                    shown(translate("DOB"), "ipdQueue.patient.birthdate", HIS_LOCAL::Type::date)}},
        AppFormRow{{shown(translate("Gender"), "ipdQueue.patient.gender"), shown(translate("Age"), "ipdQueue.patient.age"),
                    shown(translate("Ward"), "ipdQueue.location.name")}},
        AppFormRow{{shown(translate("Referring_doctor"), "ipdQueue.requested.fullName"),
                    shown(translate("Sent_department"), "ipdQueue.fromLocation.name")}},
        AppFormRow{{shown(translate("3a (Үйлчлүүлэгчид илэрч буй шинж, тэмдгийн хүндийн зэргийг тодорхойлж бичнэ)"),
                          "ipdQueue.threeA")}},
        AppFormRow{{shown(translate("3б  (Үйлчлүүлэгчид үүсэж болох сөрөг үр дагаврын эмнэлзүйн магадлалыг тодорхойлж бичнэ)"),
                          "ipdQueue.threeB")}},
        AppFormRow{{shown(translate("3в (Үйлчлүүлэгчийн оношийг тодруулах хэрэгцээ, боломжийг тодорхойлж бичнэ)"),
                          "ipdQueue.threeV")}},
    };
    return model;
}

AppFormModel IPDAdmitDetailsDialog::detailsModel() {
    using Type = HIS_LOCAL::Type;
    // A bed counts as given only if the inputs hold a Json object; a null or missing one leaves
    // room and bed open to choice.
    const bool fixedBed = state_.inputs().bed.is_object();
    std::vector<AppFormColumn> first{
        {.type = Type::dateTime, .label = translate("Preferable_admit_date"), .key = "admissionDate", .enabled = false},
        {.type = Type::dateTime, .label = translate("Start_date"), .key = "startDate", .required = true}};
    // The first row has two fields, or three when the state asks for the length of stay, which
    // then is required and accepts digits only.
    if (state_.asksLos())
        first.push_back({.type = Type::text, .label = translate("LOS"), .key = "los", .required = true,
                         .inputFormatters = {digitsOnlyFormatter()}});

    AppFormColumn room{.type = Type::autoComplete, .label = translate("Room"), .key = "locationService.location.name",
                       .required = true, .objectKey = "locationService"};
    // The location is read from the state at each search, not when the model is built, so a
    // request picked later is taken into account.
    room.search = [this](QString text, const FormValues&) {
        return AutoCompleteFunctions::searchLocationService(std::move(text), state_.inputs().baseType,
                                                            state_.requestLocationId());
    };
    AppFormColumn bed{.type = Type::autoComplete, .label = translate("Bed"), .key = "bed.code", .required = true,
                      .objectKey = "bed"};
    // Beds are searched by the location of the room now chosen, so the room steers this list, as
    // it does the doctor's through its speciality.
    bed.search = [this](QString text, const FormValues&) {
        return AutoCompleteFunctions::searchBed(std::move(text), state_.roomLocationId());
    };
    bed.itemBuilder = HIS_LOCAL::bedTile;
    // Room and bed are locked together, since a given bed already settles the room; the doctor can
    // still be chosen. This has to come before the columns are moved into the rows.
    if (fixedBed) room.enabled = bed.enabled = false;
    AppFormColumn doctor{.type = Type::autoComplete, .label = translate("Doctor"), .key = "practitionerId", .required = true};
    doctor.search = [this](QString text, const FormValues&) {
        AutoCompleteFunctions::PractitionerScope scope;
        scope.specialityId = state_.roomSpecialityId();
        return AutoCompleteFunctions::searchPractitioner(std::move(text), std::move(scope));
    };

    AppFormModel model;
    model.rows = {AppFormRow{std::move(first)}, AppFormRow{{std::move(room), std::move(bed), std::move(doctor)}},
                  AppFormRow{{{.type = Type::text, .label = translate("Remarks"), .key = "notes", .maxLines = 3}}}};
    return model;
}

// The state already holds the new request's date, but the form shows its own copy and must be
// told. With no date an empty value is written, so moving from a request with a date to one
// without does not leave the first date standing.
void IPDAdmitDetailsDialog::showRequestDate() {
    const FormValue* date = state_.detailsValues().find("admissionDate");
    detailsForm_->state().change("admissionDate", date ? *date : FormValue());
}

QStringList IPDAdmitDetailsDialog::validateSections() { return scope_->validate(); }

// The true sent here is the bool that open() looks for and passes to whoever opened the dialog.
void IPDAdmitDetailsDialog::closeSaved() { leave(QVariant(true)); }

// Only starts the state's save and waits for it; checking the fields and closing come back through
// the two overrides above.
QCoro::Task<void> IPDAdmitDetailsDialog::save() { co_await state_.save(); }

// The dialog can be closed while the logo loads, so a guarded pointer is taken before the wait and
// tested after it, before members are touched.
QCoro::Task<void> IPDAdmitDetailsDialog::print() {
    const QPointer<IPDAdmitDetailsDialog> self(this);
    const std::optional<QByteArray> bytes = co_await Helper::getCompanyLogo();
    if (!self) co_return;
    QImage logo;
    // With no bytes, or bytes that are not a readable image, the logo stays a null QImage and
    // printing goes on with that.
    if (bytes) logo.loadFromData(*bytes);
    // The request is copied into a local, so the second wait no longer depends on the dialog. If
    // none has been picked, a default one is passed instead.
    const AdmissionQueue request = self->state_.admissionQueue().value_or(AdmissionQueue());
    co_await print::printAdmissionBand(request, logo);
}

void registerIPDAdmitDetailsDialog(DialogRegistry& dialogs) {
    // The callback captures nothing, so it can stay in the registry for as long as needed; a new
    // dialog is built at each opening.
    dialogs.add(inpatient_dialogs::kAdmitDetails, [](QWidget* parent, Json arguments) {
        return HIS_LOCAL::open(parent, std::move(arguments));
    });
}

} // namespace his

#include "moc_ipd_admit_details_dialog.cpp"
