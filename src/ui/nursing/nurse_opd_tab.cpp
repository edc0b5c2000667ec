/*
 * Shows a paged table of appointments and, for a selected one, a side panel with the patient's
 * profile and a vital-sign form. The provider holds the page, the rows, the selection and the
 * panel's width; table callbacks and drags change it, and its changed signal brings render(),
 * which copies that state into the widgets. The row actions confirm an arrival through the
 * provider or open dialogs in coroutines. Adding a note repeats the search, and a saved vital-sign
 * form fetches the clinical values again. Callbacks and coroutines that may outlast the tab reach
 * it through a QPointer and check it first.
 */
#include "ui/nursing/nurse_opd_tab.h"

#include <functional>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/dialog_key.h"
#include "core/app/dialogs/appointment_dialogs.h"
#include "core/app/dialogs/patient_dialogs.h"
#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/directory/reference_records.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/visit_lookups.h"
#include "core/lookup/work_list_tabs.h"
#include "core/store/color_tables.h"
#include "core/store/injector.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/appointment/appointment_popups.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_widgets.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/emr/record_columns.h"
#include "ui/emr/template_form_view.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using A = Appointment;
namespace C = WorkListColumns;
using K = EnumTableColumnType;

constexpr int kRowHeight = 34;
constexpr int kIconSize = 20;

// Wraps a handler written for an Appointment into the form the table's onTap takes, so the actions
// below need not unpack the row themselves.
AppTableCellActionMeta rowAction(const char* label, std::function<void(const A&)> onTap) {
    AppTableCellActionMeta action;
    action.label = label;
    action.onTap = onRow<A>(std::move(onTap));
    return action;
}

// The vital-sign form's arguments for the appointment's patient and visit ("" without one).
Json vitalSignArguments(const A& appointment) {
    // The patient comes first and the visit second. Both are strings, so the compiler would not
    // notice a swap.
    return templates_dialogs::createFormArguments(appointment.patientId.value_or(""), appointment.visitId.value_or(""),
                                                  vitalSignTemplateId());
}

} // namespace HIS_LOCAL
} // namespace

// The appointment is read while the panel is being built; for another appointment renderSidebar()
// makes a new panel.
NursingOpdPatientSidebar::NursingOpdPatientSidebar(const Appointment& appointment, std::function<void()> onClose,
                                                   QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("nursingOpdPatientSidebar"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("nursingOpdSidebarCard"));
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(translate("Patient_info"), body);
    title->setObjectName(QStringLiteral("nursingSidebarTitle"));
    titleRow->addWidget(title, 1);
    auto* close = new AppIconButton(Glyph::clear, [onClose = std::move(onClose)] {
        // Calling an empty std::function throws, so a panel made without a close handler needs
        // this check.
        if (onClose) onClose();
    }, body);
    close->setObjectName(QStringLiteral("nursingSidebarClose"));
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    const auto divider = [&] { column->addWidget(new AppDivider(1, body)); };
    divider();
    profile_ = new SimpleProfileCard(appointment.patient, {}, body);
    profile_->setObjectName(QStringLiteral("nursingSidebarProfile"));
    column->addWidget(profile_);
    divider();
    auto* vitalTitle = new QLabel(translate("Vital_sign"), body);
    vitalTitle->setObjectName(QStringLiteral("nursingSidebarVitalTitle"));
    column->addWidget(vitalTitle);
    divider();
    // A visit id can be missing or present but empty, and both count as having no visit.
    if (appointment.visitId && !appointment.visitId->empty()) {
        TemplateFormArgs form;
        // The template is named by its id alone; the record carries no other field.
        form.templateRecord = Json::object();
        form.templateRecord["id"] = vitalSignTemplateId();
        form.patientId = appointment.patientId.value_or("");
        form.visitId = *appointment.visitId;
        form.showButtons = true;
        form.showLibrary = true;
        form.mode = DialogType::create;
        form_ = makeTemplateForm(form, body);
        // Without a form from the factory the panel still shows the profile and the "Vital_sign"
        // heading.
        if (form_) {
            form_->setObjectName(QStringLiteral("nursingSidebarVitalForm"));
            column->addWidget(form_, 1);
        }
    } else {
        // The form records into a visit; without one it would have nowhere to go.
        auto* notice = new QLabel(translate("Appointment_without_visit"), body);
        notice->setObjectName(QStringLiteral("nursingSidebarNoVisit"));
        notice->setWordWrap(true);
        // Disabling the label draws it in the muted colour of disabled text.
        notice->setEnabled(false);
        column->addWidget(notice);
    }
    // When no form is added this takes the spare height and keeps the rows at the top.
    column->addStretch(1);
    card->setChild(body);
    outer->addWidget(card);
}

