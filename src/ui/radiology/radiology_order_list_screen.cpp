/*
 * Lists the radiology studies of a period in a paged grid and carries out the actions of each row.
 * The period, the page and a revision number live in the screen, while the grid is thrown away and
 * built again by a host whenever the revision rises; buildGrid then reads the period and page
 * afresh. Row handlers call coroutines that talk to the repository, open dialogs or open a tab.
 * Since those can finish after the screen is gone, they hold a guarded pointer and test it before
 * using the screen again.
 */
#include "ui/radiology/radiology_order_list_screen.h"

#include <algorithm>

#include <QLoggingCategory>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/app/url_opener.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/directory/directory_endpoints.h"
#include "core/radiology/radiology_repo.h"
#include "core/radiology/radiology_study_actions.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/common/scrolling_column.h"
#include "ui/radiology/radiology_label_print.h"
#include "ui/radiology/radiology_reports_dialog.h"
#include "ui/theme/theme.h"

// Info is the lowest level on by default, so the lines of notOpened are logged and debug lines are
// not.
Q_LOGGING_CATEGORY(radiologyListLog, "his.radiology.list", QtInfoMsg)

namespace his {
namespace {
namespace HIS_LOCAL {

// The switch has no default label, so a compiler can warn when a new icon is left out; a value
// outside the listed ones gets the general glyph.
uint glyphOf(RadiologyActionIcon icon) {
    switch (icon) {
    case RadiologyActionIcon::printer: return Glyph::print;
    case RadiologyActionIcon::download: return Glyph::arrowDownward;
    case RadiologyActionIcon::eye: return Glyph::visibility;
    case RadiologyActionIcon::pencil: return Glyph::editNote;
    case RadiologyActionIcon::play: return Glyph::chevronRight;
    case RadiologyActionIcon::bin: return Glyph::bin;
    }
    return Glyph::more;
}

void notOpened(const char* what) { qCInfo(radiologyListLog) << what << "opens nothing for this study"; }

// The pointer to member picks the field, so one helper serves both gender and national id. A study
// without a patient gives nothing, just like an empty field.
std::optional<std::string> patientText(const RadiologyStudy& s, std::optional<std::string> Patient::* member) {
    return s.patient ? (*s.patient).*member : std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

RadiologyOrderListScreen::RadiologyOrderListScreen(QWidget* parent)
    : QWidget(parent), start_(Clock::now()), end_(Clock::now()) {
    setObjectName(QStringLiteral("radiologyOrderListScreen"));
    ScrollingColumn page(this, QStringLiteral("radiologyOrderListScroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    auto* periodCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    periodCard->setObjectName(QStringLiteral("radiologyOrderListPeriodCard"));
    calendar_ = new AppSimpleCalendar(start_, std::nullopt,
                                      [this](const DateTime& start, const DateTime& end) { onChangeDateValue(start, end); },
                                      periodCard);
    calendar_->setObjectName(QStringLiteral("radiologyOrderListCalendar"));
    periodCard->setChild(calendar_);
    column->addWidget(periodCard, 0, Qt::AlignLeft);
    column->addSpacing(8);

    auto* gridCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), content);
    gridCard->setObjectName(QStringLiteral("radiologyOrderListGridCard"));
    // The host calls buildGrid for its content. reload_ is the revision it starts with, and reload
    // raises it to ask for a new grid.
    host_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, reload_, gridCard);
    host_->setObjectName(QStringLiteral("radiologyOrderListGridHost"));
    gridCard->setChild(host_);
    column->addWidget(gridCard);
    column->addStretch(1);
    page.finish();
}

RadiologyOrderListScreen::~RadiologyOrderListScreen() {
    // The grid's callbacks reach this screen: the grid goes first.
    delete host_;
    // table, reload and applyHeight test host_, so null makes them leave the deleted grid alone.
    host_ = nullptr;
}

// Gives null when the host is gone or its child is not an AppTable. The grid is replaced on
// reload, so callers should ask again instead of keeping the pointer.
AppTable* RadiologyOrderListScreen::table() const { return host_ ? qobject_cast<AppTable*>(host_->child()) : nullptr; }

BaseFilter RadiologyOrderListScreen::getFilter() const {
    BaseFilter filter;
    filter.setFilterAnd("dateCreated", "BET", Json(Helper::dateToBaseFilterBet(start_, end_)));
    // page_ counts from 0 at the start and follows the grid's page changes; with page_ at 2 the
    // call is setRange(16, 2).
    filter.setRange(kRowsPerPage, page_);
    filter.setSort(false, "dateCreated");
    return filter;
}

void RadiologyOrderListScreen::onChangeDateValue(const DateTime& start, const DateTime& end) {
    // Both ends are stored before the reload because the new grid reads them through getFilter.
    start_ = start;
    end_ = end;
    reload();
}

void RadiologyOrderListScreen::reload() {
    // The revision is raised before it is passed, so the first reload sends 1 after the initial 0
    // and the host sees a different number each time. page_ is left as it is.
    if (host_) host_->setRevision(++reload_);
    applyHeight();
}

QWidget* RadiologyOrderListScreen::buildGrid(QWidget* parent) {
    using T = RadiologyStudy;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = kRowsPerPage;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->hideToolbar = false;
    // A copy taken while building: a later change of start_ or end_ reaches the grid only through
    // reload.
    meta->filter = std::make_shared<BaseFilter>(getFilter());
    meta->fetch = pageSource([](BaseFilter f) { return RadiologyRepoImpl::searchRadiologyStudy(f); });
    // The handlers below copy this guarded pointer, which turns null when the screen is destroyed,
    // so a late call does nothing.
    QPointer<RadiologyOrderListScreen> self(this);
    meta->onChangePage = [self](int page) {
        // Remembered here because the grid itself does not survive a reload; the next getFilter
        // asks for this page.
        if (self) self->page_ = page;
    };

    AppTableColumnMeta open = readOnlyColumn("", "", EnumTableColumnType::action, 50);
    open.cellBuilder = [self](const TableRow& row) -> QObject* {
        AppIconButton::Options look;
        look.color = theme::current().primaryTone;
        // The row is captured by value, as the handler runs long after the cellBuilder's reference
        // has ended.
        auto* button = new AppIconButton(Glyph::openRecord, [self, row] {
            if (!self) return;
            // navigate takes the study by value, so its copy lasts through the wait even if the
            // grid and its rows are replaced meanwhile.
            if (const T* study = row.as<T>()) (void)self->navigate(*study);
        }, look);
        button->setObjectName(QStringLiteral("radiologyOpenRecord"));
        return button;
    };
    AppTableColumnMeta date = recordColumn<T>("dateCreated", "Date", &T::dateCreated, EnumTableColumnType::datetime, 130);
    date.disableSearch = true;
    AppTableColumnMeta gender = recordColumn<T>(
        "patient/gender", "Gender", [](const T& s) { return HIS_LOCAL::patientText(s, &Patient::gender); },
        EnumTableColumnType::string, 90);
    gender.labels = genderMap();
    AppTableColumnMeta status = recordColumn<T>("status", "Status", &T::status, EnumTableColumnType::status);
    status.colors = radiologyStudyStatusColor();
    status.labels = statusMap();
    meta->columns = {
        {0, readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 40)},
        {13, std::move(open)},
        {1, std::move(date)},
        {3, recordColumn<T>("patient/fullName", "Patient",
                            [](const T& s) { return s.patient ? std::optional(s.patient->fullName()) : std::nullopt; })},
        {4, maskedRecordColumn<T>("patient/nationalityId", "National_id",
                                  [](const T& s) { return HIS_LOCAL::patientText(s, &Patient::nationalityId); })},
        {5, recordColumn<T>("patient/age", "Age", [](const T& s) { return s.patient ? s.patient->ageValue() : Json(); },
                            EnumTableColumnType::string, 60)},
        {6, std::move(gender)},
        {8, recordColumn<T>("patient/firstContactNumber", "Contact",
                            [](const T& s) { return s.patient ? std::optional(s.patient->getPhoneNumber()) : std::nullopt; })},
        {10, recordColumn<T>("order/service/name", "Service", [](const T& s) -> std::optional<std::string> {
             // Both the order and its service may be missing, and each is tested before it is
             // followed.
             if (!s.order || !(*s.order)->service) return std::nullopt;
             return (*s.order)->service->name;
         })},
        {12, recordColumn<T>("modality", "Modality", &T::modality)},
        {9, recordColumn<T>("practitioner/fullName", "Doctor",
                            [](const T& s) { return s.practitioner ? std::optional(s.practitioner->fullName()) : std::nullopt; })},
        {11, std::move(status)},
    };
    // The actions are worked out from the row's own study, so different studies can offer
    // different ones; a row without a study offers none.
    meta->rowActions = [self](const TableRow& row) {
        std::vector<AppTableCellActionMeta> actions;
        const T* found = row.as<T>();
        if (!found) return actions;
        // Copied because the handlers below outlive the row reference that found points into.
        const RadiologyStudy study = *found;
        for (const RadiologyStudyActionEntry& entry : RadiologyStudyActions::forStudy(study)) {
            AppTableCellActionMeta action;
            action.label = entry.labelKey;
            action.icon = HIS_LOCAL::glyphOf(entry.icon);
            // The enum value is copied out, so the handler does not hold a reference to an entry
            // of the list being looped over.
            const RadiologyStudyAction kind = entry.action;
            // Works on the study captured when the actions were built and ignores the row it is
            // given.
            action.onTap = [self, study, kind](const TableRow&) {
                if (!self) return;
                switch (kind) {
                case RadiologyStudyAction::print: (void)self->print(study); break;
                case RadiologyStudyAction::downloadImage: self->download(study); break;
                case RadiologyStudyAction::viewImage: self->viewImage(study); break;
                case RadiologyStudyAction::writeReport: (void)self->writeReport(study); break;
                // Starting and finishing share one coroutine and differ only in the status they
                // send.
                case RadiologyStudyAction::start: (void)self->changeStatus(study, RadiologyStudyActions::kOnProgress); break;
                case RadiologyStudyAction::finish: (void)self->changeStatus(study, RadiologyStudyActions::kFinal); break;
                // A study without an id opens the dialog with an empty id.
                case RadiologyStudyAction::viewReports: (void)self->showReportsDialog(study.id.value_or("")); break;
                }
            };
            actions.push_back(std::move(action));
        }
        return actions;
    };
    AppTable::Options options;
    auto* grid = new AppTable(meta, std::move(options), parent);
    grid->setObjectName(QStringLiteral("radiologyOrderListGrid"));
    return grid;
}

void RadiologyOrderListScreen::applyHeight() {
    if (!host_) return;
    const QWidget* shown = window();
    const int height = shown ? shown->height() : this->height();
    // The window's height less the margin, never below 0, as a widget cannot have a negative
    // height: a window of 900 gives 700, one of 150 gives 0.
    host_->setFixedHeight(std::max(0, height - kHeightMargin));
}

void RadiologyOrderListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyHeight();
}

// Measured again on showing, because the screen may have been put in another window since its last
// resize.
void RadiologyOrderListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyHeight();
}

