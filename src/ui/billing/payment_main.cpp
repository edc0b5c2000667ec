/*
 * Lays out the payment page of one invoice around a single desk object, which PaymentMain owns and
 * hands by reference to the widgets below it. The widgets keep no copy of the invoice: they read
 * the desk again when it signals. PaymentMainScreen and PaidInfo follow changed, while
 * BuildServices follows linesChanged. The screen starts as an empty layout and builds its columns
 * the first time the desk has an invoice. PaymentMain starts the desk last, once the screen is
 * connected.
 */
#include "ui/billing/payment_main.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>

#include "core/billing/invoice_lines_table.h"
#include "core/store/number_extensions.h"
#include "core/store/translator.h"
#include "ui/billing/billing_header.h"
#include "ui/billing/payment_form.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/erp/odoo_chatter.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QLabel* cardTitle(const char* key, QWidget* parent) {
    auto* label = new QLabel(translate(key), parent);
    const auto& t = theme::current();
    // This is a copy, so size 18 applies to this title and leaves the theme's own style as it is.
    theme::TextStyle style = t.titleLarge;
    style.size = 18;
    label->setFont(theme::fontFor(t, style));
    return label;
}

// Gives the field as display text. A missing or null field becomes an empty string, a string is
// taken without its JSON quotes, and another type is shown as its JSON text, so the number 12
// becomes "12".
QString textOf(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return {};
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

// Formats the payment's amount as currency. An amount that is missing or is not a JSON number
// counts as 0.0, so the row still gets an amount label.
QString amountOf(const Json& entry) {
    const auto it = entry.find("amount");
    const double amount = it != entry.end() && it->is_number() ? it->get<double>() : 0.0;
    return QString::fromStdString(CurrencyFormatting::toCurrency(amount, "₮"));
}

// Without an invoice this is an empty list, which PaidInfo::render() treats the same as an invoice
// with no payments.
std::vector<Json> payments(const PaymentOrderProvider& desk) {
    return desk.invoice() ? desk.invoice()->paymentEntries() : std::vector<Json>();
}

// Keeps "not given" apart from "given but empty": nullopt stays nullopt, while an empty QString
// becomes an empty std::string.
std::optional<std::string> text(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    return value->toStdString();
}

} // namespace HIS_LOCAL
} // namespace

BuildServices::BuildServices(PaymentOrderProvider& desk, QWidget* parent) : BillingCard(parent), desk_(desk) {
    setObjectName(QStringLiteral("buildServices"));
    const auto& t = theme::current();
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    column->addWidget(HIS_LOCAL::cardTitle("Selected_services", body));
    column->addWidget(new AppDivider(1, body));
    AppTable::Options options;
    // The table starts with the lines the desk already holds, because the linesChanged connection
    // below covers later changes only.
    options.rows = invoiceLineRows(desk_.invoiceLines());
    table_ = new AppTable(invoiceLinesTable(), std::move(options), body);
    table_->setObjectName(QStringLiteral("invoiceLinesTable"));
    column->addWidget(table_);
    setChild(body);
    connect(&desk_, &PaymentOrderProvider::linesChanged, this, &BuildServices::renderInvoices);
}

// Replaces the rows inside the same table, so the pointer that table() hands out stays valid
// across line changes.
void BuildServices::renderInvoices() { table_->setRows(invoiceLineRows(desk_.invoiceLines())); }

PaidInfo::PaidInfo(PaymentOrderProvider& desk, QWidget* parent) : QWidget(parent), desk_(desk) {
    setObjectName(QStringLiteral("paidInfo"));
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, t.space.sm);
    card_ = new BillingCard(this);
    auto* body = new QWidget(card_);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    column->addWidget(HIS_LOCAL::cardTitle("Paid_info", body));
    column->addWidget(new AppDivider(1, body));
    // Payment rows get a layout of their own, so render() can clear and refill it without touching
    // the title and the divider above.
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(t.space.xs);
    column->addLayout(rowsLayout_);
    card_->setChild(body);
    outer->addWidget(card_);
    connect(&desk_, &PaymentOrderProvider::changed, this, &PaidInfo::render);
    render();
}

