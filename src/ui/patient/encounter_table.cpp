/*
 * Shows the appointments held by a shared PatientProvider and prints them. The constructor builds
 * the widgets, listens to the provider, shows what it already holds and then requests the
 * patient's list. Answers come back through the changed signal, which runs showRows() to copy
 * totals and rows into the table. The column description in meta_ is shared with the table, so the
 * totals written there belong to the same object the table was given.
 */
#include "ui/patient/encounter_table.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/lookup/patient_provider.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/appointment/appointment_list_print.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The last column holds one button per row. At 39 wide it just fits the column's 40, so the two
// numbers have to change together.
AppTableColumnMeta actionColumn() {
    AppTableCellActionMeta open;
    open.width = 39;
    open.height = 30;
    open.iconSize = 15;
    open.onTap = [](const TableRow&) {};
    AppTableColumnMeta column = readOnlyColumn("", "", EnumTableColumnType::action, 40);
    column.disableSearch = true;
    column.actions = std::vector<AppTableCellActionMeta>{open};
    return column;
}

} // namespace HIS_LOCAL
} // namespace

// Builds a new object on each call, so the page totals that showRows() writes into one table's
// meta do not leak into another's.
std::shared_ptr<AppTableMeta> EncounterTable::tableMeta() {
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = "patient_encounter_table";
    meta->rowHeight = 34;
    meta->itemCount = 10;
    using A = Appointment;
    // Built apart from the others because its colours must be set before it is moved into the
    // column list.
    AppTableColumnMeta status = recordColumn<A>("status", "Status", &A::status, K::status);
    status.colors = appointmentStatusColor();
    // Keys 1 to 8 number the columns. Department, service and price go through nested() because
    // they sit in a record inside the appointment, not on the appointment itself.
    meta->columns = {
        {1, readOnlyColumn("", "№", K::rowIndex, 40)},
        {2, recordColumn<A>("dateOrPriority", "Date", &A::dateOrPriority)},
        {3, recordColumn<A>("organization/name", "Department",
                            [](const A& a) { return nested(a.organization, &Organization::name); })},
        {4, recordColumn<A>("pracNameSm", "Doctor", &A::pracNameSm)},
        {5, recordColumn<A>("service/name", "Service", [](const A& a) { return nested(a.service, &Service::name); })},
        {6, recordColumn<A>("service/price", "Total_amount",
                            [](const A& a) { return nested(a.service, &Service::price); })},
        {7, std::move(status)},
        {8, HIS_LOCAL::actionColumn()},
    };
    return meta;
}

EncounterTable::EncounterTable(QString patientId, PatientProvider& provider, QWidget* parent)
    : QWidget(parent), patientId_(std::move(patientId)), provider_(provider), meta_(tableMeta()) {
    setObjectName(QStringLiteral("encounterTable"));
    const auto& space = theme::current().space;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(space.lg);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(space.m);
    // The handler returns the print task instead of dropping it, so the button receives the
    // running work.
    print_ = new AppSolidButton(translate("Print"), [this]() { return print(); }, this);
    print_->setObjectName(QStringLiteral("encounterTablePrint"));
    sendLink_ = new AppSolidButton(translate("Send_link"), {}, this);
    sendLink_->setObjectName(QStringLiteral("encounterTableSendLink"));
    buttons->addWidget(print_);
    buttons->addWidget(sendLink_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    table_ = new AppTable(meta_, {});
    table_->setObjectName(QStringLiteral("encounterTableGrid"));
    layout->addWidget(new AppCard(table_, {}, nullptr, theme::cardPadding(), this), 1);
    // Connected before the request below, so that an answer which comes at once is not missed. The
    // showRows() call covers what the provider held before this widget existed.
    connect(&provider_, &PatientProvider::changed, this, &EncounterTable::showRows);
    showRows();
    // The task is not awaited, since a constructor cannot wait; its result arrives through the
    // changed signal.
    if (!patientId_.isEmpty()) (void)provider_.getAppointment(patientId_.toStdString());
}

// Replaces the whole row set. The totals are written first, so they already fit the new rows when
// the table takes them.
void EncounterTable::showRows() {
    meta_->totalPage = provider_.totalPage();
    meta_->totalCount = provider_.totalCount();
    TableRows rows;
    for (const Appointment& appointment : provider_.appointments()) rows.push_back(TableRow::of(appointment));
    table_->setRows(std::move(rows));
}

QCoro::Task<void> EncounterTable::print() {
    // A copy, because the provider may load another list while printing is suspended. The copy
    // lives in the coroutine until the print ends.
    const std::vector<Appointment> shown = provider_.appointments();
    co_await print::printAppointmentList(patientId_.toStdString(), shown);
}

} // namespace his

#include "moc_encounter_table.cpp"
