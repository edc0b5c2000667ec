/*
 * Puts a period calendar above a grid of payment orders that is paged by the server. Input flows
 * one way: the calendar, the pager and the filters call the holder, and the holder's changed
 * signal leads to render(), which puts the holder's current page into the grid. The widgets do not
 * change the rows themselves. The calendar and paging callbacks hold the holder through a
 * QPointer, because they are stored in objects that can outlive it.
 */
#include "ui/billing/payment_order_paid_list.h"

#include <optional>
#include <string>

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/base/json_record.h"
#include "core/billing/billing_records.h"
#include "core/store/color_tables.h"
#include "ui/billing/server_paged_grid.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using P = PaymentOrder;

// Takes the column by value and returns the changed copy, so it can wrap a column in the middle of
// the list. It is used for the columns whose value comes from a nested record: patient, receipt
// and creator.
AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

TableColumns orderColumns() {
    // The status column is made ahead of the list because its colour map has to be set on it
    // first.
    AppTableColumnMeta status = recordColumn<P>("status", "Status", &P::status, K::status);
    status.colors = paymentOrderColorMap();
    return {
        {10, readOnlyColumn("", "№", K::rowIndex, 50)},
        {20, recordColumn<P>("dateCreated", "Date_created", &P::dateCreated, K::datetime)},
        {30, unsearched(recordColumn<P>("patient/code", "Code", [](const P& p) { return nested(p.patient, &Patient::code); }))},
        {40, unsearched(recordColumn<P>("patient/fullName", "Full_name", [](const P& p) {
             // An order without a patient gives no value at all, which keeps it apart from a
             // patient whose name is empty.
             return p.patient ? std::optional(p.patient->fullName()) : std::nullopt;
         }))},
        {50, std::move(status)},
        {60, recordColumn<P>("totalAmount", "Total_amount", &P::totalAmount)},
        {70, unsearched(recordColumn<P>("ebarimt/status", "Ebarimt", [](const P& p) { return nested(p.ebarimt, &EBarimt::status); }))},
        // The creating user is joined under "creatorUser".
        {80, unsearched(recordColumn<P>("creatorUser/fullName", "Creator", [](const P& p) {
             return p.creatorUser ? keptText(*p.creatorUser, "fullName") : std::nullopt;
         }))},
    };
}

} // namespace HIS_LOCAL
} // namespace

PaymentOrderPaidList::PaymentOrderPaidList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("paymentOrderPaidList"));
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("paymentOrderPaidListScroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    auto* periodCard = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    periodCard->setObjectName(QStringLiteral("paymentOrderPaidListPeriodCard"));
    // holder_ is a member and is destroyed before QWidget deletes the calendar as a child. From
    // then on the QPointer is null, and a late callback does nothing.
    QPointer<PaymentOrderPaidListProvider> holder(&holder_);
    calendar_ = new AppSimpleCalendar(
        holder_.startDate(), std::nullopt,
        [holder](const DateTime& start, const DateTime& end) {
            if (holder) holder->onChangeDateValue(start, end);
        },
        periodCard);
    calendar_->setObjectName(QStringLiteral("paymentOrderPaidListCalendar"));
    periodCard->setChild(calendar_);
    column->addWidget(periodCard, 0, Qt::AlignLeft);
    column->addSpacing(t.space.sm);

    auto* gridCard = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    gridCard->setObjectName(QStringLiteral("paymentOrderPaidListGridCard"));
    // The meta is kept as a member as well as given to the table, because render() passes it to
    // showServerPage() with each new page.
    meta_ = tableMeta();
    AppTable::Options options;
    // The constructor does not call render(), so the grid starts in its loading state and stays
    // there until the holder first signals a change.
    options.isLoading = true;
    table_ = new AppTable(meta_, std::move(options), gridCard);
    table_->setObjectName(QStringLiteral("paymentOrderPaidListGrid"));
    table_->setMinimumHeight(kGridMinimumHeight);
    gridCard->setChild(table_);
    column->addWidget(gridCard);
    column->addStretch(1);
    page.finish();

    connect(&holder_, &PaymentOrderPaidListProvider::changed, this, &PaymentOrderPaidList::render);
}

PaymentOrderPaidList::~PaymentOrderPaidList() {
    // The grid's callbacks reach the holder: the grid goes first.
    delete table_;
    // render() tests this pointer, so clearing it turns a late call into one that does nothing.
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> PaymentOrderPaidList::tableMeta() {
    QPointer<PaymentOrderPaidListProvider> holder(&holder_);
    // Sets up paging with the holder's filter and page size. The filter callback ignores its
    // argument and just tells the holder that something changed.
    auto meta = serverPagedMeta(
        holder_.filter(), PaymentOrderPaidListProvider::kPageSize,
        [holder](int page) {
            if (holder) holder->onChangePage(page);
        },
        [holder](const BaseFilter&) {
            if (holder) holder->onChangeFilter();
        });
    meta->tableKey = kTableKey;
    meta->rowHeight = kRowHeight;
    // openPaymentOrder() is called on the class and needs no holder, so this callback captures
    // nothing and needs no guard.
    meta->onDoubleTap = onRow<PaymentOrder>([](const PaymentOrder& order) { PaymentOrderPaidListProvider::openPaymentOrder(order); });
    meta->columns = HIS_LOCAL::orderColumns();
    return meta;
}

void PaymentOrderPaidList::render() {
    // Rows, page number and totals are read from the holder in one call, so the pager and the rows
    // shown belong to the same state.
    if (table_)
        showServerPage(*table_, *meta_, tableRowsOf(holder_.paymentOrders()), holder_.page(), holder_.totalPages(),
                       holder_.totalCount());
}

} // namespace his

#include "moc_payment_order_paid_list.cpp"
