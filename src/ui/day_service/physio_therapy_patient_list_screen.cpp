/*
 * Runs the working list of physiotherapy patients: an editable grid with a side panel for the
 * selected row. New and edited rows, the selection and cancellations go to the screen's provider,
 * whose changed signal queues render(); that fetches the grid again and refills, shows or hides
 * the panel. Other row actions open the update dialog or navigate with a plan made from the row's
 * patient, and patients handed over to the screen's path open the enrolment dialog. The update
 * dialog works the same way on a provider of its own, with its form and service rows reporting to
 * it.
 */
#include "ui/day_service/physio_therapy_patient_list_screen.h"

#include <cstdint>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/hand_over_watcher.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/base_filter.h"
#include "core/base/clock.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/keyed_lines.h"
#include "ui/common/table/app_table.h"
#include "ui/day_service/day_service_finish_dialog.h"
#include "ui/day_service/day_service_screen.h"
#include "ui/day_service/physio_therapy_enroll_dialog.h"
#include "ui/theme/physio_palette.h"
#include "ui/theme/theme.h"

namespace his {

// Keyed by the status codes of the episodes. episodeStatusColumn() lists the same seven codes with
// their texts, so a new status needs an entry in both tables. The finished patients' grid takes
// its colours from here too.
ColorTable physioEpisodeStatusColours() {
    return ColorTable({{"cancelled", material::kRed},
                       {"entered_in_error", material::kRed},
                       {"active", material::kAmber},
                       {"planned", std::uint32_t(theme::physio::episodePlanned)},
                       {"finished", material::kGreen},
                       {"onhold", std::uint32_t(theme::physio::episodeOnHold)},
                       {"waitlist", std::uint32_t(theme::physio::episodeWaitlist)}});
}

namespace {
namespace HIS_LOCAL {

// PhysioTherapyFinishedPatientScreen::kDetailsPath holds the same route; a change to one has to be
// made to the other.
constexpr const char* kDetailsPath = "/physio-therapy-patient-details";
constexpr const char* kPlannerPath = "/physio-therapy-appointment";
constexpr std::int64_t kAppointmentLeadSeconds = 777'600;  // nine days
constexpr const char* kSampleNumber = "99112233445";
constexpr int kNotesLines = 4;
constexpr int kAvatarSize = 64;

using K = EnumTableColumnType;

// A width of nullopt fixes no width for the column. The editable flag is set per column, beside
// the editable switch of the whole table in tableMeta().
AppTableColumnMeta column(std::string key, std::string label, K type, std::optional<double> width, bool editable) {
    AppTableColumnMeta c;
    c.key = std::move(key);
    c.label = std::move(label);
    c.type = type;
    c.width = width;
    c.editable = editable;
    return c;
}

// The four ward types go into two tables with the pair turned round: options hold text then code,
// for choosing in the dropdown, and labels hold code then text, for showing a stored code. Both
// are filled in one loop so that they can't drift apart. The texts are translated when the column
// is built, so a later change of language needs new columns.
AppTableColumnMeta wardTypeColumn() {
    AppTableColumnMeta c = column("type", "Ward_type", K::dropdown, 100, true);
    std::vector<DropdownItem> options;
    std::vector<std::pair<std::string, QString>> labels;
    for (const char* code : {physio_ward::kRehabilitation, physio_ward::kPalliativeCare, physio_ward::kLongTermCare,
                             physio_ward::kTraditionalMedicine}) {
        options.emplace_back(translate(code), QString::fromLatin1(code));
        labels.emplace_back(code, translate(code));
    }
    c.options = std::move(options);
    c.labels = TextCodeTable(std::move(labels));
    return c;
}

AppTableColumnMeta episodeStatusColumn() {
    AppTableColumnMeta c = column("status", "Episode_care_status", K::status, std::nullopt, false);
    c.labels = TextCodeTable({{"cancelled", translate("Cancelled")},
                              {"entered_in_error", translate("Entered_in_error")},
                              {"active", translate("Active")},
                              {"planned", translate("Planned")},
                              {"finished", translate("Finished")},
                              {"onhold", translate("On_hold")},
                              {"waitlist", translate("Waitlist")}});
    c.colors = physioEpisodeStatusColours();
    return c;
}

AppTableCellActionMeta rowAction(const char* label, TableRowCallback run) {
    AppTableCellActionMeta action;
    action.label = label;
    action.icon = Glyph::bin;
    action.width = 40;
    action.height = 40;
    action.iconSize = 20;
    action.onTap = std::move(run);
    return action;
}

// Wrapping lets a long name or number take more lines, as the panel has a fixed width and can't
// grow sideways.
QLabel* panelText(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

} // namespace HIS_LOCAL
} // namespace

// --- the side panel

PhysioTherapyPatientInfoSidebar::PhysioTherapyPatientInfoSidebar(std::function<void(const std::string&)> onSave,
                                                                 std::function<void()> onClose, QWidget* parent)
    : AppCard(nullptr, translate("Patient_info"),
              new AppIconButton(Glyph::clear, [this] {
                  // This button is made for the base class constructor, before onClose_ exists.
                  // The lambda reads the member only when clicked, and by then the panel is
                  // complete.
                  if (onClose_) onClose_();
              }),
              theme::cardPadding(), parent),
      onSave_(std::move(onSave)), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("physioPatientInfoSidebar"));
    setFixedWidth(kWidth);
    const auto& t = theme::current();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);
    column->addWidget(new AppDivider(1, body));

    auto* who = new QWidget(body);
    auto* whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    whoRow->setSpacing(t.space.md);
    avatar_ = new AppCircleAvatar({.size = HIS_LOCAL::kAvatarSize}, who);
    avatar_->setObjectName(QStringLiteral("physioPatientInfoAvatar"));
    whoRow->addWidget(avatar_, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(t.space.xs);
    name_ = HIS_LOCAL::panelText(QString(), "physioPatientInfoName", who);
    name_->setFont(theme::fontFor(t, t.titleMedium));
    lines->addWidget(name_);
    lines->addWidget(HIS_LOCAL::panelText(QString::fromLatin1(HIS_LOCAL::kSampleNumber), "physioPatientInfoPhone", who));
    rdNumber_ = HIS_LOCAL::panelText(QString(), "physioPatientInfoRdNumber", who);
    lines->addWidget(rdNumber_);
    age_ = HIS_LOCAL::panelText(QString(), "physioPatientInfoAge", who);
    lines->addWidget(age_);
    whoRow->addLayout(lines, 1);
    column->addWidget(who);

    auto* form = new QWidget(body);
    // Stays empty here: showRow() puts the status, date and notes fields into this layout and
    // replaces them for each row it shows.
    fields_ = new QVBoxLayout(form);
    fields_->setContentsMargins(0, 0, 0, 0);
    fields_->setSpacing(t.space.md);
    column->addWidget(form);
    column->addStretch(1);

    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        if (onSave_) onSave_(chosenStatus());
        co_return;
    }, body);
    save_->setObjectName(QStringLiteral("physioPatientInfoSave"));
    column->addWidget(save_);
    setChild(body);
}

