/*
 * Shows a modal dialog that puts a list of patients on a service package. The left side lists the
 * patients; the right side offers a package type, then a package, then a group of fields for the
 * chosen package. Edits go straight to provider_, which holds the state, and its changed signal
 * runs render() to refresh the two dropdowns. The group is outside that path: choosePackage() has
 * it rebuilt by raising groupRevision_, so an edit inside it does not replace the field in use.
 * save() asks the provider to create the plans and closes the dialog with true on success. The
 * dialog can also be opened by name through DialogRegistry, with the patients given as JSON.
 */
#include "ui/day_service/preventive_enroll_patient_dialog.h"

#include <exception>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/day_service_dialogs.h"
#include "core/base/log.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/screen_ports.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr double kWidthShare = 0.8;
constexpr int kGap = 12;
constexpr int kDateWidth = 140;
// Each of the two choices takes about half of the details at 1280 wide.
constexpr int kChoiceWidth = 300;

// The box is returned with its layout already installed. Callers fetch it with box->layout() and a
// static_cast to QVBoxLayout, so a different layout type here would break those casts.
QWidget* column(QWidget* parent, const char* name) {
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    return box;
}

// Passing the host to the constructor installs the layout on it, so a host can take one such row
// and must not have a layout yet. Margins are zeroed so nested rows line up with the column around
// them.
QHBoxLayout* bareRow(QWidget* host) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    return row;
}

QLabel* heading(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    const auto& t = theme::current();
    label->setFont(theme::fontFor(t, t.titleMedium));
    return label;
}

// A count of 3 for "Patients" gives the translated word followed by " (3)"; an empty list gives "
// (0)".
QString counted(const char* key, std::size_t count) {
    return translate(key) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
}

// A package without an id still gets an entry, but with an empty value, and choosePackage()
// ignores an empty value. Entries keep the order of the given packages.
std::vector<DropdownItem> packageItems(const std::vector<ServicePackage>& packages) {
    std::vector<DropdownItem> items;
    for (const ServicePackage& package : packages)
        items.emplace_back(QString::fromStdString(package.name.value_or("")),
                           package.id ? std::optional(QString::fromStdString(*package.id)) : std::nullopt);
    return items;
}

// Empty in two cases: no package is chosen, or the chosen one has no id. The id is converted the
// same way as in packageItems(), so the dropdown can match it to an entry.
std::optional<QString> packageIdOf(const EnrollPatientProvider& provider) {
    const auto& chosen = provider.selectedPackage();
    if (!chosen || !chosen->id) return std::nullopt;
    return QString::fromStdString(*chosen->id);
}

// Turns the JSON arguments of a by-name call into patients. The tests run in this order so that
// "patients" is looked up only in an object known to hold it; when one fails the result is an
// empty list, and the dialog then shows a count of 0.
std::vector<Patient> patientsOf(const Json& arguments) {
    std::vector<Patient> patients;
    if (!arguments.is_object() || !arguments.contains("patients") || !arguments["patients"].is_array()) return patients;
    for (const Json& given : arguments["patients"]) {
        if (!given.is_object()) continue;
        // The try sits inside the loop so that one unreadable entry costs only itself. Of three
        // entries, one a plain number and one that makes fromJson() throw, the third is still
        // returned; the throwing one is logged, the number is skipped silently.
        try {
            patients.push_back(Patient::fromJson(given));
        } catch (const std::exception& e) {
            diag::printError(std::string("PreventiveEnrollPatientDialog: a patient does not read: ") + e.what());
        }
    }
    return patients;
}

} // namespace HIS_LOCAL
} // namespace

