/*
 * Shows either a notice or a page with a kind dropdown above a grid of orders, depending on
 * whether a practitioner is logged in. The selected kind lives in the tab's state object: the
 * dropdown writes to it, and its change signal sets the dropdown and reloads the grid. The grid's
 * description is built from the kind, the range and the practitioner as they stand at that moment.
 * The range itself is kept by the inner table tab.
 */
#include "ui/emr/my_orders_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_widgets.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace C = WorkListColumns;

// Shown as it stands.
constexpr const char* kNoPractitioner = "No practitioner found";

// Read from each record's map: a key the map lacks gives an empty cell.
TableColumns columns() {
    // The keys are paths into the record, such as "patient/code" for the code inside patient, so
    // they must match the names in the fetched data.
    return C::numbered({
        {0, C::rowNumber()},
        {1, readOnlyColumn("dateCreated", "Date", EnumTableColumnType::date)},
        {2, readOnlyColumn("service/name", "Service")},
        {3, readOnlyColumn("patient/fullName", "Patient")},
        {4, readOnlyColumn("patient/code", "Patient_ID")},
        {5, C::status(readOnlyColumn("status", "Status"), &myOrdersStatusColors())},
    });
}

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<AppTableMeta> myOrdersMeta(const QString& kind, const std::string& dateRange, const std::string& practitionerId) {
    auto meta = WorkListColumns::tableMeta(EnumTableType::full, HIS_LOCAL::columns());
    meta->filter = std::make_shared<BaseFilter>(myOrdersFilter(dateRange, practitionerId));
    // The kind picks the fetch function and is not part of the filter, so another kind needs a new
    // description, not just another filter.
    meta->fetch = MyOrdersTabState::fetchOf(kind);
    meta->itemCount = MyOrdersTabState::kPageSize;
    meta->showSearch = false;
    return meta;
}

MyOrdersTab::MyOrdersTab(AppProvider& app, std::string dateRange, QWidget* parent)
    : QWidget(parent), app_(app), state_(this) {
    setObjectName(QStringLiteral("myOrdersTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    none_ = new QLabel(QString::fromLatin1(HIS_LOCAL::kNoPractitioner), this);
    none_->setObjectName(QStringLiteral("myOrdersNoPractitioner"));
    none_->setAlignment(Qt::AlignCenter);
    layout->addWidget(none_, 1);

    page_ = new QWidget(this);
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    AppDropdown::Options options;
    options.selectedValue = state_.orderKind();
    options.hideLabel = true;
    // Without clearing, the user cannot leave the dropdown with no kind, which the grid needs to
    // choose its fetch.
    options.canClear = false;
    kinds_ = new AppDropdown(MyOrdersTabState::kindItems(), [this](const std::optional<QString>& value) { state_.onChanged(value); },
                             options);
    kinds_->setObjectName(QStringLiteral("myOrdersKind"));
    auto* kindCard = new AppCard(kinds_, {}, nullptr, theme::cardPadding(), page_);
    kindCard->setObjectName(QStringLiteral("myOrdersKindCard"));
    column->addWidget(kindCard);
    // The builder keeps pointers and not values, so each build reads the kind and practitioner of
    // that moment instead of those at construction.
    MyOrdersTabState* state = &state_;
    AppProvider* held = &app_;
    table_ = new DayRangeTableTab(std::move(dateRange), [state, held](const std::string& range) {
        return myOrdersMeta(state->orderKind(), range, loggedPractitionerId(*held).value_or(""));
    }, page_);
    table_->setObjectName(QStringLiteral("myOrdersTable"));
    column->addWidget(table_, 1);
    layout->addWidget(page_, 1);

    // The state has already changed when this runs, so the reload builds its description with the
    // new kind.
    connect(&state_, &MyOrdersTabState::changed, this, [this] {
        kinds_->setSelectedValue(state_.orderKind());
        table_->reload();
    });
    connect(&app_, &AppProvider::changed, this, &MyOrdersTab::follow);
    // The signal reports only later changes, so the first choice between notice and page is made
    // by hand.
    follow();
}

const std::string& MyOrdersTab::dateRange() const { return table_->dateRange(); }

void MyOrdersTab::setDateRange(std::string dateRange) { table_->setDateRange(std::move(dateRange)); }

AppTable* MyOrdersTab::table() const { return table_->table(); }

void MyOrdersTab::follow() {
    // Both widgets stay in the layout with the same stretch, and exactly one is left unhidden, so
    // it takes the whole area.
    const bool known = loggedPractitionerId(app_).has_value();
    none_->setVisible(!known);
    page_->setVisible(known);
}

} // namespace his

#include "moc_my_orders_tab.cpp"