void PhysioTherapyPatientInfoSidebar::showRow(const PhysioTherapy& row) {
    const std::optional<Patient>& patient = row.patient;
    avatar_->setImage(QString::fromStdString(patient ? patient->imagePath.value_or("") : std::string()));
    // Trimmed first, so a name made only of spaces counts as empty and gives the placeholder, just
    // as a row without a patient does.
    const QString name = patient ? QString::fromStdString(patient->fullName()).trimmed() : QString();
    name_->setText(name.isEmpty() ? QStringLiteral("Patient name") : name);
    rdNumber_->setText(QString::fromStdString(patient ? patient->rdNumber.value_or("") : std::string()));
    // A hidden label takes no room in the layout, so a patient without a number leaves no gap
    // between the lines.
    rdNumber_->setVisible(!rdNumber_->text().isEmpty());
    const QString age = patient && patient->age ? QString::number(*patient->age) : QString();
    age_->setText(age + QStringLiteral(" настай"));

    // The status, date and notes start again for each row.
    chosen_.reset();
    // The fields are replaced rather than reset. deleteLater() frees them only when control is
    // back in the event loop, so each is first taken out of the layout and hidden; otherwise the
    // old and new fields would show together until then. On the first call there is nothing to
    // remove.
    for (QWidget* old : {static_cast<QWidget*>(status_), static_cast<QWidget*>(date_), static_cast<QWidget*>(notes_)})
        if (old) {
            fields_->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    QWidget* host = fields_->parentWidget();
    AppDropdown::Options look;
    look.label = translate("Status");
    look.width = kWidth - 48;
    status_ = new AppDropdown({DropdownItem(QStringLiteral("Done"), QStringLiteral("DONE")),
                               DropdownItem(QStringLiteral("Not Done"), QStringLiteral("NOT_DONE")),
                               DropdownItem(QStringLiteral("Cancelled"), QStringLiteral("CANCELLED"))},
                              [this](const std::optional<QString>& value) {
                                  // The code is kept, not the shown text: choosing "Not Done"
                                  // stores NOT_DONE. Clearing the dropdown empties chosen_, which
                                  // puts chosenStatus() back on its default.
                                  if (value) chosen_ = value->toStdString();
                                  else chosen_.reset();
                              },
                              look, nullptr, host);
    status_->setObjectName(QStringLiteral("physioPatientInfoStatus"));
    fields_->addWidget(status_);
    AppDatePicker::Options day;
    day.label = translate("Date");
    day.selectedDate = Clock::now();
    date_ = new AppDatePicker(std::move(day), nullptr, host);
    date_->setObjectName(QStringLiteral("physioPatientInfoDate"));
    fields_->addWidget(date_);
    AppInputField::Options notes;
    notes.label = translate("Notes");
    notes.hintText = translate("Note");
    notes.maxLines = HIS_LOCAL::kNotesLines;
    notes_ = new AppInputField(std::move(notes), nullptr, host);
    notes_->setObjectName(QStringLiteral("physioPatientInfoNotes"));
    fields_->addWidget(notes_);
}

// A save with the status left untouched or cleared counts as kDone, so onSave_ gets a status in
// every case.
std::string PhysioTherapyPatientInfoSidebar::chosenStatus() const {
    return chosen_.value_or(PhysioTherapyAppointmentListProvider::kDone);
}

// --- the plan update dialog

PhysioTherapyUpdateAppointmentDialog::PhysioTherapyUpdateAppointmentDialog(QWidget* parent,
                                                                           PhysioTherapyModelDemoModel plan,
                                                                           std::function<void()> onSaved)
    : DivavEduvAlertDialog(parent, translate("Update_appointment")), provider_(std::move(plan)),
      onSaved_(std::move(onSaved)) {
    setObjectName(QStringLiteral("physioUpdateAppointmentDialog"));
    setBodyWidthFactor(0.6);
    const auto& t = theme::current();
    QWidget* page = body();

    QStringList wards;
    for (const std::string& code : physio_form::wardTypes()) wards << QString::fromStdString(code);
    // The order is part of the contract: counting from zero, the end date is at 4 and the length
    // at 5. The code below sets the end date through index 4, and render() finds the length at
    // kLength - 1, so moving or inserting a field here means changing those lookups.
    fields_ = {
        FormDescription::make({{"type", QStringLiteral("dropdown")},
                               {"label", translate("Ward_type")},
                               {"id", physio_form::kWardType},
                               {"options", wards},
                               {"selected", QStringLiteral("0")},
                               {"reportPosition", true}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Doctor")},
                               {"id", physio_form::kDoctor},
                               {"value", provider_.doctorText()},
                               {"isEnabled", false}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Diagnosis")},
                               {"id", physio_form::kDiagnosis},
                               {"value", QString()},
                               {"isEnabled", false}}),
        FormDescription::make({{"type", QStringLiteral("date")},
                               {"label", translate("Start_date")},
                               {"id", physio_form::kStartDate},
                               {"value", provider_.startText()}}),
        FormDescription::make({{"type", QStringLiteral("date")},
                               {"label", translate("End_date")},
                               {"id", physio_form::kEndDate}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Length_of_duration")},
                               {"id", physio_form::kLength},
                               {"value", provider_.lengthText()},
                               {"isEnabled", false}}),
    };
    // A plan without an end date leaves the field with no value entry at all. This has to come
    // before the form is built from the descriptions.
    if (const auto end = provider_.endText()) fields_[4]->set(QStringLiteral("value"), *end);
    AppFormGenerator::Options o;
    o.columnCount = 2;
    o.required = false;
    // Edits go to the provider and not straight to other fields. The length can't be typed in; it
    // is worked out by the provider and comes back through render().
    o.onChanged = [this](const FormValueMap& values) { provider_.onChangeValues(values); };
    form_ = new AppFormGenerator(fields_, std::move(o), page);
    form_->setObjectName(QStringLiteral("physioUpdateForm"));
    addChild(form_);

    auto* heading = new QLabel(translate("Services"), page);
    heading->setFont(theme::fontFor(t, t.titleMedium));
    addChild(heading);
    auto* lines = new QWidget(page);
    linesLayout_ = new QVBoxLayout(lines);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(t.space.sm);
    addChild(lines);
    auto* addLine = new QWidget(page);
    auto* addRow = new QHBoxLayout(addLine);
    addRow->setContentsMargins(0, 0, 0, 0);
    auto* add = new AppIconButton(Glyph::plus, [this] { provider_.onAddMoreService(); }, addLine);
    add->setObjectName(QStringLiteral("physioUpdateAddService"));
    addRow->addWidget(add);
    addRow->addWidget(new QLabel(translate("Add_more"), addLine));
    addRow->addStretch(1);
    addChild(addLine);

    // Nothing of the changed plan is kept anywhere: "Save" closes.
    auto* save = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        // The callback runs before leave(), so its work is done by the time the dialog hands back
        // true to whoever awaits open().
        const auto onSaved = onSaved_;
        if (onSaved) onSaved();
        leave(QVariant(true));
        co_return;
    });
    save->setObjectName(QStringLiteral("physioUpdateSave"));
    setActions({save});

    // The constructor makes no service rows itself: the first render() below creates them, and
    // later changes of the provider go through the same method.
    connect(&provider_, &PhysioTherapyAppointmentUpdateProvider::changed, this,
            &PhysioTherapyUpdateAppointmentDialog::render);
    render();
}