// Sends the new status and, on success, rebuilds the grid so that the row shows it; a failure
// leaves the grid alone. The parameters are values because a coroutine keeps those across a wait,
// while a reference could dangle.
QCoro::Task<void> RadiologyOrderListScreen::changeStatus(RadiologyStudy study, std::string status) {
    QPointer<RadiologyOrderListScreen> self(this);
    const CreateBodyRadiologyStudyStatus body = RadiologyStudyActions::statusBody(study, status);
    const ResponseHelper<RadiologyStudy> reply = co_await RadiologyRepoImpl::radiologyStudyChangeStatus(body);
    // If the screen is gone, the reply is dropped with no popup, though the request has already
    // been sent.
    if (!self) co_return;
    if (reply.isSuccess) {
        (void)Ports::popup().success(QStringLiteral("Successful"));
        self->reload();
    } else {
        const QString message = PopupFactory::failureText(reply.meta(), "Error");
        (void)Ports::popup().error(message);
    }
}

// Opens the note popup and waits for it; the note itself is sent by report, which the popup's save
// callback starts as a separate task. The callback carries its own copy of the study.
QCoro::Task<void> RadiologyOrderListScreen::writeReport(RadiologyStudy study) {
    QPointer<RadiologyOrderListScreen> self(this);
    std::function<void(const QString&)> onSave = [self, study](const QString& text) {
        if (self) (void)self->report(study, text);
    };
    (void)co_await PopupFactory::showCreateNotes(this, std::move(onSave));
}