// One pixel wide, it serves as the dividing line and as the grip for resizing the panel; the split
// cursor shows that it can be dragged.
NursingPanelHandle::NursingPanelHandle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nursingPanelHandle"));
    setFixedWidth(1);
    setCursor(Qt::SplitHCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void NursingPanelHandle::mousePressEvent(QMouseEvent* event) {
    // Global coordinates are needed because the handle moves as the panel changes width; a local x
    // would shift along with it.
    lastX_ = event->globalPosition().x();
    event->accept();
}

void NursingPanelHandle::mouseMoveEvent(QMouseEvent* event) {
    // Each move reports the step since the last one, not the whole distance. Pressed at 1000, then
    // moved to 990 and 985, the handle emits 10 and then 5. Without mouse tracking, moves arrive
    // only while a button is held, so lastX_ has been set by the press.
    const double x = event->globalPosition().x();
    // A drag to the left widens the panel on the right.
    emit dragged(lastX_ - x);
    lastX_ = x;
    event->accept();
}

void NursingPanelHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The colour is looked up at each paint, so a repaint is enough to pick up another theme.
    p.fillRect(rect(), theme::current().border);
}

// The provider is handed the lookup of clinical data by visit ids as a function. It is constructed
// before the body runs, so the widgets and callbacks made there can rely on it.
TabViewOpdAppointmentsNursing::TabViewOpdAppointmentsNursing(std::string periodText, QWidget* parent)
    : QWidget(parent), provider_(std::move(periodText), [](std::vector<std::string> ids) {
          return Helper::getOpenEhrDataByVisit(std::move(ids));
      }) {
    setObjectName(QStringLiteral("nurseOpdTab"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tab keeps the meta it gives to the table, because render() writes the page numbers into
    // it later.
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, this);
    table_->setObjectName(QStringLiteral("nurseOpdTable"));
    // Only the table stretches; the handle and the panel have fixed widths, so a wider panel takes
    // its room from the table.
    row->addWidget(table_, 1);
    handle_ = new NursingPanelHandle(this);
    row->addWidget(handle_);
    const QPointer<TabViewOpdAppointmentsNursing> self(this);
    connect(handle_, &NursingPanelHandle::dragged, this, [self](double distance) {
        if (!self) return;
        // The provider gets the screen's width along with the step; if the widget has no screen,
        // the window's width stands in.
        const QScreen* screen = self->screen();
        const double screenWidth = screen ? screen->geometry().width() : self->window()->width();
        self->provider_.onUpdateListWidth(distance, screenWidth);
    });
    connect(&provider_, &NurseOpdAppointmentsProvider::changed, this, &TabViewOpdAppointmentsNursing::render);
    // Brings the widgets in line with the provider's starting state, so the handle is hidden while
    // nothing is selected.
    render();
    // The first search after the first frame.
    QTimer::singleShot(0, this, [self] {
        // A QCoro task starts running when it is called, so dropping the returned object does not
        // stop the search. The same holds for the other calls cast to void in the callbacks below.
        if (self) (void)self->provider_.searchAppointments();
    });
}

// Describes the table: its paging, filter, row actions and columns. The table may keep these
// callbacks longer than the tab lives, so those that need the tab capture a QPointer instead of
// this.
std::shared_ptr<AppTableMeta> TabViewOpdAppointmentsNursing::tableMeta() {
    using namespace HIS_LOCAL;
    const QPointer<TabViewOpdAppointmentsNursing> self(this);
    auto meta = C::tableMeta(EnumTableType::basic, {});
    meta->tableKey = "nurse_opd_table";
    meta->rowHeight = kRowHeight;
    // Taken from the provider's own constant, so the table and the search agree on the length of a
    // page.
    meta->itemCount = NurseOpdAppointmentsProvider::kPageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->filter = std::make_shared<BaseFilter>();
    meta->onChangePage = [self](int page) {
        if (self) self->provider_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.onChangeFilter(filter);
    };
    // A double tap only records the selection in the provider; the side panel follows through
    // render().
    meta->onDoubleTap = onRow<A>([self](const A& a) {
        if (self) self->provider_.select(a);
    });
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        // as() gives null when the row does not hold an Appointment, and such a row gets no
        // actions. The cell builders below make the same check and leave the cell empty.
        const A* appointment = row.as<A>();
        if (!appointment) return actions;
        actions.push_back(rowAction("Create_notes", [self](const A& a) {
            if (self) (void)self->createNote(a);
        }));
        actions.push_back(rowAction("See_notes", [self](const A& a) {
            if (self) (void)self->viewNotes(a);
        }));
        actions.push_back(rowAction("Check_vital_sign", [self](const A& a) {
            if (self) (void)self->showVitalSignDialog(a);
        }));
        // Arrival can be confirmed only from this one status; with any other, or none, the action
        // is left out.
        if (appointment->status == "BOOKED")
            actions.push_back(rowAction("Confirm_arrived", [self](const A& a) {
                if (self) (void)self->provider_.confirmArrived(a);
            }));
        actions.push_back(rowAction("Add_to_black_list", [self](const A& a) {
            if (self) (void)self->addToBlackList(a);
        }));
        return actions;
    };

    AppTableColumnMeta open = readOnlyColumn("", "S", K::action, 50);
    open.cellBuilder = [self](const TableRow& row) -> QObject* {
        const A* appointment = row.as<A>();
        if (!appointment) return nullptr;
        AppIconButton::Options look;
        look.colorRole = &theme::Tokens::primaryTone;
        look.iconSize = kIconSize;
        // The button carries its own copy of the appointment, since the row it was built from may
        // have been replaced by the time it is pressed.
        auto* button = new AppIconButton(Glyph::openRecord, [self, a = *appointment] {
            if (self) self->openWorkspace(a);
        }, look);
        button->setObjectName(QStringLiteral("nurseOpdOpenWorkspace"));
        return button;
    };
    AppTableColumnMeta vital = C::unsearched(readOnlyColumn("vitalSignData", "V", K::string, 50));
    vital.cellBuilder = [self](const TableRow& row) -> QObject* {
        const A* appointment = row.as<A>();
        if (!self || !appointment) return nullptr;
        // No result means no vital signs are known for this appointment, so the tick appears only
        // where there are values for the hover box to show.
        const std::optional<Json> values = self->provider_.vitalSignsOf(*appointment);
        if (!values) return nullptr;
        auto* icon = new AppGlyph(Glyph::checkCircle, kIconSize, &theme::Tokens::primaryTone);
        icon->setObjectName(QStringLiteral("nurseOpdVitalIcon"));
        auto* box = new PatientVitalSign(appointment->patientId.value_or(""), *values, appointment->visitId);
        return new AppHover(icon, box, AppHover::Options{});
    };
    AppTableColumnMeta online = C::unsearched(readOnlyColumn("isOnline", "", K::string, 40));
    online.cellBuilder = [](const TableRow& row) -> QObject* {
        const A* appointment = row.as<A>();
        // An appointment that does not say whether it is online counts as not online.
        if (!appointment || !appointment->isOnline.value_or(false)) return nullptr;
        auto* icon = new AppGlyph(Glyph::call, kIconSize, &theme::Tokens::primaryTone);
        icon->setObjectName(QStringLiteral("nurseOpdOnlineIcon"));
        return icon;
    };
    // Both read the visit's clinical values, which the server cannot search: two columns of one
    // key, kept apart in the stored settings by their numbers.
    const auto openEhrColumn = [self](const char* label, const char* value) {
        AppTableColumnMeta column = C::unsearched(readOnlyColumn("primaryDiagnosisValue", label));
        // The text is fetched from the provider when the cell asks for it and is not kept in the
        // row, so it follows the clinical values as they load. The lambda stores value as a bare
        // pointer, so it has to be a string literal, as in both uses below.
        column.cellText = [self, value](const TableRow& row) {
            const A* appointment = row.as<A>();
            return self && appointment ? QString::fromStdString(self->provider_.openEhrValue(*appointment, value)) : QString();
        };
        return column;
    };
    // The numbers identify the columns and do not follow the order of the list: 400 stands between
    // 1 and 100. A new column needs a number not used here, and an existing one should keep its
    // own, or stored settings would no longer match it.
    meta->columns = C::numbered({
        {11, std::move(open)},
        {12, std::move(vital)},
        {0, C::rowNumber("№")},
        {1, C::sized(recordColumn<A>("dateOrPriority", "Date", &A::dateOrPriority), 170)},
        {400, C::sized(recordColumn<A>("patient/code", "Patient_ID", [](const A& a) { return nested(a.patient, &Patient::code); }), 80)},
        {100, C::sized(recordColumn<A>("patient/fullName", "Name", [](const A& a) { return nested(a.patient, &Patient::fullName); }), 200)},
        {20, recordColumn<A>("service/name", "Service", [](const A& a) { return nested(a.service, &Service::name); })},
        {23, recordColumn<A>("speciality/name", "Specialty", [](const A& a) { return nested(a.speciality, &Specialty::name); })},
        {6, C::unsearched(C::sized(recordColumn<A>("patient/age", "Age", [](const A& a) { return nested(a.patient, &Patient::ageValue); }), 50))},
        {5, C::unsearched(C::sized(C::labelled(recordColumn<A>("patient/gender", "Gender",
                                                            [](const A& a) { return nested(a.patient, &Patient::gender); }),
                                            genderMap()), 80))},
        {9, C::status(recordColumn<A>("status", "Status", &A::status), &appointmentStatusColor())},
        {13, [] {
             // The type and colours are set on the finished column, so a lambda called on the spot
             // lets it be made inside the list.
             AppTableColumnMeta column = recordColumn<A>("paymentStatus", "Payment_status", &A::paymentStatus);
             column.type = K::statusText;
             column.colors = paymentStatusColor();
             return column;
         }()},
        {15, recordColumn<A>("practitioner/fullName", "Practitioner",
                             [](const A& a) { return nested(a.practitioner, &Practitioner::fullName); })},
        {14, openEhrColumn("Consultation_note", "note")},
        {16, openEhrColumn("Primary_diagnosis", "primaryDiagnosis")},
        {10, recordColumn<A>("organization/name", "Department", [](const A& a) { return nested(a.organization, &Organization::name); })},
        {8, recordColumn<A>("lastNote/note", "Notes", [](const A& a) { return nested(a.lastNote, &AppointmentNote::note); })},
        {4, std::move(online)},
    });
    return meta;
}