// Builds the widget for one service row. The key identifies the row for as long as it exists,
// while its position can shift, so the handler keeps the key and asks indexOf() each time. With
// keys 3 and 7, row 7 is at position 1; were row 3 taken out, the same handler would find it at 0.
PhysioTherapyUpdateAppointmentDialog::Line PhysioTherapyUpdateAppointmentDialog::makeLine(int key) {
    Line line;
    line.widget = new QWidget(this);
    line.widget->setObjectName(QStringLiteral("physioUpdateServiceRow"));
    auto* row = new QHBoxLayout(line.widget);
    row->setContentsMargins(0, 0, 0, 0);
    QString service;
    QString day;
    // A negative position means the provider has no row for this key; the form then starts with
    // both fields empty instead of reading outside the list.
    if (const int at = provider_.indexOf(key); at >= 0) {
        service = provider_.serviceRows()[std::size_t(at)].service;
        day = provider_.serviceRows()[std::size_t(at)].day;
    }
    AppFormGenerator::Options o;
    o.columnCount = 3;
    o.required = false;
    o.onChanged = [this, key](const FormValueMap& values) {
        // An empty report carries nothing to store, so it is dropped before it reaches the row's
        // service and day.
        if (values.empty()) return;
        provider_.onUpdateService(provider_.indexOf(key), values);
    };
    line.form = new AppFormGenerator(physioServiceFields(service, day), std::move(o), line.widget);
    row->addWidget(line.form, 1);
    AppIconButton::Options red;
    red.colorRole = &theme::Tokens::danger;
    auto* cancel = new AppIconButton(Glyph::clear, [this] {
        (void)DayServiceFinishDialog::open(this, provider_.plan().patient.value_or(Patient()), [] {});
    }, red, line.widget);
    cancel->setObjectName(QStringLiteral("physioUpdateCancelService"));
    row->addWidget(cancel);
    return line;
}