// The patients move into provider_ before the body is built, because buildPatients() reads them
// back from there.
PreventiveEnrollPatientDialog::PreventiveEnrollPatientDialog(QWidget* parent, std::vector<Patient> patients)
    : DivavEduvAlertDialog(parent, translate("Enroll_patient")), provider_(std::move(patients)) {
    setObjectName(QStringLiteral("preventiveEnrollPatientDialog"));
    setBodyWidthFactor(HIS_LOCAL::kWidthShare);

    auto* halves = new QWidget(body());
    halves->setObjectName(QStringLiteral("preventiveEnrollHalves"));
    auto* row = HIS_LOCAL::bareRow(halves);
    // The patient cards scroll sideways; the service rows need the room.
    row->addWidget(buildPatients(halves), 1, Qt::AlignTop);
    row->addWidget(new AppVerticalDivider(0, halves));
    // Stretch 2 against 1 for the patients gives the details about two thirds of the width beside
    // the divider, as far as minimum widths allow.
    row->addWidget(buildDetails(halves), 2, Qt::AlignTop);
    addChild(halves);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("preventiveEnrollCancel"));
    // The handler awaits save() instead of just starting it, so its own task ends only when the
    // provider has answered.
    auto* saveButton = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { co_await save(); });
    saveButton->setObjectName(QStringLiteral("preventiveEnrollSave"));
    setActions({cancel, saveButton});

    connect(&provider_, &EnrollPatientProvider::changed, this, &PreventiveEnrollPatientDialog::render);
    // The first fill is done by hand, since the signal reports later changes only. It must follow
    // buildDetails(), which creates the two dropdowns that render() dereferences.
    render();
}

QWidget* PreventiveEnrollPatientDialog::buildPatients(QWidget* parent) {
    QWidget* box = HIS_LOCAL::column(parent, "preventiveEnrollPatients");
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    layout->addWidget(
        HIS_LOCAL::heading(HIS_LOCAL::counted("Patients", provider_.patients().size()), "preventiveEnrollPatientsHeading", box));
    layout->addWidget(new AppDivider(1, box));
    bool first = true;
    for (const Patient& patient : provider_.patients()) {
        // The divider goes in front of a card, except the first: three patients give two dividers
        // here, besides the one under the heading.
        if (!first) layout->addWidget(new AppDivider(1, box));
        first = false;
        auto* card = new SimpleProfileCard(patient, {}, box);
        card->setObjectName(QStringLiteral("preventiveEnrollPatientCard"));
        layout->addWidget(card);
    }
    return box;
}

// Sets packageType_, package_ and group_, which render() and choosePackage() use without a null
// check, so it has to run once before either of them.
QWidget* PreventiveEnrollPatientDialog::buildDetails(QWidget* parent) {
    QWidget* box = HIS_LOCAL::column(parent, "preventiveEnrollDetails");
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    layout->addWidget(HIS_LOCAL::heading(translate("Details"), "preventiveEnrollDetailsHeading", box));
    layout->addWidget(new AppDivider(1, box));

    auto* choices = new QWidget(box);
    auto* row = HIS_LOCAL::bareRow(choices);
    AppDropdown::Options type;
    type.label = translate("Package_type");
    type.canClear = false;
    type.width = HIS_LOCAL::kChoiceWidth;
    packageType_ = new AppDropdown(
        provider_.packageTypes(),
        [this](const std::optional<QString>& value) {
            if (value) provider_.onChangePackageType(*value);
        },
        std::move(type), nullptr, choices);
    packageType_->setObjectName(QStringLiteral("preventiveEnrollPackageType"));
    row->addWidget(packageType_, 1);
    AppDropdown::Options package;
    package.label = translate("Packages");
    package.canClear = false;
    package.width = HIS_LOCAL::kChoiceWidth;
    package.enabled = false;
    // Starts without items and disabled; render() fills it and enables it once the provider has a
    // package type.
    package_ = new AppDropdown(
        {}, [this](const std::optional<QString>& value) { choosePackage(value); }, std::move(package), nullptr, choices);
    package_->setObjectName(QStringLiteral("preventiveEnrollPackage"));
    row->addWidget(package_, 1);
    layout->addWidget(choices);

    // The host starts at revision 0, the same as groupRevision_, so the first choice moves it to
    // 1. The builder is kept as a callback because the group's content depends on the package
    // chosen later.
    group_ = new RebuildHost([this](QWidget* p) { return buildPackageGroup(p); }, 0, box);
    layout->addWidget(group_);
    return box;
}

