/*
 * Shows one patient's profile as a header over tabs, either as a page or in a dialog that returns
 * the saved patient. The controller supplies the patient and the edit mode. Its changed signal
 * redraws the header and, if either of those differs from what is shown, raises the revision of
 * the rebuild hosts, whose pages are then made again from the controller. The two tabs that need
 * only the id are told of a new one directly. Edits in the demographic form and its tables go back
 * to the controller through callbacks.
 */
#include "ui/patient/patient_profile.h"

#include <memory>

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/tabs_widget.h"
#include "ui/patient/address_table.h"
#include "ui/patient/contact_table.h"
#include "ui/patient/emergency_contact_section.h"
#include "ui/patient/encounter_table.h"
#include "ui/patient/patient_history_tabs.h"
#include "ui/patient/patient_payment_info.h"
#include "ui/patient/patient_profile_header.h"
#include "ui/patient/profile_form.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Gives an empty string both when there is no patient and when the patient has no id.
QString patientIdOf(const std::optional<Patient>& patient) {
    return patient ? QString::fromStdString(patient->id.value_or("")) : QString();
}

} // namespace HIS_LOCAL
} // namespace

// provider_ is initialised from options_, so options_ must be declared before it in the class.
PatientProfile::PatientProfile(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), provider_(options_.inDialog), controller_(*this) {
    setObjectName(QStringLiteral("patientProfile"));
    new ContextScope<PatientProvider*>(this, &provider_);
    auto* layout = new QVBoxLayout(this);
    const int gap = theme::current().space.lg;
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap);
    headerSlot_ = new QVBoxLayout;
    headerSlot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(headerSlot_);

    std::vector<TabPage> pages;
    pages.push_back({QStringLiteral("Profile_demographic"), [this](QWidget* parent) { return demographicPage(parent); }});
    pages.push_back({QStringLiteral("Relations"), [this](QWidget* parent) {
                         // The inner function runs again on each rebuild and reads the patient at
                         // that time. Before a patient is loaded the section gets an empty contact
                         // list.
                         return patientPage(parent, [this](QWidget* host) -> QWidget* {
                             const std::optional<Patient>& patient = controller_.patient();
                             return new EmergencyContactSection(patient ? patient->emergencyContact
                                                                        : EmergencyContactsHolder::Contacts(),
                                                                [](const EmergencyContactsHolder::Contacts&) {}, patient,
                                                                host);
                         });
                     }});
    // Built from the id alone and not through patientPage, so a changed patient record does not
    // rebuild it. The stored pointer lets setPatientId pass on a new id; the log tab works the
    // same way.
    pages.push_back({QStringLiteral("Encounter_history"),
                     [this](QWidget* parent) { return clinical_ = new PatientClinical(options_.id, parent); }});
    pages.push_back({QStringLiteral("Appointments_history"), [this](QWidget* parent) {
                         return patientPage(parent, [this](QWidget* host) -> QWidget* {
                             return new EncounterTable(HIS_LOCAL::patientIdOf(controller_.patient()), provider_, host);
                         });
                     }});
    pages.push_back({QStringLiteral("Billing_information"), [this](QWidget* parent) {
                         return patientPage(parent, [this](QWidget* host) -> QWidget* {
                             return new PatientPaymentInfo(HIS_LOCAL::patientIdOf(controller_.patient()), host);
                         });
                     }});
    pages.push_back({QStringLiteral("Patient_log"),
                     [this](QWidget* parent) { return log_ = new PatientLog(options_.id, parent); }});
    tabs_ = new TabsWidget(std::move(pages), this);
    tabs_->setObjectName(QStringLiteral("patientProfileTabs"));
    layout->addWidget(tabs_, 1);

    // Connected before load is called below, so a signal sent during that call is not missed.
    connect(&controller_, &PatientProfileController::changed, this, [this] {
        renderHeader();
        rebuildPatientPages();
    });
    // Draws the first header directly, as no signal has arrived yet.
    renderHeader();
    (void)controller_.load(options_.id, options_.startEditing);
}

void PatientProfile::updateArgs(const RecordIdArgs& args) { setPatientId(args.id); }

// Reuses the widget for another patient; the same id again does not reload. options_.id is updated
// first because the history and log tabs read it when they are built. If such a tab does not exist
// yet, its pointer is null and it will start with the new id.
void PatientProfile::setPatientId(const QString& id) {
    if (id == options_.id) return;
    options_.id = id;
    if (clinical_) clinical_->setPatientId(id);
    if (log_) log_->setPatientId(id);
    (void)controller_.load(id, options_.startEditing);
}