void PhysioTherapyUpdateAppointmentDialog::render() {
    FormDescription& length = *fields_[std::size_t(physio_form::kLength - 1)];
    // The plan form is rebuilt only when the length text differs. Each change of the provider ends
    // up here, so without the test adding a service would also rebuild the plan fields, even with
    // the length unchanged. The description gets its new value first because rebuild() works from
    // it; doing it the other way round would show the old length.
    if (length.get<QString>(QStringLiteral("value")) != provider_.lengthText()) {
        length.set(QStringLiteral("value"), provider_.lengthText());
        form_->rebuild();
    }
    // Widgets are matched to service rows by key, and makeLine() supplies the widget for a key.
    // That is why makeLine() takes a key and not a position.
    syncKeyedLines(lines_, provider_.serviceRows(), linesLayout_, [this](int key) { return makeLine(key); });
}

// Takes a position, unlike makeLine(): the position is turned into a line through the provider's
// current rows, and where there is no such line the result is nullptr.
AppFormGenerator* PhysioTherapyUpdateAppointmentDialog::rowForm(int row) const {
    const auto* line = keyedLineAt(lines_, provider_.serviceRows(), row);
    return line ? line->form : nullptr;
}

// The caller awaits the dialog's result, which is true after "Save". No work is attached to saving
// here, so the callback is empty.
QCoro::Task<std::optional<bool>> PhysioTherapyUpdateAppointmentDialog::open(QWidget* parent,
                                                                            PhysioTherapyModelDemoModel plan) {
    return showModalBool(new PhysioTherapyUpdateAppointmentDialog(parent, std::move(plan), [] {}));
}