// Look the widget up again after a package choice instead of keeping the pointer, since the choice
// builds a new group.
QWidget* PreventiveEnrollPatientDialog::packageGroup() const { return group_ ? group_->child() : nullptr; }

// Reads the provider once, at build time; later edits go out through the callbacks and are not
// read back into these fields. Without a chosen package it returns an empty box rather than null,
// so the host still has a child.
QWidget* PreventiveEnrollPatientDialog::buildPackageGroup(QWidget* parent) {
    QWidget* box = HIS_LOCAL::column(parent, "preventiveEnrollPackageGroup");
    const auto& chosen = provider_.selectedPackage();
    if (!chosen) return box;
    auto* layout = static_cast<QVBoxLayout*>(box->layout());

    auto* top = new QWidget(box);
    auto* row = HIS_LOCAL::bareRow(top);
    AppAutoCompleteAsync::Options practitioner;
    practitioner.label = translate("Practitioner");
    practitioner.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
    practitioner.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncPractitionerListTile(value, typed);
    };
    practitioner.onSelected = [this](const AutocompleteItem& item) { provider_.onChangePractitioner(item.value); };
    const auto& shown = provider_.practitioner();
    // The controller belongs to top, so it is destroyed with the group it serves. It starts with
    // the practitioner's full name, or with empty text when there is none yet.
    practitioner.controller = new TextController(QString::fromStdString(shown ? shown->fullName() : std::string()), top);
    auto* practitionerField = new AppAutoCompleteAsync(std::move(practitioner), nullptr, top);
    practitionerField->setObjectName(QStringLiteral("preventiveEnrollPractitioner"));
    row->addWidget(practitionerField, 1);
    AppDatePicker::Options start;
    start.label = translate("Start_date");
    start.selectedDate = provider_.startDate();
    start.onChange = [this](std::optional<DateTime> date) { provider_.onChangeStartDate(date); };
    auto* startField = new AppDatePicker(std::move(start), nullptr, top);
    startField->setObjectName(QStringLiteral("preventiveEnrollStartDate"));
    row->addWidget(startField, 1);
    layout->addWidget(top);

    layout->addWidget(HIS_LOCAL::heading(HIS_LOCAL::counted("Services", chosen->services.size()),
                                         "preventiveEnrollServicesHeading", box));
    layout->addWidget(new AppDivider(1, box));
    bool first = true;
    for (const Service& service : chosen->services) {
        layout->addWidget(buildServiceRow(service, first, box));
        first = false;
    }
    return box;
}

