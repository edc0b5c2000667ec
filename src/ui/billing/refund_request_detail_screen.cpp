/*
 * Shows one refund request as two cards, the refunded items beside a summary. The whole body is
 * drawn by buildBody inside a RebuildHost: a change in the provider or in the language calls
 * render(), which raises the revision so that the body is made anew from the provider's present
 * state. Widgets inside the body are therefore short-lived and have to be looked up again after a
 * render, as itemsTable() does.
 */
#include "ui/billing/refund_request_detail_screen.h"

#include <memory>
#include <optional>
#include <string>

#include <QBoxLayout>
#include <QLabel>

#include "core/app/table/table_meta.h"
#include "core/billing/billing_records.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/billing/billing_header.h"
#include "ui/billing/server_paged_grid.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/language_follow.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using I = RefundItem;

// Describes a plain list: search, paging, summary and toolbar are all switched off, since the
// table gets its full set of rows from buildItems at once. The status column is made first because
// its colours have to be set before it is moved into the column list.
std::shared_ptr<AppTableMeta> itemsMeta() {
    AppTableColumnMeta paymentStatus = recordColumn<I>(
        "orderDetail/paymentStatus", "Payment_status", [](const I& i) { return nested(i.orderDetail, &OrderDetails::paymentStatus); },
        K::status);
    paymentStatus.colors = paymentStatusColor();
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = RefundRequestDetailScreen::kItemsTableKey;
    meta->rowHeight = 34;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    meta->hideToolbar = true;
    meta->columns = {
        {10, readOnlyColumn("", "№", K::rowIndex, 50)},
        {60, recordColumn<I>("orderDetail/serviceName", "Service_name",
                             [](const I& i) { return nested(i.orderDetail, &OrderDetails::serviceName); })},
        {30, recordColumn<I>("quantity", "Quantity", &I::quantity)},
        {40, recordColumn<I>("refundUnitPrice", "Refund_unit_price", &I::refundUnitPrice, K::currency)},
        {70, std::move(paymentStatus)},
    };
    return meta;
}

// Missing and empty text are treated alike: with "-" as `none`, both an unset reason and "" show
// as "-".
QString textOr(const std::optional<std::string>& text, const QString& none) {
    return text && !text->empty() ? QString::fromStdString(*text) : none;
}

// The title over a divider and the card's content.
QWidget* titledCard(const QString& title, const QString& name, QWidget* content, QWidget* parent) {
    const auto& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(name);
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* heading = new QLabel(title, body);
    heading->setFont(theme::fontFor(t, t.titleMedium));
    column->addWidget(heading);
    column->addWidget(new AppDivider(1, body));
    // The callers create the content without a parent; from here the card's body owns it and
    // deletes it with the card.
    content->setParent(body);
    column->addWidget(content);
    // Takes up the spare height, so the heading and content stay at the top of a card taller than
    // they are.
    column->addStretch(1);
    card->setChild(body);
    return card;
}

} // namespace HIS_LOCAL
} // namespace