void TabViewOpdAppointmentsNursing::render() {
    // The totals go into the shared meta before the pager is refreshed at the end, so that it
    // shows the new page and not the previous one.
    meta_->page = provider_.page();
    meta_->totalPage = provider_.totalPage();
    meta_->totalCount = provider_.totalCount();
    TableRows rows;
    for (const Appointment& appointment : provider_.appointments()) rows.push_back(TableRow::of(appointment));
    table_->setRows(std::move(rows));
    table_->setLoading(provider_.loading());
    // A table may have no pager, in which case there is nothing to refresh.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
    renderSidebar();
}

void TabViewOpdAppointmentsNursing::renderSidebar() {
    const std::optional<Appointment>& selected = provider_.selected();
    // The "#" tells a selected appointment without an id from no selection: id "42" gives "42#", a
    // missing id gives "#", and no selection gives an empty string.
    const std::string shownFor = selected ? selected->id.value_or("") + "#" : std::string();
    handle_->setVisible(selected.has_value());
    // render() runs on every change in the provider, including reloads and drag steps. Rebuilding
    // only when the key differs keeps the open form, and what has been typed into it, through all
    // of those.
    if (shownFor != sidebarFor_) {
        sidebarFor_ = shownFor;
        delete sidebar_;
        sidebar_ = nullptr;
        if (selected) {
            NurseOpdAppointmentsProvider* holder = &provider_;
            sidebar_ = new NursingOpdPatientSidebar(*selected, [holder] { holder->clearSelection(); }, this);
            layout()->addWidget(sidebar_);
        }
    }
    // Set on each call, also when the panel was not rebuilt, because this is how a drag takes
    // effect. The cast drops the fraction, so 350.7 becomes 350.
    if (sidebar_) sidebar_->setFixedWidth(static_cast<int>(provider_.panelWidth()));
}