// --- the screen

PhysioTherapyPatientListScreen::PhysioTherapyPatientListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("physioTherapyPatientListScreen"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.lg);

    card_ = new AppCard(nullptr, translate("Patient_list"), nullptr, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("physioPatientListCard"));
    // A default PhysioTherapy serves as the pattern for the row the grid adds, so a new entry has
    // the same fields as the loaded ones.
    AppTable::Options options;
    options.newRow = TableRow::of(PhysioTherapy{});
    table_ = new AppTable(tableMeta(), std::move(options), card_);
    table_->setObjectName(QStringLiteral("physioPatientListTable"));
    card_->setChild(table_);
    row->addWidget(card_, 1);

    // "Start" in the grid selects a row in provider_, and these two callbacks act on that
    // selection: the panel passes a status but no row. Whether the panel is visible is left to
    // render().
    sidebar_ = new PhysioTherapyPatientInfoSidebar([this](const std::string& status) { provider_.save(status); },
                                                   [this] { provider_.removeSelected(); }, this);
    sidebar_->hide();
    row->addWidget(sidebar_, 0, Qt::AlignTop);

    // Without application providers there is nothing to watch, and the screen runs without
    // hand-over. The watcher is a child of the screen and so goes with it.
    if (AppProviders* providers = AppProviders::current()) {
        const QPointer<PhysioTherapyPatientListScreen> self(this);
        handOver_ = new HandOverWatcher(providers->app(), kPath,
                                        [self](std::vector<Patient> patients) {
                                            if (self) (void)self->showEnrollDialog(std::move(patients));
                                        },
                                        this);
    }
    // The grid hands its new and edited rows over from inside its own handlers: the rows are
    // shown again once those are through.
    connect(&provider_, &PhysioTherapyAppointmentListProvider::changed, this, [this] {
        // The screen is the context object, so Qt drops a queued call if the screen is destroyed
        // first. render() reads the provider when it runs, not when the signal came, so several
        // changes in a row still end with the latest state on show.
        QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
    });
    render();
}