// The callback must run before the closing step. In a dialog it stores the patient in saved_,
// which open() copies when the dialog settles; closing first would make open() return nothing. The
// return keeps a dialog from also removing a tab.
void PatientProfile::finish(const Patient& patient) {
    if (options_.onProfileSaved) options_.onProfileSaved(patient);
    if (options_.inDialog) {
        if (options_.closeDialog) options_.closeDialog();
        return;
    }
    Ports::tabs().removeTab();
}

// Replaces the header, or the loading animation, on each change. The old widget goes through
// deleteLater because this can run from one of its own button handlers. The pointers are cleared
// at once, so header() gives null while loading.
void PatientProfile::renderHeader() {
    if (header_) header_->deleteLater();
    if (loading_) loading_->deleteLater();
    header_ = nullptr;
    loading_ = nullptr;
    if (controller_.loading()) {
        loading_ = new AppLoadingAnimation(200, 200, this);
        loading_->setObjectName(QStringLiteral("patientProfileLoading"));
        headerSlot_->addWidget(loading_, 0, Qt::AlignHCenter);
        return;
    }
    const std::optional<Patient>& patient = controller_.patient();
    PatientProfileHeader::Options o;
    o.title = translate("Patient_profile");
    o.category = controller_.categoryBadge();
    const bool active = controller_.isActive();
    // The label names the state the button switches to: an active patient gets the "Inactive" text
    // and an inactive one the "Active" text.
    o.statusLabel = translate(active ? "Inactive_patient_profile" : "Active_patient_profile");
    o.redStatusButton = true;
    o.downloadLabel = translate("Download_from_Xyp");
    o.consentLabel = translate("Consent_form");
    o.percentage = controller_.percentage();
    o.showForeignSwitch = false;
    o.isForeign = controller_.foreign();
    // A consent that is not known is shown as not given.
    o.isConsent = controller_.consent().value_or(false);
    o.patient = patient;
    o.onStatus = [this] { (void)controller_.toggleActivationStatus(); };
    o.onDownload = [this] { (void)controller_.downloadCitizenData(); };
    o.onForeign = [this](bool foreign) { controller_.setForeign(foreign); };
    o.onConsent = [this](const std::string& fileName) { (void)controller_.saveConsent(fileName); };
    o.onPhoto = [this](const std::string& fileName) { controller_.setPhoto(fileName); };
    header_ = new PatientProfileHeader(std::move(o), this);
    headerSlot_->addWidget(header_);
}

// Wraps a page that depends on the patient and remembers its host, so rebuildPatientPages can
// reach it. A page made late starts at the current revision and needs no catching up.
QWidget* PatientProfile::patientPage(QWidget* parent, std::function<QWidget*(QWidget*)> make) {
    auto* host = new RebuildHost(std::move(make), pageRevision_, parent);
    patientPages_.push_back(host);
    return host;
}

// Compares the controller with what was last shown. If neither the patient nor the edit mode
// differs, the pages stay, so a form being filled in keeps its widgets. Example: at page revision
// 7, toggling edit mode gives 8 to the demographic host alone; a later patient change gives 9 to
// that host and to those still at 7.
void PatientProfile::rebuildPatientPages() {
    const bool patientChanged = controller_.patientRevision() != shownPatientRevision_;
    const bool editingChanged = controller_.editing() != shownEditing_;
    if (!patientChanged && !editingChanged) return;
    shownPatientRevision_ = controller_.patientRevision();
    shownEditing_ = controller_.editing();
    ++pageRevision_;
    for (const QPointer<RebuildHost>& host : patientPages_) {
        // Hosts are never taken out of the list, so an entry whose widget was destroyed is null
        // here.
        if (!host) continue;
        // Edit mode changes only the demographic block.
        if (!patientChanged && host->objectName() != QStringLiteral("profileDemographicHost")) continue;
        host->setRevision(pageRevision_);
    }
}

QWidget* PatientProfile::demographicPage(QWidget* parent) {
    QWidget* host = patientPage(parent, [this](QWidget* page) { return demographicContent(page); });
    // rebuildPatientPages finds this host by its name, so both places must use the same string;
    // otherwise switching edit mode would not rebuild the form.
    host->setObjectName(QStringLiteral("profileDemographicHost"));
    return host;
}

