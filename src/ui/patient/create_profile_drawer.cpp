/*
 * Builds the patient registration page in a scroll area, with the buttons on a row below it, and
 * keeps it in step with controller_. The sections report their edits to the controller, and its
 * `changed` signal leads to render(), which compares what each part was built from with what the
 * controller now holds and renews only the parts that differ. The rebuild hosts are nested: the
 * page's host contains those of the header, the form and the validity field, so a new page
 * replaces all three. openInDrawer wraps the whole as an awaitable that answers the patient
 * created.
 */
#include "ui/patient/create_profile_drawer.h"

#include <algorithm>
#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/directory/registry_records.h"
#include "core/patient/insurance_table_state.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/drawer_surface.h"
#include "ui/common/form/app_form.h"
#include "ui/common/form_scope.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/key_flow.h"
#include "ui/patient/address_table.h"
#include "ui/patient/contact_table.h"
#include "ui/patient/emergency_contact_section.h"
#include "ui/patient/family_table.h"
#include "ui/patient/get_info_from_hur_dialog.h"
#include "ui/patient/insurance_table.h"
#include "ui/patient/patient_profile_header.h"
#include "ui/patient/profile_form.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The rows of a section's list; a row that does not read leaves the list empty (and is logged).
template <class Row> std::vector<Row> rowsOf(const Json& list, const char* section) {
    std::vector<Row> rows;
    try {
        for (const Json& entry : list) rows.push_back(Row::fromJson(entry));
    } catch (const std::exception& e) {
        diag::printError(std::string("Unreadable ") + section + ": " + e.what());
        // Rows read before the bad one are dropped too: if the second of three entries fails, the
        // result is empty, not one row.
        rows.clear();
    }
    return rows;
}

// Gives the text under a key, or nothing when the key is missing, holds a date-time or holds JSON
// that is not a string, such as null or a number. An empty string counts as text and is returned.
std::optional<QString> textValue(const FormValues& values, const char* key) {
    const FormValue* value = values.find(key);
    if (!value || value->isDateTime() || !value->json().is_string()) return std::nullopt;
    return QString::fromStdString(value->json().get<std::string>());
}

QLabel* notStoredNote(const char* key, QWidget* parent) {
    auto* note = new QLabel(translate(key), parent);
    // The translation key doubles as the object name, by which the note can be found whatever the
    // language.
    note->setObjectName(QString::fromLatin1(key));
    note->setWordWrap(true);
    note->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    return note;
}

} // namespace HIS_LOCAL
} // namespace

int CreateProfileDrawer::fullWidth() const {
    // The width at which the page needs no sideways scrolling: a page of at least 900 with a bar
    // of 14 and a frame of 0 gives 914. The bar is added without a check because it is always
    // shown.
    return page_->minimumSizeHint().width() + scroll_->verticalScrollBar()->sizeHint().width() + 2 * scroll_->frameWidth();
}