// Only the first row carries labels; they act as column headings for the rows below, whose label()
// yields an empty string.
QWidget* PreventiveEnrollPatientDialog::buildServiceRow(const Service& service, bool first, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("preventiveEnrollServiceRow"));
    auto* fields = HIS_LOCAL::bareRow(row);
    const auto label = [first](const char* key) { return first ? translate(key) : QString(); };
    // A copy, because the callbacks below run long after this call and must not depend on the
    // service reference.
    const std::string serviceId = service.id.value_or("");
    // Can be null, so the uses below test it and fall back to no start date, "QD" and a repeat
    // count of 1. The pointer is read only while the row is built; the callbacks find the activity
    // again by serviceId.
    const CreateCarePlanActivity* activity = provider_.activity(serviceId);

    AppFormField::Options name;
    name.label = label("Service");
    name.readOnly = true;
    name.initialValue = QString::fromStdString(service.name.value_or(""));
    auto* nameField = new AppFormField(std::move(name), nullptr, row);
    nameField->setObjectName(QStringLiteral("preventiveEnrollServiceName"));
    // The stretches in this row are 2, 1, 1 and 1, so the name gets about two fifths of the width.
    fields->addWidget(nameField, 2);

    AppDatePicker::Options start;
    start.label = label("Start_date");
    start.selectedDate = activity ? activity->startDate : std::nullopt;
    start.onChange = [this, serviceId](std::optional<DateTime> date) { provider_.setActivityStartDate(serviceId, date); };
    auto* startField = new AppDatePicker(std::move(start), nullptr, row);
    startField->setObjectName(QStringLiteral("preventiveEnrollServiceStart"));
    // The whole date stays readable; the other fields give way.
    startField->setMinimumWidth(HIS_LOCAL::kDateWidth);
    fields->addWidget(startField, 1);

    AppDropdown::Options frequency;
    frequency.label = label("Frequency");
    // Two fallbacks for two cases: value_or() covers an activity without a frequency, the last
    // "QD" covers a service without an activity.
    frequency.selectedValue = QString::fromStdString(activity ? activity->frequency.value_or("QD") : "QD");
    frequency.canClear = false;
    auto* frequencyField = new AppDropdown(
        frequencies(),
        [this, serviceId](const std::optional<QString>& value) {
            if (value) provider_.onChangeFrequency(*value, serviceId);
        },
        std::move(frequency), nullptr, row);
    frequencyField->setObjectName(QStringLiteral("preventiveEnrollServiceFrequency"));
    fields->addWidget(frequencyField, 1);

    AppFormField::Options repeat;
    repeat.label = label("Repeat_count");
    repeat.initialValue = QString::number(activity ? activity->repeatCount.value_or(1) : 1);
    repeat.inputFormatters = {digitsOnlyFormatter()};
    // The raw text is passed on, not a number, so converting it, an emptied field included, is up
    // to the provider.
    repeat.onChanged = [this, serviceId](const QString& text) { provider_.setActivityRepeatCount(serviceId, text); };
    auto* repeatField = new AppFormField(std::move(repeat), nullptr, row);
    repeatField->setObjectName(QStringLiteral("preventiveEnrollServiceRepeat"));
    fields->addWidget(repeatField, 1);
    return row;
}

// The order matters: the provider must hold the new package before the revision rises, because
// buildPackageGroup() reads selectedPackage(), and the body is fitted last because the number of
// service rows differs between packages. An empty value leaves the current choice and group as
// they are.
void PreventiveEnrollPatientDialog::choosePackage(const std::optional<QString>& packageId) {
    if (!packageId) return;
    provider_.onChangePackage(*packageId);
    // The group is built afresh for every choice, the same package's too.
    group_->setRevision(++groupRevision_);
    fitBodyToContent();
}

// Sets the items before the selected value, so that the value has an entry to match. The package
// group is left alone on purpose: rebuilding it here would take the field being edited away from
// the user.
void PreventiveEnrollPatientDialog::render() {
    packageType_->setItems(provider_.packageTypes());
    packageType_->setSelectedValue(provider_.packageTypeId());
    package_->setItems(HIS_LOCAL::packageItems(provider_.packages()));
    package_->setSelectedValue(HIS_LOCAL::packageIdOf(provider_));
    package_->setDropdownEnabled(provider_.packageTypeId().has_value());
}

// The dialog may be destroyed while the provider works, so self is checked before leave() touches
// it. When the provider returns false the dialog stays open with its entries.
QCoro::Task<void> PreventiveEnrollPatientDialog::save() {
    const QPointer<PreventiveEnrollPatientDialog> self(this);
    const bool saved = co_await provider_.save();
    if (saved && self) leave(QVariant(true));
}

// The patients are taken by value because a coroutine can outlive its caller's arguments.
QCoro::Task<std::optional<bool>> PreventiveEnrollPatientDialog::open(QWidget* parent, std::vector<Patient> patients) {
    co_return co_await showModalBool(new PreventiveEnrollPatientDialog(parent, std::move(patients)));
}

// Lets a caller open the dialog by name without knowing this class. The stored function captures
// nothing, so it depends on no object's lifetime.
void registerPreventiveEnrollPatientDialog(DialogRegistry& dialogs) {
    dialogs.add(day_service_dialogs::kPreventiveEnrollPatient, [](QWidget* parent, const Json& arguments) {
        return PreventiveEnrollPatientDialog::open(parent, HIS_LOCAL::patientsOf(arguments));
    });
}

} // namespace his

#include "moc_preventive_enroll_patient_dialog.cpp"