// Reads the rows back from the layout, which is the one record of them. An item that holds no
// widget is passed over.
std::vector<QWidget*> PaidInfo::rows() const {
    std::vector<QWidget*> out;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (QWidget* row = rowsLayout_->itemAt(i)->widget()) out.push_back(row);
    return out;
}

// Rebuilds the rows from scratch on each desk change. rows() returns a separate vector, so taking
// widgets out of the layout does not disturb the loop that runs over them.
void PaidInfo::render() {
    for (QWidget* row : rows()) {
        rowsLayout_->removeWidget(row);
        // Removing a widget from a layout does not destroy it, and the card's body would stay its
        // parent. The delete takes the old row off the card before new ones are added.
        delete row;
    }
    const std::vector<Json> entries = HIS_LOCAL::payments(desk_);
    setVisible(!entries.empty());
    const auto& t = theme::current();
    QWidget* parent = card_->child();
    for (const Json& entry : entries) {
        auto* row = new QWidget(parent);
        row->setObjectName(QStringLiteral("paidInfoRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto* date = new QLabel(translate("Paid_on") + QStringLiteral("   ") + HIS_LOCAL::textOf(entry, "date"), row);
        date->setObjectName(QStringLiteral("paidInfoDate"));
        line->addWidget(date);
        // The date and the amount keep a gap when the card is narrow and the stretch is gone.
        line->addSpacing(t.space.sm);
        // The stretch takes the spare width, which keeps the date at the left and pushes the
        // amount and the journal to the right edge.
        line->addStretch(1);
        auto* amount = new QLabel(HIS_LOCAL::amountOf(entry), row);
        amount->setObjectName(QStringLiteral("paidInfoAmount"));
        line->addWidget(amount);
        line->addSpacing(t.space.xs);
        // A journal_name of "Cash" and a payment_method_name of "Manual" give "(Cash - Manual)".
        // The brackets and the dash are fixed, so an entry with neither field shows "( - )".
        auto* journal = new QLabel(QStringLiteral("(") + HIS_LOCAL::textOf(entry, "journal_name") + QStringLiteral(" - ") +
                                       HIS_LOCAL::textOf(entry, "payment_method_name") + QStringLiteral(")"),
                                   row);
        journal->setObjectName(QStringLiteral("paidInfoJournal"));
        QFont italic = journal->font();
        italic.setItalic(true);
        journal->setFont(italic);
        line->addWidget(journal);
        rowsLayout_->addWidget(row);
    }
}

PaymentMainScreen::PaymentMainScreen(PaymentOrderProvider& desk, QWidget* parent) : QWidget(parent), desk_(desk) {
    setObjectName(QStringLiteral("paymentMainScreen"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    connect(&desk_, &PaymentOrderProvider::changed, this, &PaymentMainScreen::render);
    // Covers a desk that already has its invoice, or already knows it is missing, when the screen
    // is made; otherwise this call adds nothing.
    render();
}

// Makes both columns and the empty slot for the chatter. render() calls it once, when the invoice
// is first there, and takes a set header_ as the sign that it has run. A second run would add a
// second set of columns to the same layout.
void PaymentMainScreen::build() {
    const auto& t = theme::current();
    auto* row = new QHBoxLayout;
    row->setSpacing(t.space.xl);
    layout_->addLayout(row);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("paymentMainLeft"));
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(t.space.m);
    header_ = new BillingHeader(desk_, left);
    leftColumn->addWidget(header_);
    services_ = new BuildServices(desk_, left);
    leftColumn->addWidget(services_);
    leftColumn->addStretch(1);
    // The stretch factors 3 and 2 share the width: of 1000 pixels for both columns the left one
    // aims at 600 and the right one at 400, as far as their minimum widths allow.
    row->addWidget(left, 3);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("paymentMainRight"));
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    paidInfo_ = new PaidInfo(desk_, right);
    rightColumn->addWidget(paidInfo_);
    paymentFormPlace_ = new QWidget(right);
    paymentFormPlace_->setObjectName(QStringLiteral("paymentFormPlace"));
    auto* formLayout = new QVBoxLayout(paymentFormPlace_);
    formLayout->setContentsMargins(0, 0, 0, 0);
    paymentForm_ = new BuildPaymentForm(desk_, paymentFormPlace_);
    formLayout->addWidget(paymentForm_);
    rightColumn->addWidget(paymentFormPlace_);
    rightColumn->addStretch(1);
    row->addWidget(right, 2);

    layout_->addSpacing(t.space.lg);
    // The chatter has its own layout above the closing stretch, so a panel made later lands in the
    // same place as the one it replaces.
    chatterPlace_ = new QVBoxLayout;
    chatterPlace_->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(chatterPlace_);
    layout_->addStretch(1);
}

// Moves the screen from empty, or from the missing notice, to the built page. The built page is
// never taken down here: once header_ is set, a later invoiceMissing() adds no notice, and a desk
// without an invoice leaves the widgets as they are.
void PaymentMainScreen::render() {
    // The test on missing_ keeps repeated changed signals from adding a second notice.
    if (desk_.invoiceMissing() && !header_ && !missing_) {
        missing_ = new AppNotfound(translate("Invoice_not_found"), this);
        missing_->setObjectName(QStringLiteral("paymentMainMissing"));
        layout_->addWidget(missing_);
    }
    if (!desk_.invoice()) return;
    if (missing_) {
        layout_->removeWidget(missing_);
        missing_->deleteLater();
        // deleteLater() destroys the notice only when control is back in the event loop, so the
        // pointer is cleared now to keep missing() and the next render() off a widget that is
        // about to go.
        missing_ = nullptr;
    }
    if (!header_) build();
    renderChatter();
}

// The panel loads once when made, so it is made again only when the invoice names other
// messages or followers.
void PaymentMainScreen::renderChatter() {
    // The invoice is dereferenced without a check, so this must run after render() has found that
    // the desk has one.
    const AccountMove& invoice = *desk_.invoice();
    // The id lists are compared element by element, so the same ids in another order, {1, 2}
    // against {2, 1}, also lead to a new panel.
    if (chatter_ && chatterMessages_ == invoice.messageIds && chatterFollowers_ == invoice.messageFollowerIds) return;
    if (chatter_) {
        chatterPlace_->removeWidget(chatter_);
        chatter_->deleteLater();
    }
    // The ids are stored before the panel is made because it is built from these members, and the
    // next call compares against them.
    chatterMessages_ = invoice.messageIds;
    chatterFollowers_ = invoice.messageFollowerIds;
    chatter_ = new OdooChatter(chatterFollowers_, chatterMessages_, "account.move", desk_.id(), this);
    chatter_->setObjectName(QStringLiteral("paymentMainChatter"));
    chatterPlace_->addWidget(chatter_);
}

// The desk takes its arguments in another order than this constructor: visit, invoice id, patient,
// payment type. The three optional texts share one type, so the compiler would not notice if two
// of them were swapped.
PaymentMain::PaymentMain(std::int64_t id, std::optional<QString> patientId, std::optional<QString> visitId,
                         std::optional<QString> paymentType, QWidget* parent)
    : QWidget(parent),
      desk_(HIS_LOCAL::text(visitId), id, HIS_LOCAL::text(patientId), HIS_LOCAL::text(paymentType)) {
    setObjectName(QStringLiteral("paymentMain"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("paymentMainScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The frame follows the width of the viewport. With the horizontal scroll bar switched off,
    // the content has to fit that width, and only its height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* frame = new QWidget(scroll->viewport());
    auto* frameLayout = new QVBoxLayout(frame);
    const int margin = theme::current().space.sm;
    frameLayout->setContentsMargins(margin, margin, margin, margin);
    screen_ = new PaymentMainScreen(desk_, frame);
    frameLayout->addWidget(screen_);
    scroll->setWidget(frame);
    // Starting comes last so that the widgets made above are already connected and do not miss a
    // signal sent during the start.
    desk_.start();
}

} // namespace his

#include "moc_payment_main.cpp"