// The controller is given this drawer itself, whose validateForm and resetForm pass the call to
// formScope_. The scope has to exist before the page is built, as buildForm hands it to the form.
CreateProfileDrawer::CreateProfileDrawer(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), controller_(*this, options_.registration),
      formScope_(new FormScope(this)) {
    setObjectName(QStringLiteral("createProfileDrawer"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("createProfileScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // With the bar always there, the fields do not change width when a section grows past the
    // visible height.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page_ = new RebuildHost([this](QWidget* parent) { return buildPage(parent); }, controller_.pageRevision(),
                            scroll_->viewport());
    page_->setObjectName(QStringLiteral("createProfilePage"));
    scroll_->setWidget(page_);
    outer->addWidget(scroll_);

    // Under the scrolling page, on their own row: they never cover a field.
    const theme::Spacing& space = theme::current().space;
    buttons_ = new QWidget(this);
    buttons_->setObjectName(QStringLiteral("createProfileButtons"));
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(space.lg, space.sm, space.lg, space.sm);
    row->setSpacing(space.sm);
    row->addStretch(1);
    clear_ = new AppOutlinedButton(translate("Clear"), [this] { controller_.clear(); }, buttons_);
    clear_->setObjectName(QStringLiteral("createProfileClear"));
    row->addWidget(clear_);
    // Without the right to register the row holds "Clear" alone.
    if (controller_.canRegister()) {
        register_ = new AppSolidButton(translate("Register"), [this]() -> QCoro::Task<void> { return controller_.save(); },
                                       buttons_);
        register_->setObjectName(QStringLiteral("createProfileRegister"));
        row->addWidget(register_);
    }
    outer->addWidget(buttons_);

    // Kept out of the layout, so that it lies over the page and the buttons instead of taking a
    // place beside them.
    loader_ = new AppFullScreenLoader(this);
    loader_->setObjectName(QStringLiteral("createProfileLoading"));
    loader_->hide();
    connect(&controller_, &PatientRegistrationController::changed, this, &CreateProfileDrawer::render);
    // A rebuilt page has new widgets, which the old tab order does not know. The direct call below
    // chains the page that already stands.
    connect(page_, &RebuildHost::rebuilt, this, &CreateProfileDrawer::chainKeys);
    chainKeys();
}

// Takes the tab order from the page's column from top to bottom, then the buttons. The closing
// stretch of the column is a layout item without a widget and is passed over. It runs again after
// each rebuild, of the page or of one of its inner hosts.
void CreateProfileDrawer::chainKeys() {
    std::vector<QWidget*> order;
    if (QWidget* page = page_->child(); page && page->layout())
        for (int i = 0; i < page->layout()->count(); ++i)
            if (QWidget* part = page->layout()->itemAt(i)->widget()) order.push_back(part);
    order.push_back(clear_);
    order.push_back(register_);
    chainTabOrder(order);
}

// Called while the members are still alive; the controller holds a reference to this drawer.
CreateProfileDrawer::~CreateProfileDrawer() { controller_.leave(); }

QCoro::Task<std::optional<Patient>> CreateProfileDrawer::openInDrawer(QWidget* parent, Options options) {
    // Shared between this coroutine and the callback kept in the drawer, so neither depends on the
    // other's lifetime. It stays empty if the drawer closes without a registration.
    auto created = std::make_shared<std::optional<Patient>>();
    // The caller's own callback is taken out before its place is overwritten; the new one stores
    // the patient first and then calls it.
    auto given = std::move(options.registration.onSuccess);
    options.registration.onSuccess = [created, given](const Patient& patient) {
        *created = patient;
        if (given) given(patient);
    };
    co_await openSideDrawer(parent, new CreateProfileDrawer(std::move(options)));
    co_return *created;
}

PatientProfileHeader* CreateProfileDrawer::header() const {
    // Looked up on each call, because a rebuild of the host replaces the header.
    return header_ ? qobject_cast<PatientProfileHeader*>(header_->child()) : nullptr;
}

ProfileForm* CreateProfileDrawer::profileForm() const {
    // The form is not the host's direct child: buildForm puts it in a box, hence the search.
    return form_ ? form_->findChild<ProfileForm*>() : nullptr;
}

// Runs again for each new page revision. The sections are filled from what the controller holds at
// that moment, and header_, form_ and validity_ are pointed at the new hosts.
QWidget* CreateProfileDrawer::buildPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    const theme::Spacing& space = theme::current().space;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(space.lg, space.lg, space.lg, space.lg);
    column->setSpacing(space.lg);

    header_ = new RebuildHost([this](QWidget* parent) { return buildHeader(parent); }, headerRevision_, page);
    column->addWidget(header_);
    form_ = new RebuildHost([this](QWidget* parent) { return buildForm(parent); }, controller_.formRevision(), page);
    form_->setObjectName(QStringLiteral("createProfileFormHost"));
    column->addWidget(form_);
    validity_ = new RebuildHost([this](QWidget* parent) { return buildValidity(parent); }, validityRevision_, page);
    column->addWidget(validity_);
    // The hosts are new with each page, so they are connected here and not once in the
    // constructor.
    for (RebuildHost* host : {header_, form_, validity_})
        connect(host, &RebuildHost::rebuilt, this, &CreateProfileDrawer::chainKeys);

    // A QPointer turns null when the drawer is destroyed, so a callback that comes late does
    // nothing.
    QPointer<CreateProfileDrawer> self(this);
    column->addWidget(new AddressTable(HIS_LOCAL::rowsOf<AddressModelBig>(controller_.listOf("address"), "address"),
                                       [self](const std::vector<AddressModelBig>& rows) {
                                           if (self) self->controller_.onChangeAddress(rows);
                                       },
                                       page));
    // `true` adds the mark column. This section reports through a signal, so Qt drops the
    // connection with either side and no guard is needed.
    auto* contacts = new ContactTable(controller_.contacts(), true, page);
    connect(contacts, &ContactTable::rowsChanged, this,
            [this](const std::vector<PersonContact>& rows) { controller_.onChangedContactValues(rows); });
    column->addWidget(contacts);
    column->addWidget(new FamilyTable(
        HIS_LOCAL::rowsOf<PersonFamilyMember>(controller_.listOf("familyMembers"), "familyMembers"),
        [self](const std::vector<PersonFamilyMember>& rows) {
            if (self) self->controller_.onChangedFamilyMembers(rows);
        },
        page));
    column->addWidget(new EmergencyContactSection(
        {}, [self](const EmergencyContactsHolder::Contacts& rows) {
            if (self) self->controller_.onChangedEmergencyContacts(rows);
        },
        std::nullopt, page));
    column->addWidget(buildInsurance(page));
    // Takes up the spare height, which keeps the sections together at the top of a tall window.
    column->addStretch(1);
    return page;
}

QWidget* CreateProfileDrawer::buildHeader(QWidget* parent) {
    // Remembers what this header was built from; render() builds another only when one of the
    // three differs.
    headerInputs_ = {controller_.categoryReturn(), controller_.isForeign(), controller_.isConsent()};
    QPointer<CreateProfileDrawer> self(this);
    PatientProfileHeader::Options o;
    o.title = translate("Patient_registration");
    o.downloadLabel = translate("Download_from_Xyp");
    o.consentLabel = translate("Consent_form");
    o.category = headerInputs_.category;
    o.onDownload = [self] {
        // Starts the download dialog's task without waiting for it, as the callback itself returns
        // nothing.
        if (self) (void)self->onHurDownload();
    };
    o.showForeignSwitch = true;
    o.percentage = 0;
    o.onForeign = [self](bool value) {
        if (self) self->controller_.foreignButtonCallback(value);
    };
    o.onConsent = [self](const std::string& path) {
        if (self) self->controller_.consentCallback(path);
    };
    o.onPhoto = [self](const std::string& name) {
        if (self) self->controller_.onPhoto(name);
    };
    o.isForeign = headerInputs_.isForeign;
    o.isConsent = headerInputs_.isConsent;
    auto* header = new PatientProfileHeader(std::move(o), parent);
    header->setObjectName(QStringLiteral("createProfileHeader"));
    return header;
}

QWidget* CreateProfileDrawer::buildForm(QWidget* parent) {
    // Both are recorded for renderForm: the revision tells whether the values are out of date, the
    // foreign flag whether the set of fields is.
    formShown_ = controller_.formRevision();
    formForeign_ = controller_.isForeign();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    QPointer<CreateProfileDrawer> self(this);
    ProfileFormOptions o;
    o.initialValues = controller_.values();
    o.onChanged = [self](const FormValues& values) {
        if (self) self->controller_.onChangedValues(values);
    };
    o.hideForeignChoice = true;
    o.foreign = controller_.isForeign();
    // Ties the form to the drawer's scope, through which validateForm and resetForm reach it, also
    // after a rebuild.
    o.formKey = formScope_;
    o.fieldsPerRow = options_.columnCount;
    column->addWidget(new ProfileForm(std::move(o), box));
    if (controller_.isForeign()) column->addWidget(HIS_LOCAL::notStoredNote("Licence_type_not_stored", box));
    return box;
}

QWidget* CreateProfileDrawer::buildValidity(QWidget* parent) {
    // The text shown is kept so that render() can tell when it changes. The field is disabled and
    // shows it as its hint, empty when there is no validity yet.
    validityShown_ = controller_.emdValidity();
    AppFormField::Options o;
    o.label = translate("Is_emd_valid");
    o.hintText = validityShown_.value_or(QString());
    o.enabled = false;
    // As wide as one field of the form above.
    auto* row = new QWidget(parent);
    auto* field = new AppFormField(std::move(o), nullptr, row);
    field->setObjectName(QStringLiteral("createProfileEmdValidity"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(field, 1);
    // With 3 columns the field has stretch 1 and the rest 2, so it takes a third of the row. With
    // 1 column the rest is 0 and the field fills the row; max keeps a column count of 0 from
    // giving a negative stretch.
    line->addStretch(std::max(options_.columnCount - 1, 0));
    return row;
}

QWidget* CreateProfileDrawer::buildInsurance(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("createProfileInsurance"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.xs);
    const QStringList titles{QStringLiteral("№"), translate("Company"), translate("Type"), translate("Valid_date"),
                             translate("Percentage"), translate("Status"), translate("Info")};
    auto* table = new InsuranceTable(controller_.insuranceRows(), titles, box);
    connect(table, &InsuranceTable::rowsChanged, this,
            [this](const std::vector<InsuranceModel>& rows) { controller_.onChangedInsurance(rows); });
    column->addWidget(table);
    column->addWidget(HIS_LOCAL::notStoredNote("Insurance_rows_not_stored", box));
    return box;
}

void CreateProfileDrawer::render() {
    // The page goes first, since building it sets new hosts for the header, form and validity;
    // parts renewed before it would be renewed for nothing.
    page_->setRevision(controller_.pageRevision());
    renderForm();
    const HeaderInputs inputs{controller_.categoryReturn(), controller_.isForeign(), controller_.isConsent()};
    // The controller has no revision for the header, so the drawer counts its own. If the consent
    // goes from false to true, the inputs differ and the count rises by one, which makes the host
    // build again.
    if (header_ && !(inputs == headerInputs_)) header_->setRevision(++headerRevision_);
    if (validity_ && controller_.emdValidity() != validityShown_) validity_->setRevision(++validityRevision_);
    loader_->setVisible(controller_.loading());
    // Raised each time it is shown, to lie above its siblings, the scroll area and the buttons.
    if (controller_.loading()) loader_->raise();
}

// A form of the same fields takes the holder's values into its inputs where it stands, so the
// field being typed in keeps its focus and the page its scroll position; only another set of
// fields (a foreign patient's) builds the form again.
void CreateProfileDrawer::renderForm() {
    if (!form_ || formShown_ == controller_.formRevision()) return;
    // Set before any value is stored: should a store lead back here through onChanged and
    // render(), the check above ends that inner call at once.
    formShown_ = controller_.formRevision();
    ProfileForm* shown = profileForm();
    if (!shown || formForeign_ != controller_.isForeign()) {
        form_->setRevision(controller_.formRevision());
        return;
    }
    AppFormState& state = shown->form()->state();
    // Only values that differ are stored. If the controller holds A and B and the form already
    // shows the same A, only B is written and the input of A is not touched.
    for (const auto& [key, value] : controller_.values().entries()) {
        const FormValue* now = state.values().find(key);
        if (!now || !(*now == value)) state.store(key, value);
    }
}

QCoro::Task<void> CreateProfileDrawer::onHurDownload() {
    // The dialog stays open for as long as the user likes, so its callback checks that the drawer
    // still exists.
    QPointer<CreateProfileDrawer> self(this);
    CitizenDataController::Fetched onFetched = [self](const Patient& patient) {
        if (self) self->controller_.onFetchXyp(patient);
    };
    // Whatever numbers have been typed so far are passed to the dialog; a field without text
    // passes nothing.
    const std::optional<QString> nationalityId = HIS_LOCAL::textValue(controller_.values(), "nationalityId");
    const std::optional<QString> civilId = HIS_LOCAL::textValue(controller_.values(), "civilId");
    co_await GetInfoFromHurDialog::open(this, std::move(onFetched), nationalityId, civilId);
}

QStringList CreateProfileDrawer::validateForm() { return formScope_->validate(); }

void CreateProfileDrawer::resetForm() { formScope_->reset(); }

} // namespace his

#include "moc_create_profile_drawer.cpp"
