/*
 * Builds two vaccination grids, a free-text details form and the frame of the start-of-day dialog.
 * A grid screen's constructor describes its table in tableMeta() and hands that to showGrid(),
 * which creates the table and draws it once. After that the provider's changed signal leads to
 * render(), which copies the provider's page into the shared table description. Row menus reach
 * back to their screen through guarded pointers and open dialogs from there. The form has no
 * provider and keeps just its list of fields.
 */
#include "ui/preventive/vaccination_screens.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/preventive_dialogs.h"
#include "core/base/json.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: the grids' callbacks hold these.
namespace vaccination_detail {

using K = EnumTableColumnType;

constexpr int kConsentRowWidth = 1000;
constexpr int kConsentRowHeight = 100;
constexpr int kConsentBoxWidth = 200;
constexpr int kConsentBoxHeight = 50;

// A row-menu entry with the delete glyph. Without `run` it has nowhere to go yet: it stays in
// the menu, greyed, with the tooltip "Not_available".
AppTableCellActionMeta rowEntry(const char* label, std::function<void()> run) {
    AppTableCellActionMeta entry;
    entry.label = label;
    entry.icon = Glyph::bin;
    // An empty std::function tests as false, so a caller that passes {} gets the disabled entry.
    if (run) {
        // The pressed row is dropped here: these actions work on the screen as a whole, so `run`
        // takes no argument.
        entry.onTap = [run = std::move(run)](const TableRow&) { run(); };
    } else {
        entry.enabled = false;
        entry.tooltip = "Not_available";
        // The disabled entry still gets a callable handler, so onTap is set on both paths.
        entry.onTap = [](const TableRow&) {};
    }
    return entry;
}

// Shows the position of the row, not a field of the record, so there is nothing to search for and
// its search is switched off.
AppTableColumnMeta numberColumn() {
    AppTableColumnMeta number = readOnlyColumn("", "#", K::rowIndex, 40);
    number.disableSearch = true;
    return number;
}

// The label map is attached here so that both grids show gender the same way. Without a width,
// nullopt is passed on to readOnlyColumn().
AppTableColumnMeta genderColumn(std::string key, std::optional<double> width = std::nullopt) {
    AppTableColumnMeta gender = readOnlyColumn(std::move(key), "Gender", K::string, width);
    gender.labels = genderMap();
    return gender;
}

// Service and payment status share one label map; callers vary the key, the heading and the width.
AppTableColumnMeta statusColumn(std::string key, std::string label, double width) {
    AppTableColumnMeta status = readOnlyColumn(std::move(key), std::move(label), K::status, width);
    status.labels = statusMap();
    return status;
}

AppFormField* detailsField(const QString& label, const QString& name, QWidget* parent) {
    AppFormField::Options options;
    options.label = label;
    auto* field = new AppFormField(std::move(options), nullptr, parent);
    field->setObjectName(name);
    return field;
}

} // namespace vaccination_detail
namespace vd = vaccination_detail;

// Makes the card without a table, because the table's description comes from the derived class,
// whose constructor must call showGrid(). The signal is connected before that, so render() has to
// cope with a missing table.
EnrolledPlanGrid::EnrolledPlanGrid(QWidget* parent, const char* titleKey, const char* cardName) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate(titleKey), nullptr, theme::cardPadding(), this);
    card_->setObjectName(QString::fromLatin1(cardName));
    column->addWidget(card_, 1);
    connect(&provider_, &EnrolledPatientProvider::changed, this, &EnrolledPlanGrid::render);
}

// Left to the QWidget destructor, the card would be deleted after provider_ and meta_, because
// members are destroyed before the base class cleans up its children.
EnrolledPlanGrid::~EnrolledPlanGrid() {
    // The grid's callbacks reach the holder: the grid goes first.
    delete card_;
    // With table_ cleared, render() returns at once if the provider signals again during its own
    // destruction.
    card_ = nullptr;
    table_ = nullptr;
}