// Runs on each rebuild of the page. The pointers are cleared first because they refer to the
// widgets of the previous build; with no patient loaded they stay null and the page is an empty
// widget.
QWidget* PatientProfile::demographicContent(QWidget* parent) {
    form_ = nullptr;
    save_ = nullptr;
    edit_ = nullptr;
    verify_ = nullptr;
    const std::optional<Patient>& patient = controller_.patient();
    if (!patient) return new QWidget(parent);
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("profileDemographic"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll->viewport());
    auto* layout = new QVBoxLayout(column);
    const int gap = theme::current().space.lg;
    layout->setContentsMargins(0, gap, 0, gap);
    layout->setSpacing(gap);
    ProfileFormOptions o;
    // The start values come from the controller, which also receives the edits below, so the form
    // itself does not have to outlive a rebuild.
    o.initialValues = controller_.currentValues();
    o.enabled = controller_.editing();
    o.onChanged = [this](const FormValues& values) { controller_.receivePatientInfo(values); };
    o.fieldsPerRow = 4;
    o.hideForeignChoice = false;
    o.foreign = false;
    form_ = new ProfileForm(std::move(o), column);
    layout->addWidget(form_);
    layout->addWidget(new AddressTable(controller_.addresses(),
                                       [this](const std::vector<AddressModelBig>& rows) { controller_.receiveAddressInfo(rows); },
                                       column));
    auto* contacts = new ContactTable(controller_.contacts(), false, column);
    connect(contacts, &ContactTable::rowsChanged, this,
            [this](const std::vector<PersonContact>& rows) { controller_.receiveContactInfo(rows); });
    layout->addWidget(contacts);
    layout->addWidget(buttonRow(column));
    layout->addStretch(1);
    scroll->setWidget(column);
    return scroll;
}

QWidget* PatientProfile::buttonRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.m);
    layout->addStretch(1);
    // Decided when the row is built. A later change of the answer shows only after the demographic
    // page is rebuilt, and verifyButton() gives null while the button is not offered.
    if (controller_.offersVerify()) {
        verify_ = new AppOutlinedButton(translate("Verify_profile"), [this] { (void)controller_.verify(); }, row);
        verify_->setObjectName(QStringLiteral("profileVerify"));
        layout->addWidget(verify_);
    }
    edit_ = new AppOutlinedButton(translate("Edit"), [this] { (void)controller_.toggleEditing(); }, row);
    edit_->setObjectName(QStringLiteral("profileEdit"));
    layout->addWidget(edit_);
    // Unlike the two handlers above, this one returns the task to the button instead of dropping
    // it.
    save_ = new AppSolidButton(translate("Save"), [this]() { return controller_.update(); }, row);
    save_->setObjectName(QStringLiteral("profileSave"));
    layout->addWidget(save_);
    return row;
}

PatientProfileDialog::PatientProfileDialog(QWidget* parent, PatientProfile::Options options) : ModalSurface(parent) {
    setObjectName(QStringLiteral("patientProfileDialog"));
    panel()->setProperty("rounded", true);
    options.inDialog = true;
    // The caller's callback is moved out before its slot is replaced, then called from the wrapper
    // after saved_ is set. All these options must be in place before they are moved into the
    // profile.
    auto onSaved = std::move(options.onProfileSaved);
    options.onProfileSaved = [this, onSaved = std::move(onSaved)](const Patient& patient) {
        saved_ = patient;
        if (onSaved) onSaved(patient);
    };
    options.closeDialog = [this] { leave(QVariant(true)); };
    profile_ = new PatientProfile(std::move(options), panel());
    panelLayout()->addWidget(profile_);
}

// Keeps the panel at nine tenths of the host, with fractions cut off: 1366 by 768 gives 1229 by
// 691. The lower bound of 1 matters for a host of size 0 or 1, where the product is cut to 0.
void PatientProfileDialog::hostResized(const QSize& size) {
    panel()->setFixedSize(qMax(1, int(size.width() * 0.9)), qMax(1, int(size.height() * 0.9)));
}

QCoro::Task<std::optional<Patient>> PatientProfileDialog::open(QWidget* parent, PatientProfile::Options options) {
    auto* dialog = new PatientProfileDialog(parent, std::move(options));
    // Shared between this coroutine and the handler below, because the dialog may no longer exist
    // once the wait ends. The result is read from here and not from the dialog.
    auto saved = std::make_shared<std::optional<Patient>>();
    // Copies saved_ whatever way the dialog was closed: the signal's own arguments are ignored,
    // and without a save the result stays empty.
    connect(dialog, &ModalSurface::settled, dialog, [dialog, saved](const QVariant&, bool) { *saved = dialog->saved_; });
    co_await showModal(dialog);
    co_return *saved;
}

// These pointers change whenever the header or the demographic page is built again, so callers
// should fetch them anew after a change and expect null.
PatientProfileHeader* PatientProfile::header() const { return header_; }
ProfileForm* PatientProfile::form() const { return form_; }
AppSolidButton* PatientProfile::saveButton() const { return save_; }
AppOutlinedButton* PatientProfile::editButton() const { return edit_; }
AppOutlinedButton* PatientProfile::verifyButton() const { return verify_; }

} // namespace his

#include "moc_patient_profile.cpp"