void TabViewOpdAppointmentsNursing::openWorkspace(const Appointment& appointment) {
    // The tab system selects an open tab of the same path instead of adding a second.
    const WorkListTabAddress tab = nursingOpdTabOf(appointment);
    Ports::tabs().addTab(tab.title, tab.path);
}

// Takes the appointment by value: the coroutine goes on while the dialog is open, when the
// caller's row may already be gone.
QCoro::Task<void> TabViewOpdAppointmentsNursing::createNote(Appointment appointment) {
    // The stored id is read only if the injector has its preferences; otherwise it counts as not
    // signed in.
    const std::optional<std::string> practitionerId = Injector::instance().hasSharedPref() ? storedPractitionerId() : std::nullopt;
    // The note is the practitioner's; without a signed-in practitioner nothing is written.
    if (!practitionerId || practitionerId->empty()) co_return;
    const QPointer<TabViewOpdAppointmentsNursing> self(this);
    // Made before the await: a closure kept across it would sit in the coroutine frame.
    std::function<void(const AppointmentNote&)> reload = [self](const AppointmentNote&) {
        // The "Notes" column shows the appointment's last note, so a new one is brought in by
        // repeating the search.
        if (self) (void)self->provider_.searchAppointments();
    };
    co_await PopupFactory::createAppointmentNote(this, appointment.id.value_or(""), *practitionerId, std::move(reload));
}