// The provider is constructed from the id before the host exists, so the first body can already
// read its state. The language callback renders everything again because the titles and labels are
// translated while the body is built.
RefundRequestDetailScreen::RefundRequestDetailScreen(const QString& id, QWidget* parent)
    : QWidget(parent), holder_(id.toStdString()) {
    setObjectName(QStringLiteral("refundRequestDetailScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    host_ = new RebuildHost([this](QWidget* parent) { return buildBody(parent); }, revision_, this);
    host_->setObjectName(QStringLiteral("refundRequestDetailHost"));
    layout->addWidget(host_);
    connect(&holder_, &RefundRequestDetailProvider::changed, this, &RefundRequestDetailScreen::render);
    followLanguage(this, [this](const QString&, const QString&) { render(); });
}

// The body's callbacks and the builder capture this screen. Left to the QWidget base destructor,
// the host would be deleted after holder_ had gone. The cleared pointer turns a late render() into
// a no-op.
RefundRequestDetailScreen::~RefundRequestDetailScreen() {
    delete host_;
    host_ = nullptr;
}

// Counts up before passing the value on, so the first render sends 1 where the host started with
// 0, and each later one sends a number the host has not had yet.
void RefundRequestDetailScreen::render() {
    if (host_) host_->setRevision(++revision_);
}

// Null while the provider is loading, as the body then holds just the animation. The name searched
// for has to match the one set in buildItems. Don't keep the result over a render, which replaces
// the table.
AppTable* RefundRequestDetailScreen::itemsTable() const {
    if (!host_ || !host_->child()) return nullptr;
    return host_->child()->findChild<AppTable*>(QStringLiteral("refundItemsTable"));
}

QString RefundRequestDetailScreen::totalText(const Refund& refund) {
    return refund.refundTotalAmount ? QString::fromStdString(refund.refundTotalAmount->format()) : QString();
}

QWidget* RefundRequestDetailScreen::buildBody(QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("refundRequestDetailBody"));
    if (holder_.loading()) {
        auto* centred = new QVBoxLayout(body);
        centred->addWidget(new AppLoadingAnimation(200, 200, body), 0, Qt::AlignCenter);
        return body;
    }
    // Without a refund an empty one stands in, so the page still appears: no item rows, an empty
    // total, and "-" for the date and the reason.
    const Refund refund = holder_.refund().value_or(Refund());
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    row->setSpacing(t.space.lg);
    // Stretch factors 4 and 2 share the width two to one: of 1200 free pixels, about 800 go to the
    // items and 400 to the summary.
    row->addWidget(buildItems(refund, body), 4, Qt::AlignTop);
    row->addWidget(buildSummary(refund, body), 2, Qt::AlignTop);
    return body;
}

QWidget* RefundRequestDetailScreen::buildItems(const Refund& refund, QWidget* parent) {
    AppTable::Options options;
    options.rows = tableRowsOf(refund.refundItems);
    // Created without a parent, because titledCard places it in the card's body.
    auto* table = new AppTable(HIS_LOCAL::itemsMeta(), std::move(options));
    table->setObjectName(QStringLiteral("refundItemsTable"));
    return HIS_LOCAL::titledCard(translate("Refund_items"), QStringLiteral("refundItemsCard"), table, parent);
}

QWidget* RefundRequestDetailScreen::buildSummary(const Refund& refund, QWidget* parent) {
    const auto& t = theme::current();
    auto* lines = new QWidget;
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<Patient>& patient = refund.patient;
    const QString total = totalText(refund);
    // Pairs a translation key with its value. A missing date or reason shows "-", while a missing
    // patient, total or status leaves the value blank. The key also goes into the line's object
    // name, such as "refundSummary:Reason", which thus stays the same in every language.
    const std::pair<const char*, QString> values[] = {
        {"Patient_code", HIS_LOCAL::textOr(patient ? patient->code : std::nullopt, QString())},
        {"Patient_full_name", patient ? QString::fromStdString(patient->fullName()) : QString()},
        {"Refund_date", HIS_LOCAL::textOr(refund.refundDate, QStringLiteral("-"))},
        {"Refund_total_amount", total},
        {"Status", HIS_LOCAL::textOr(refund.status, QString())},
        {"Reason", HIS_LOCAL::textOr(refund.reason, QStringLiteral("-"))},
    };
    for (const auto& [key, value] : values) {
        auto* line = new BillingListTile(translate(key), false, t.titleMedium, lines);
        line->setObjectName(QStringLiteral("refundSummary:") + QString::fromUtf8(key));
        line->setValue(value);
        column->addWidget(line);
    }
    column->addSpacing(t.space.lg);
    // What paying the refund out starts is not settled: the button does nothing yet.
    auto* pay = new AppSolidButton(translate("Refund") + QStringLiteral(" ") + total, {}, lines);
    pay->setObjectName(QStringLiteral("refundPayButton"));
    column->addWidget(pay);
    return HIS_LOCAL::titledCard(translate("Summary"), QStringLiteral("refundSummaryCard"), lines, parent);
}

} // namespace his

#include "moc_refund_request_detail_screen.cpp"
