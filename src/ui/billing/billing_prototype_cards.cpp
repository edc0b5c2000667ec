/*
 * Builds two sample cards, each a titled frame with a button above a small grid, out of rows
 * written in the code. Both constructors work the same way: make the button, the columns and the
 * rows, then hand them to shared helpers that turn them into table settings and lay out the card.
 * The grids keep no state of their own here. Only the deposit card opens a pop-up, and the text
 * typed in it goes back to the card through a guarded pointer, so that it is there again at the
 * next opening.
 */
#include "ui/billing/billing_prototype_cards.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/date_time.h"
#include "core/directory/reference_records.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using A = InsuranceAgency;

// Both grids hold fewer rows than this, three and two, so each fits on a single page.
constexpr int kRowsPerPage = 10;
constexpr int kRowHeight = 34;

// A sample row: the texts in the keys the grid reads.
TableRow sampleRow(std::optional<DateTime> date, std::string id, std::string name, std::string phone, std::string email) {
    // The record takes its email before the id, the name and the phone, unlike this function's own
    // parameters. All four are strings, so a swapped pair would still compile and only show up as
    // texts in the wrong columns.
    return TableRow::of(A(std::nullopt, date, std::move(email), std::move(id), std::move(name), std::move(phone)));
}

// The two cards share these settings and differ only in key, columns and rows. The rows are moved
// into the page source, so the grid's fetch is answered from memory.
std::shared_ptr<AppTableMeta> sampleMeta(const char* tableKey, TableColumns columns, TableRows rows) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->tableKey = tableKey;
    meta->rowHeight = kRowHeight;
    meta->itemCount = kRowsPerPage;
    meta->showSearch = false;
    // An empty handler, so a tap on a row changes nothing.
    meta->onTap = [](const TableRow&) {};
    meta->fetch = localPageSource(std::move(rows));
    meta->columns = std::move(columns);
    return meta;
}

// The card with its title and its control over the grid.
AppTable* place(QWidget* owner, const QString& title, AppSolidButton* control, std::shared_ptr<AppTableMeta> meta) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, title, control, theme::cardPadding(), owner);
    auto* table = new AppTable(std::move(meta), {}, card);
    card->setChild(table);
    layout->addWidget(card);
    return table;
}

// A label and its value spread to both ends.
QWidget* spread(const QString& label, QWidget* value, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label, line));
    row->addStretch(1);
    // The value may arrive without a parent, as the text field and the label of the overload below
    // do. From here the line owns it and deletes it along with itself.
    value->setParent(line);
    row->addWidget(value);
    return line;
}

QWidget* spread(const QString& label, const QString& value, QWidget* parent) {
    return spread(label, new QLabel(value), parent);
}

} // namespace HIS_LOCAL
} // namespace

AppDeposit::AppDeposit(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appDeposit"));
    using HIS_LOCAL::A;
    using HIS_LOCAL::K;
    // The co_return is what makes this lambda a coroutine, as its Task return type needs. Nothing
    // is awaited, so `this` is not read after a suspension.
    add_ = new AppSolidButton(translate("Add deposit"), [this]() -> QCoro::Task<void> {
        openAddDeposit();
        co_return;
    }, this);
    add_->setObjectName(QStringLiteral("appDepositAdd"));
    // The fields are carriers only: the transaction type is read from name, the amount from
    // phoneNumber and the intended use from email. A new text must go into the sampleRow argument
    // that its column reads.
    TableColumns columns{
        {0, recordColumn<A>("dateCreated", "Date", &A::dateCreated, K::date)},
        {1, recordColumn<A>("name", "Transaction type", &A::name, K::string, 170)},
        {2, recordColumn<A>("phoneNumber", "Amount", &A::phoneNumber)},
        {3, recordColumn<A>("email", "Inteded use", &A::email)},
    };
    // The ids "1" to "3" have no column in this grid and are not shown. The third row has an empty
    // name, which leaves its transaction type blank.
    TableRows rows{
        HIS_LOCAL::sampleRow(DateTime::local(2024, 12, 23), "1", translate("Payment").toStdString(), "100’000", translate("Payment").toStdString()),
        HIS_LOCAL::sampleRow(DateTime::local(2014, 12, 23), "2", translate("Deposit_kind").toStdString(), "500’000", translate("All_services").toStdString()),
        HIS_LOCAL::sampleRow(DateTime::local(2026, 12, 23), "3", "", "400’000", translate("Remainder").toStdString()),
    };
    table_ = HIS_LOCAL::place(this, translate("Deposits"), add_,
                              HIS_LOCAL::sampleMeta("add_deposit", std::move(columns), std::move(rows)));
    table_->setObjectName(QStringLiteral("appDepositGrid"));
}

