/*
 * Lists the refund requests in a card with a title, a divider and a rebuilt grid area. The
 * provider's changed signal leads to render(), which raises the host's revision, and buildGrid
 * then returns either the loading animation or a new table over the loaded refunds. The title lies
 * outside that area, so it survives rebuilds and follows the language by itself.
 */
#include "ui/billing/refund_requests_screen.h"

#include <memory>
#include <optional>

#include <QLabel>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/billing/billing_records.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/billing/server_paged_grid.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/language_follow.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using R = Refund;

// Works on its own copy of the column, so it can wrap a recordColumn call directly in the list
// below.
AppTableColumnMeta unsearched(AppTableColumnMeta column) {
    column.disableSearch = true;
    return column;
}

TableColumns refundColumns() {
    AppTableColumnMeta status = recordColumn<R>("status", "Status", &R::status, K::status);
    status.colors = refundMapColorMap();
    return {
        {10, readOnlyColumn("", "№", K::rowIndex, 50)},
        {20, recordColumn<R>("dateCreated", "Date_created", &R::dateCreated, K::datetime)},
        {30, unsearched(recordColumn<R>("patient/code", "Code", [](const R& r) { return nested(r.patient, &Patient::code); }))},
        {40, unsearched(recordColumn<R>("patient/fullName", "Full_name", [](const R& r) {
             // A refund without a patient gives no value at all, not an empty name.
             return r.patient ? std::optional(r.patient->fullName()) : std::nullopt;
         }))},
        {60, std::move(status)},
        {70, recordColumn<R>("refundTotalAmount", "Refund_total_amount", &R::refundTotalAmount, K::currency)},
        {90, recordColumn<R>("reason", "Reason", &R::reason)},
    };
}

} // namespace HIS_LOCAL
} // namespace

RefundRequestsScreen::RefundRequestsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("refundRequestsScreen"));
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("refundRequestsScroll"));
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), page.content());
    card->setObjectName(QStringLiteral("refundRequestsCard"));
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* title = new QLabel(body);
    title->setObjectName(QStringLiteral("refundRequestsTitle"));
    QFont titleFont = theme::fontFor(t, t.titleLarge);
    // Replaces just the size of the theme's large title font; its other properties stay.
    titleFont.setPointSizeF(18);
    title->setFont(titleFont);
    column->addWidget(title);
    column->addWidget(new AppDivider(1, body));
    host_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, revision_, body);
    host_->setObjectName(QStringLiteral("refundRequestsGridHost"));
    column->addWidget(host_);
    card->setChild(body);
    page.column()->addWidget(card);
    page.column()->addStretch(1);
    page.finish();

    // The callback handles later language changes, and the line after it sets the first text. The
    // label is captured as a plain pointer, which relies on the title living as long as this
    // screen.
    followLanguage(this, [title](const QString&, const QString&) { title->setText(translate("Refund_requests")); });
    title->setText(translate("Refund_requests"));
    connect(&holder_, &RefundRequestsProvider::changed, this, &RefundRequestsScreen::render);
}

// The host's builder reads holder_, so the host is deleted while that member still exists. As an
// ordinary child it would go later, in the QWidget base destructor.
RefundRequestsScreen::~RefundRequestsScreen() {
    delete host_;
    host_ = nullptr;
}

// Null while the loading animation is the host's child, because the cast fails on it.
AppTable* RefundRequestsScreen::table() const { return host_ ? qobject_cast<AppTable*>(host_->child()) : nullptr; }

void RefundRequestsScreen::render() {
    if (host_) host_->setRevision(++revision_);
}

QWidget* RefundRequestsScreen::buildGrid(QWidget* parent) {
    // Leaves before any table is set up; the provider's next change brings this method round again
    // through render().
    if (holder_.loading()) return new AppLoadingAnimation(200, 200, parent);
    // The rows are taken from the provider as the grid is built, so refunds loaded later reach the
    // view through a new build. A page holds 10 of them: 25 refunds make pages of 10, 10 and 5.
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = kTableKey;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    // The loaded refunds, paged here.
    meta->fetch = localPageSource(tableRowsOf(holder_.refunds()));
    // openRefund is static, so the callback captures nothing and does not depend on this screen.
    meta->onDoubleTap = onRow<Refund>([](const Refund& refund) { RefundRequestsProvider::openRefund(refund); });
    meta->columns = HIS_LOCAL::refundColumns();
    auto* grid = new AppTable(meta, {}, parent);
    grid->setObjectName(QStringLiteral("refundRequestsGrid"));
    return grid;
}

} // namespace his

#include "moc_refund_requests_screen.cpp"