QCoro::Task<void> RadiologyOrderListScreen::report(RadiologyStudy study, QString text) {
    // The report body needs the author's id, so a missing login ends here, before any request is
    // made.
    const std::optional<std::string> practitionerId = RadiologyStudyActions::loggedPractitionerId();
    if (!practitionerId) {
        (void)Ports::popup().error(QStringLiteral("User not logged in"));
        co_return;
    }
    QPointer<RadiologyOrderListScreen> self(this);
    const CreateBodyRadiologyStudyReport body = RadiologyStudyActions::reportBody(study, text.toStdString(), *practitionerId);
    const ResponseHelper<RadiologyStudyReport> reply = co_await RadiologyRepoImpl::createRadiologyStudyReport(body);
    if (!self) co_return;
    // Success only shows a message: unlike changeStatus, this does not rebuild the grid.
    if (reply.isSuccess) {
        (void)Ports::popup().success(QStringLiteral("Radiology_report_created"));
    } else {
        const QString message = PopupFactory::failureText(reply.meta(), "Error");
        (void)Ports::popup().error(message);
    }
}

QCoro::Task<void> RadiologyOrderListScreen::showReportsDialog(std::string studyId) {
    (void)co_await showModal(new RadiologyReportsDialog(this, std::move(studyId)));
}