// The content is built afresh at each call. The figures are fixed texts with no link to the grid's
// rows; only the intended use carries over, read from intendedUse_ on opening and written back by
// the field's callback.
void AppDeposit::openAddDeposit() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("addDepositContent"));
    content->setFixedSize(500, 200);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // A sample deposit number written "#" and its digits (not a colour).
    column->addWidget(HIS_LOCAL::spread(QStringLiteral("Deposit ID"), QLatin1Char('#') + QStringLiteral("98789123"), content));
    column->addWidget(HIS_LOCAL::spread(QStringLiteral("Select patient"), QStringLiteral("Батболд Сүхбаатар"), content));
    column->addWidget(HIS_LOCAL::spread(QStringLiteral("Previous remainder"), QStringLiteral("15.000"), content));
    column->addWidget(HIS_LOCAL::spread(QStringLiteral("Amount to deposit"), QStringLiteral("5.000"), content));
    column->addWidget(
        HIS_LOCAL::spread(QStringLiteral("Total amount deposit after this transaction"), QStringLiteral("10.000"), content));
    AppFormField::Options use;
    use.initialValue = intendedUse_;
    // The pop-up is created on the window, not on the card, so the field can outlive the card.
    // QPointer turns null when the card is destroyed, and a late change is then dropped instead of
    // written to freed memory.
    use.onChanged = [self = QPointer<AppDeposit>(this)](const QString& text) {
        if (self) self->intendedUse_ = text;
    };
    auto* field = new AppFormField(std::move(use));
    field->setObjectName(QStringLiteral("addDepositIntendedUse"));
    field->setFixedSize(200, 41);
    column->addWidget(HIS_LOCAL::spread(QStringLiteral("Intended Use"), field, content));
    auto* buttons = new QWidget(content);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* cancel = new AppOutlinedButton(QStringLiteral("Cancel"), {}, buttons);
    cancel->setObjectName(QStringLiteral("addDepositCancel"));
    row->addWidget(cancel);
    // The sample names no real invoice: "Pay" opens no desk.
    auto* pay = new AppSolidButton(QStringLiteral("Pay"), {}, buttons);
    pay->setObjectName(QStringLiteral("addDepositPay"));
    pay->setButtonEnabled(false);
    row->addWidget(pay);
    row->addStretch(1);
    column->addWidget(buttons);

    CustomSmallPopUp::Options options;
    options.title = QStringLiteral("Add deposit");
    options.content = content;
    options.iconKind = 1;
    options.buttonLayout = 0;
    // window() is the top-level widget around the card, or the card itself when it has no parent,
    // so the pop-up is not confined to the card's area.
    auto* popup = new CustomSmallPopUp(window(), std::move(options));
    popup->setObjectName(QStringLiteral("addDepositPopUp"));
    (void)showModal(popup);
}

OutstandingBalance::OutstandingBalance(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("outstandingBalance"));
    using HIS_LOCAL::A;
    using HIS_LOCAL::K;
    receivables_ = new AppSolidButton(translate("See receivables"), {}, this);
    receivables_->setObjectName(QStringLiteral("outstandingBalanceReceivables"));
    // The amount is read from the id field here, not from phoneNumber as in the deposits grid.
    TableColumns columns{
        {0, recordColumn<A>("name", "Type", &A::name)},
        {1, recordColumn<A>("id", "Amount", &A::id, K::string, 170)},
    };
    // The second argument is the amount shown, "0" and "500". The date, phone and email stay empty
    // because no column reads them.
    TableRows rows{
        HIS_LOCAL::sampleRow(std::nullopt, "0", translate("Unpaid_balance").toStdString(), "", ""),
        HIS_LOCAL::sampleRow(std::nullopt, "500", translate("Receivables_balance").toStdString(), "", ""),
    };
    table_ = HIS_LOCAL::place(this, translate("Outstanding balances"), receivables_,
                              HIS_LOCAL::sampleMeta("outstanding_balance_table", std::move(columns), std::move(rows)));
    table_->setObjectName(QStringLiteral("outstandingBalanceGrid"));
}

} // namespace his

#include "moc_billing_prototype_cards.cpp"