// The description is shared: this object keeps meta_ and the table is built from the same pointer,
// so render() can change the page later without making a new table. The closing render() applies
// the provider's current page now instead of waiting for its next signal.
void EnrolledPlanGrid::showGrid(std::shared_ptr<AppTableMeta> meta, const char* tableName, bool divider) {
    meta_ = std::move(meta);
    AppTable::Options options;
    options.showDivider = divider;
    table_ = new AppTable(meta_, std::move(options), card_);
    table_->setObjectName(QString::fromLatin1(tableName));
    card_->setChild(table_);
    render();
}

// The grid shows the holder's page; it has no rows to page through.
void EnrolledPlanGrid::render() {
    if (!table_) return;
    // The page is written before the pager is refreshed, so that the refresh finds the new number.
    // The pager is checked first because pagination() may return null.
    meta_->page = provider_.page();
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

PreventiveImmunizationProfile::PreventiveImmunizationProfile(QWidget* parent)
    : EnrolledPlanGrid(parent, "Immunization_profile", "immunizationProfileCard") {
    setObjectName(QStringLiteral("preventiveImmunizationProfile"));
    showGrid(tableMeta(), "immunizationProfileTable", true);
}

std::shared_ptr<AppTableMeta> PreventiveImmunizationProfile::tableMeta() {
    using vd::K;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    // Taken from the provider so that a page of the grid and a page of the provider hold the same
    // number of records; with different sizes the shared page number would point at different
    // records.
    meta->itemCount = EnrolledPatientProvider::kPageSize;
    // The callbacks are stored in the shared description, which may outlive the screen. A QPointer
    // turns null when the screen is destroyed, where a captured `this` would dangle.
    const QPointer<PreventiveImmunizationProfile> self(this);
    meta->rowActions = [self](const TableRow&) {
        std::vector<AppTableCellActionMeta> entries;
        // The page is read when the entry is pressed, not when the menu is built, so the dialog
        // gets the page that is current at that moment.
        entries.push_back(vd::rowEntry("View_full_certificate", [self] {
            if (!self) return;
            (void)openDialogFrom(self.data(), preventive_dialogs::kImmunizationCertificate,
                                 Json{{"page", self->provider().page()}});
        }));
        entries.push_back(vd::rowEntry("Add_immunization_profile", {}));
        return entries;
    };
    meta->columns = {
        {0, vd::numberColumn()},
        {1, readOnlyColumn("id", "Patient_ID", K::string, 180)},
        {2, readOnlyColumn("patientLastName", "Last_name", K::string, 90)},
        {3, readOnlyColumn("patientFirstName", "First_name", K::string, 90)},
        {4, readOnlyColumn("patient/id", "National_ID", K::string, 160)},
        // The birth date, beside the age.
        {5, readOnlyColumn("birthDate", "DOB")},
        {6, readOnlyColumn("age", "Age")},
        {7, vd::genderColumn("patient/gender")},
    };
    return meta;
}

VaccineDetails::VaccineDetails(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vaccineDetails"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.lg);
    // The order of insertion is what fields() reports: index 0 is the questionnaire, 1 the package
    // and 2 to 4 the consent lines.
    fields_.push_back(vd::detailsField(translate("Асуумж"), QStringLiteral("vaccineQuestionnaire"), this));
    fields_.push_back(vd::detailsField(translate("check-up package"), QStringLiteral("vaccinePackage"), this));
    // Runs while the list holds just the first two fields. The consent fields join it later and
    // sit in their own boxes, so this loop must stay ahead of them.
    for (AppFormField* field : fields_) column->addWidget(field);

    // The consent row: its text beside three unlabelled lines. It grows to hold the three boxes.
    auto* consent = new QWidget(this);
    consent->setObjectName(QStringLiteral("vaccineConsentRow"));
    consent->setMaximumWidth(vd::kConsentRowWidth);
    // A minimum, not a fixed height: three boxes of 50 already need 150 plus two gaps, more than
    // the 100 set here.
    consent->setMinimumHeight(vd::kConsentRowHeight);
    auto* row = new QHBoxLayout(consent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.lg);
    auto* text = new QLabel(translate("Үйлчлүүлэгчийн зөвшөөрөл бөглөх"), consent);
    text->setObjectName(QStringLiteral("vaccineConsentText"));
    text->setWordWrap(true);
    // The text takes the width the boxes leave: at the full 1000 that is 800 less the gap between
    // them.
    row->addWidget(text, 1);
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(t.space.xs);
    for (int i = 0; i < 3; ++i) {
        auto* box = new QWidget(consent);
        box->setObjectName(QStringLiteral("vaccineConsentBox"));
        box->setFixedSize(vd::kConsentBoxWidth, vd::kConsentBoxHeight);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        AppFormField* field = vd::detailsField(QString(), QStringLiteral("vaccineConsentLine%1").arg(i + 1), box);
        boxLayout->addWidget(field);
        fields_.push_back(field);
        lines->addWidget(box);
    }
    row->addLayout(lines);
    column->addWidget(consent);
    // Takes up the spare height, so the fields stay together at the top.
    column->addStretch(1);
}

VaccineEnroll::VaccineEnroll(QWidget* parent)
    : EnrolledPlanGrid(parent, "Immunization_patient_list", "vaccineEnrollCard") {
    setObjectName(QStringLiteral("vaccineEnroll"));
    showGrid(tableMeta(), "vaccineEnrollTable", false);
}

std::shared_ptr<AppTableMeta> VaccineEnroll::tableMeta() {
    using vd::K;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->itemCount = EnrolledPatientProvider::kPageSize;
    meta->tableKey = "preventive_vaccine_enroll_table";
    const QPointer<VaccineEnroll> self(this);
    meta->rowActions = [self](const TableRow&) {
        // Nothing schedules, shows or records a vaccination yet.
        return std::vector<AppTableCellActionMeta>{
            vd::rowEntry("Schedule_next_visit", {}),
            vd::rowEntry("View_detail", {}),
            vd::rowEntry("Record_adverse_reaction", {}),
            vd::rowEntry("View_certificate", {}),
            vd::rowEntry("Start",
                         [self] {
                             // QCoro tasks start running when called, so the dialog opens although
                             // the returned task is dropped. The screen is checked first, as it
                             // may be gone by the time of the press.
                             if (self) (void)self->showFinishDialog();
                         }),
            vd::rowEntry("Cancel",
                         [self] {
                             if (self) (void)self->showCancelDialog();
                         }),
        };
    };
    // The column numbers are not a running count: 1, 9, 13 and 14 are absent and 15 is listed
    // between 10 and 11, which gives twelve columns in all.
    meta->columns = {
        {0, vd::numberColumn()},
        {2, readOnlyColumn("patientId", "Patient_ID", K::string, 180)},
        {3, readOnlyColumn("patientLastName", "Last_name")},
        {4, readOnlyColumn("patientFirstName", "First_name", K::string, 90)},
        {5, readOnlyColumn("patient/rdNumber", "National_ID", K::string, 145)},
        {6, readOnlyColumn("age", "Age")},
        {7, vd::genderColumn("patient/gender")},
        {8, readOnlyColumn("vaccineType", "Vaccine_type", K::string, 110)},
        {10, readOnlyColumn("requestedDoctorName", "Requested_doctor_name", K::string, 230)},
        {15, vd::statusColumn("serviceStatus", "Service_status", 160)},
        {11, vd::statusColumn("paymentStatus", "Payment_status", 140)},
        {12, readOnlyColumn("dateTime", "DateTime", K::datetime, 160)},
    };
    return meta;
}

// Opened by its registered name with an empty argument object, while the start-of-day dialog is
// constructed directly.
QCoro::Task<void> VaccineEnroll::showCancelDialog() {
    co_await openDialogFrom(this, preventive_dialogs::kVaccineEnrollCancel, Json::object());
}

QCoro::Task<void> VaccineEnroll::showFinishDialog() { co_await showModal(new VaccineEnrollStartTodayDialog(this)); }

VaccineEnrollStartTodayDialog::VaccineEnrollStartTodayDialog(QWidget* parent)
    : DivavEduvAlertDialog(parent, translate("Screening check list")) {
    setObjectName(QStringLiteral("vaccineEnrollStartTodayDialog"));
    setBarrierDismissible(true);
    // The dialog does not wait for its provider, so the loading state is switched off straight
    // away.
    setLoading(false);
}

} // namespace his

#include "moc_vaccination_screens.cpp"