// Without an address for the study the click leaves just a log line; download works the same way.
void RadiologyOrderListScreen::viewImage(const RadiologyStudy& study) {
    if (const std::optional<QUrl> url = RadiologyStudyActions::viewerUrl(study)) (void)urlOpener().open(*url);
    else HIS_LOCAL::notOpened("The viewer");
}

void RadiologyOrderListScreen::download(const RadiologyStudy& study) {
    if (const std::optional<QUrl> url = RadiologyStudyActions::downloadUrl(study)) (void)urlOpener().open(*url);
    else HIS_LOCAL::notOpened("The download");
}

QCoro::Task<void> RadiologyOrderListScreen::print(RadiologyStudy study) {
    (void)co_await print::printRadiologyLabel(std::move(study));
}

// Gives nothing both when the request fails and when it succeeds without a result, so the caller
// cannot tell the two apart.
QCoro::Task<std::optional<std::string>> RadiologyOrderListScreen::getSpecialtyName(std::string specialityId) {
    const ResponseHelper<Specialty> reply = co_await PmsApi::getSpecialtyById(specialityId);
    if (!reply.isSuccess || !reply.result) co_return std::nullopt;
    co_return reply.result->name;
}

// Opens the study's record in a tab. A speciality name already in the study is used at once;
// otherwise it is fetched by id first. A failed fetch does not stop the opening: the address is
// then built with an empty name.
QCoro::Task<void> RadiologyOrderListScreen::navigate(RadiologyStudy study) {
    QPointer<RadiologyOrderListScreen> self(this);
    std::optional<std::string> name = RadiologyStudyActions::specialityNameOf(study);
    if (!name) {
        std::optional<std::string> fetched = co_await getSpecialtyName(RadiologyStudyActions::specialityIdOf(study));
        // Needed even though the rest uses no member: it keeps a tab from opening after the user
        // has left the screen.
        if (!self) co_return;
        name = std::move(fetched);
    }
    const std::string title = RadiologyStudyActions::recordTabTitle(study);
    const std::string address = RadiologyStudyActions::recordAddress(study, name.value_or(std::string()));
    Ports::tabs().addTab(title, address);
}

} // namespace his

#include "moc_radiology_order_list_screen.cpp"
