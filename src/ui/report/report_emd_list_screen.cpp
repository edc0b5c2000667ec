/*
 * Shows a period calendar above one paged grid of certificates, where a row offers a button for
 * its next step. The calendar and the buttons act on the model, and its changed signal leads to
 * render. Render compares the model's grid revision with the one last built and replaces the whole
 * grid when they differ. The grid fetches its own rows from the repository, starting from the
 * filter the model gives at that moment. The model has to outlive the grid, which the destructor
 * ensures.
 */
#include "ui/report/report_emd_list_screen.h"

#include <utility>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/table/table_meta.h"
#include "core/orders/emd_repo.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/report_palette.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: the grid's callbacks hold these.
namespace report_emd_detail {

using K = EnumTableColumnType;
using E = EmdList;

// The application's state of the window, else one of the screen's own (a test without a window).
AppProvider& appOf(QObject* owner) {
    if (AppProviders* providers = AppProviders::current()) return providers->app();
    return *new AppProvider(owner);
}

TextCodeTable statusLabels() {
    // Status chips look their label up upper-cased and their colour lower-cased.
    return TextCodeTable({{"DRAFT", translate("Draft")}, {"CONFIRMED", translate("Confirmed")}, {"SENT", translate("Sent")}});
}

// The keys are the statuses of statusLabels in lower case, the form stepCell compares as well. A
// new status has to be added in each of these places.
ColorTable statusColors() {
    return ColorTable({{"draft", material::kBlue}, {"confirmed", material::kGreen},
                       {"sent", Argb(theme::report::sentCertificate)}});
}

// Confirm for a draft, Send for a confirmed certificate, nothing once sent.
QObject* stepCell(const TableRow& row, QPointer<EmdListReportModel> model) {
    const E* certificate = row.as<E>();
    if (!certificate || !model) return nullptr;
    const std::string status = certificate->status();
    if (status == "draft") {
        // The row is captured by value and the certificate is read from it again at the click, so
        // no pointer from the time the cell was built is kept. The model is checked again too, as
        // it may be gone by then.
        auto* confirm = new AppOutlinedButton(translate("Confirm"), [model, row] {
            const E* c = row.as<E>();
            if (model && c) (void)model->confirm(*c);
        });
        confirm->setObjectName(QStringLiteral("reportEmdConfirm"));
        return confirm;
    }
    if (status == "confirmed") {
        // Unlike the Confirm callback, this one is a coroutine that ends only when the model's
        // send has ended, so the button receives the whole run as its task.
        auto* send = new AppSolidButton(translate("Send"), [model, row]() -> QCoro::Task<void> {
            const E* c = row.as<E>();
            if (model && c) co_await model->send(*c);
        });
        send->setObjectName(QStringLiteral("reportEmdSend"));
        return send;
    }
    // Reached by a sent certificate and equally by an empty or unknown status: the cell stays
    // empty.
    return nullptr;
}

} // namespace report_emd_detail
namespace red = report_emd_detail;