// Notes are only looked at here, so the dialog's result is dropped and the table is not reloaded.
QCoro::Task<void> TabViewOpdAppointmentsNursing::viewNotes(Appointment appointment) {
    Json arguments = Json::object();
    arguments["appointmentId"] = appointment.id.value_or("");
    // A click outside the dialog does not close it.
    arguments["barrierDismissible"] = false;
    (void)co_await openDialogFrom(this, appointment_dialogs::kNotes, arguments);
}

QCoro::Task<void> TabViewOpdAppointmentsNursing::showVitalSignDialog(Appointment appointment) {
    // Made before the await, because the tab may be closed while the dialog is open and this must
    // not be used after that without a check.
    const QPointer<TabViewOpdAppointmentsNursing> self(this);
    // An empty result means the dialog ended without a saved form, and then nothing is fetched.
    // After a save only the clinical values are asked for again, not the list of appointments.
    const std::optional<Json> saved =
        co_await openDialogFrom(this, templates_dialogs::kFormTemplate, HIS_LOCAL::vitalSignArguments(appointment));
    // The "V" column follows a saved form.
    if (self && saved) co_await self->provider_.getOpenEhrData();
}

// The dialog gets just the patient's id, empty if the appointment has none. Its result is dropped
// and the table stays as it is.
QCoro::Task<void> TabViewOpdAppointmentsNursing::addToBlackList(Appointment appointment) {
    (void)co_await openDialogFrom(this, patient_dialogs::kBlackListReason, PatientIdArgs{appointment.patientId.value_or("")});
}

} // namespace his

#include "moc_nurse_opd_tab.cpp"