// Left to Qt, child widgets would be deleted in the base class destructor, when provider_ and the
// other members are already gone. Deleting the card here takes the table with it while they still
// exist.
PhysioTherapyPatientListScreen::~PhysioTherapyPatientListScreen() {
    // The table's callbacks reach this screen: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> PhysioTherapyPatientListScreen::tableMeta() {
    using HIS_LOCAL::column;
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->tableKey = kTableKey;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = true;
    meta->itemCount = kRowsPerPage;
    meta->editable = true;
    // The name is the one patient cell that can be edited, by searching for a patient. Number, age
    // and gender are read from the same patient entry and so are closed to typing.
    AppTableColumnMeta patient = column("patient/fullName", "Patient_name", K::autoComplete, std::nullopt, true);
    patient.search = [](QString text) { return AutoCompleteFunctions::searchPatient(std::move(text)); };
    AppTableColumnMeta age = column("patient/age", "Age", K::string, 60, false);
    age.summary = TableSummaryFunction::sum;
    AppTableColumnMeta gender = column("patient/gender", "Gender", K::string, 100, false);
    gender.labels = genderMap();
    meta->columns = {
        {0, column("appointment/dateTime", "Booking_time", K::datetime, std::nullopt, true)},
        {1, column("patient/rdNumber", "National_id", K::string, 120, false)},
        {2, std::move(patient)},
        {3, std::move(age)},
        {4, std::move(gender)},
        {5, HIS_LOCAL::wardTypeColumn()},
        {6, column("total", "Total_no_of_episode", K::string, std::nullopt, true)},
        {7, column("current", "Current_no_of_episode", K::string, std::nullopt, true)},
        {8, HIS_LOCAL::episodeStatusColumn()},
    };
    const QPointer<PhysioTherapyPatientListScreen> self(this);
    // The grid pages through the screen's own rows.
    meta->fetch = [self](BaseFilter filter) {
        // The list is built anew for each request, so a fetch after a change sees the current
        // rows. localPageSource() returns a function, which is called at once with the filter to
        // cut out the wanted page. If the screen is gone, the page is empty.
        TableRows rows;
        if (self)
            for (const PhysioTherapy& row : self->provider_.rows()) rows.push_back(TableRow::of(row));
        return localPageSource(std::move(rows))(std::move(filter));
    };
    meta->onCreate = [self](const Json& values) {
        if (self) self->provider_.addNewAppointment(values);
    };
    meta->onUpdate = [self](const std::string& id, const Json& values) {
        if (self) self->provider_.updateAppointment(id, values);
    };
    meta->onDoubleTap = onRow<PhysioTherapy>([self](const PhysioTherapy& row) {
        if (self) self->viewDetails(row);
    });
    meta->rowActions = [self](const TableRow&) {
        using HIS_LOCAL::rowAction;
        // Wraps an action so that it gets the typed row and a live screen, and does nothing once
        // the screen is gone. The actions below take the screen as a parameter instead of
        // capturing it, which keeps that test in one place.
        const auto on = [self](auto run) {
            return onRow<PhysioTherapy>([self, run](const PhysioTherapy& row) {
                if (self) run(*self, row);
            });
        };
        using S = PhysioTherapyPatientListScreen;
        // The dialog actions start a coroutine and discard its task: the click handler returns at
        // once while the dialog stays open. "Cancel" and "Discharge" share a dialog and differ
        // only in the flag.
        return std::vector<AppTableCellActionMeta>{
            rowAction("View_details", on([](S& s, const PhysioTherapy& row) { s.viewDetails(row); })),
            rowAction("Start", on([](S& s, const PhysioTherapy& row) { s.provider_.select(row); })),
            rowAction("Update", on([](S& s, const PhysioTherapy& row) { (void)s.showUpdateDialog(row); })),
            rowAction("Cancel", on([](S& s, const PhysioTherapy& row) { (void)s.showCancelDialog(row, false); })),
            rowAction("Discharge", on([](S& s, const PhysioTherapy& row) { (void)s.showCancelDialog(row, true); })),
            rowAction("Make_appointment", on([](S& s, const PhysioTherapy& row) { s.makeAppointment(row); })),
        };
    };
    return meta;
}