// The QWidget base is constructed before the model, so the screen can already be passed as an
// owner here.
ReportEmdListScreen::ReportEmdListScreen(QWidget* parent)
    : QWidget(parent), model_(red::appOf(this)) {
    setObjectName(QStringLiteral("reportEmdListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.lg);

    auto* periodCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    periodCard->setObjectName(QStringLiteral("reportEmdPeriodCard"));
    auto* periodRow = new QWidget(periodCard);
    auto* row = new QHBoxLayout(periodRow);
    row->setContentsMargins(0, 0, 0, 0);
    QPointer<ReportEmdListScreen> self(this);
    calendar_ = new AppSimpleCalendar(model_.start(), std::nullopt,
                                      [self](const DateTime& start, const DateTime& end) {
                                          if (self) self->model_.onChangeDateValue(start, end);
                                      },
                                      periodRow);
    calendar_->setObjectName(QStringLiteral("reportEmdCalendar"));
    row->addWidget(calendar_);
    row->addStretch(1);
    periodCard->setChild(periodRow);
    column->addWidget(periodCard);

    tableCard_ = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    tableCard_->setObjectName(QStringLiteral("reportEmdTableCard"));
    // Only this card has a stretch factor, so it takes the height left over by the period card.
    column->addWidget(tableCard_, 1);

    connect(&model_, &EmdListReportModel::changed, this, &ReportEmdListScreen::render);
    render();
}

// Deleted directly and not left to Qt: model_ is a member and would be destroyed before the
// QWidget base deletes its children, leaving the grid alive without its model.
ReportEmdListScreen::~ReportEmdListScreen() {
    // The grid's callbacks reach the model: the grid goes first.
    delete table_;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> ReportEmdListScreen::tableMeta() {
    using red::E;
    using red::K;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 40;
    meta->itemCount = EmdListReportModel::kPageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->fetch = pageSource([](BaseFilter filter) { return EmdRepoImpl::instance().searchEmdList(filter); });
    // The grid gets its own copy of the filter, taken now. A period chosen later reaches it only
    // through a rebuild.
    meta->filter = std::make_shared<BaseFilter>(model_.initialFilter());
    meta->auditPath = kAuditPath;

    AppTableColumnMeta number = readOnlyColumn("", "№", K::rowIndex, 50);
    number.disableSearch = true;
    AppTableColumnMeta status = recordColumn<E>("status", "Status", &E::status, K::status);
    status.labels = red::statusLabels();
    status.colors = red::statusColors();
    status.disableSearch = true;
    // Shares its path with the confirming doctor's column, but the cell builder below decides what
    // is shown, so the doctor's name does not appear here.
    AppTableColumnMeta step = readOnlyColumn("confirmDoctorName", "", K::string);
    step.disableSearch = true;
    step.width = 110;
    QPointer<EmdListReportModel> model(&model_);
    step.cellBuilder = [model](const TableRow& row) { return red::stepCell(row, model); };
    // The three prepared columns are moved in, so they must be complete before this point and not
    // be used after it. The patient columns check for a patient first and give an empty value
    // without one.
    meta->columns = {
        {10, std::move(number)},
        {20, recordColumn<E>("dateCreated", "Date_created", &E::dateCreated, K::datetime)},
        // The certificate carries neither its creator nor the work place: empty cells.
        {21, readOnlyColumn("creatorUser/fullName", "Creator")},
        {30, recordColumn<E>("patient/fullName", "Patient",
                             [](const E& e) { return e.patient ? std::optional(e.patient->fullName()) : std::nullopt; })},
        {40, recordColumn<E>("patient/code", "Patient_ID", [](const E& e) { return nested(e.patient, &Patient::code); })},
        {42, readOnlyColumn("orgName", "Work")},
        {70, recordColumn<E>("patient/age", "Age", [](const E& e) { return e.patient ? e.patient->ageValue() : Json(); },
                             K::string, 50)},
        {4, recordColumn<E>("icdCode", "Icd", &E::icdCode, K::string, 72)},
        {5, readOnlyColumn("startDate", "Start_date")},
        {6, readOnlyColumn("endDate", "End_date")},
        {7, recordColumn<E>("treatedDays", "Days", &E::treatedDays, K::string, 60)},
        {1, recordColumn<E>("generalDoctorName", "General_doctor", &E::generalDoctorName)},
        {2, recordColumn<E>("confirmDoctorName", "Confirmed_doctor", &E::confirmDoctorName)},
        {100, std::move(status)},
        {41, std::move(step)},
    };
    return meta;
}

void ReportEmdListScreen::buildTable() {
    if (table_) {
        // A rebuild can start from a click on a button inside the old grid. Deleting it at once
        // would destroy that button while its handler still runs, so it is hidden now and deleted
        // from the event loop.
        table_->hide();
        table_->deleteLater();
    }
    table_ = new AppTable(tableMeta(), AppTable::Options{}, tableCard_);
    table_->setObjectName(QStringLiteral("reportEmdTable"));
    tableCard_->setChild(table_);
    // Recorded so that render leaves this grid alone until the model raises its revision again.
    builtRevision_ = model_.gridRevision();
}

// A change that leaves the revision as it was keeps the grid, and with it the user's page and
// search.
void ReportEmdListScreen::render() {
    // A new period, or a step taken: the grid loads afresh from its first page.
    if (builtRevision_ != model_.gridRevision()) buildTable();
}

} // namespace his

#include "moc_report_emd_list_screen.cpp"