void PhysioTherapyPatientListScreen::render() {
    if (table_) (void)table_->holder().fetchData();
    const auto& selected = provider_.selected();
    if (selected) {
        // The panel is refilled only for another row or when it was hidden. With row 5 open, an
        // edit elsewhere in the grid finds rowId 5 again and leaves the chosen status and typed
        // notes alone; selecting row 8 starts them afresh. Closing the panel doesn't clear rowId,
        // so without the visibility test reopening row 5 would show the earlier entries.
        const bool another = !sidebar_->isVisible() || sidebar_->property("rowId").toLongLong() != selected->id;
        if (another) sidebar_->showRow(*selected);
        sidebar_->setProperty("rowId", qlonglong(selected->id));
    }
    // Comes after the filling, so the panel never appears with the previous row's data. With
    // nothing selected it is hidden.
    sidebar_->setVisible(selected.has_value());
}

// Only the patient is taken from the row; the rest of the plan comes from samplePlan() with the
// current time.
void PhysioTherapyPatientListScreen::viewDetails(const PhysioTherapy& row) {
    DayServiceScreen::navigateTo(QString::fromLatin1(HIS_LOCAL::kDetailsPath), physioPlanArgument(samplePlan(row.patient, Clock::now())));
}

// The row is a reference that may not outlive the wait for the dialog. It is read only to build
// the plan, before the coroutine first suspends; code added after the co_await would need a copy.
QCoro::Task<void> PhysioTherapyPatientListScreen::showUpdateDialog(const PhysioTherapy& row) {
    (void)co_await PhysioTherapyUpdateAppointmentDialog::open(this, samplePlan(row.patient, Clock::now()));
}

QCoro::Task<void> PhysioTherapyPatientListScreen::showCancelDialog(const PhysioTherapy& row, bool discharge) {
    const QPointer<PhysioTherapyPatientListScreen> self(this);
    // The callback has to ask the dialog for its outcome but must be passed to the dialog's
    // constructor, before there is a pointer to it. It shares this slot instead, which is filled
    // right after construction. The slot holds a QPointer, so it neither owns the dialog nor
    // dangles once it is deleted. The row is captured by value because the callback runs after
    // this method has suspended.
    auto dialogSlot = std::make_shared<QPointer<DayServiceFinishDialog>>();
    auto* dialog = new DayServiceFinishDialog(this, row.patient.value_or(Patient()), [self, dialogSlot, row, discharge] {
        if (!self) return;
        // An episode is finished only if both hold: the action was "Discharge" and the dialog's
        // outcome is kFinished. "Cancel" with the outcome kFinished still gives kCancelled, as
        // does "Discharge" with another outcome or with the dialog already gone.
        const bool finished = *dialogSlot && (*dialogSlot)->provider().outcome() == DayServiceFinishProvider::kFinished;
        const std::string status = discharge && finished ? PhysioTherapyAppointmentListProvider::kFinished
                                                         : PhysioTherapyAppointmentListProvider::kCancelled;
        self->provider_.cancelTherapy(row, status);
    });
    *dialogSlot = dialog;
    dialog->setBarrierDismissible(true);
    (void)co_await showModalBool(dialog);
}

void PhysioTherapyPatientListScreen::makeAppointment(const PhysioTherapy& row) {
    // The plan is based on a moment nine days back: 777,600 seconds divided by 86,400 a day is 9,
    // so on the 20th it is made for the 11th at the same time of day.
    PhysioTherapyModelDemoModel plan = samplePlan(row.patient, Clock::now().addSeconds(-HIS_LOCAL::kAppointmentLeadSeconds));
    // samplePlan() may fill in a practitioner and an end date; both are cleared so that the
    // planner receives a plan with neither.
    plan.practitioner.reset();
    plan.endDate.reset();
    DayServiceScreen::navigateTo(QString::fromLatin1(HIS_LOCAL::kPlannerPath), physioPlanArgument(plan));
}

QCoro::Task<void> PhysioTherapyPatientListScreen::showEnrollDialog(std::vector<Patient> patients) {
    // An empty hand-over opens nothing, as the dialog would have no patient to show. The list is
    // taken by value, so the coroutine has its own copy and doesn't depend on the caller's.
    if (patients.empty()) co_return;
    std::function<void()> onEnrolled = [] {};
    (void)co_await PhysioTherapyEnrollPatientDialog::open(this, std::move(patients), std::move(onEnrolled));
}

} // namespace his

#include "moc_physio_therapy_patient_list_screen.cpp"
