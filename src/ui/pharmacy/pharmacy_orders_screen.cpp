/*
 * Shows the ward drug-order collections in a grid below a row of tools: ward chooser, period
 * calendar and create button. The tools write the ward and the period into holder_, whose changed
 * signal runs render(); that refills the ward chooser and gives the grid version to the rebuild
 * host, which calls buildGrid(). The local helpers turn a collection into cell texts, such as the
 * number of distinct patients. The creation dialog receives the holder's period and reports back
 * through onCreated(), and a double tap on a row opens the collection in its own tab.
 */
#include "ui/pharmacy/pharmacy_orders_screen.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/pharmacy_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/pharmacy/pharmacy_order_details_screen.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using C = PharmacyOrderCollection;

// The patients the collection's lines are for, each once.
std::optional<std::string> patientCount(const C& collection) {
    // A set drops repeats, and lines without a patient are skipped: lines for A, B, A and one with
    // no patient give 2.
    std::set<std::string> patients;
    for (const PharmacyOrderCollectionDetail& line : collection.details)
        if (line.patientId) patients.insert(*line.patientId);
    // A collection with no lines shows "0", not an empty cell.
    return std::to_string(patients.size());
}

// Who received the lines, each once, in line order.
std::optional<std::string> receivedBy(const C& collection) {
    std::string out;
    std::set<std::string> seen;
    for (const PharmacyOrderCollectionDetail& line : collection.details) {
        // insert().second is false for a name already seen, so receivers A, B, A give "A, B". The
        // set does the lookup, while the string keeps the order of first appearance, which a
        // sorted set would lose.
        if (!line.recievedBy || !seen.insert(*line.recievedBy).second) continue;
        if (!out.empty()) out += ", ";
        out += *line.recievedBy;
    }
    // With no receiver the result is an empty string, not nullopt.
    return out;
}

TableColumns collectionColumns() {
    // Built apart from the list because its colour map has to be set before it is moved in.
    AppTableColumnMeta status = recordColumn<C>("status", "Status", &C::status, K::status);
    status.colors = pharmacyOrderCollectionColorMap();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<C>("dateCreated", "Ordered_date", &C::dateCreated, K::datetime, 130)},
        {2, recordColumn<C>("location/name", "Department/Ward", [](const C& c) { return nested(c.location, &Location::name); })},
        {3, recordColumn<C>("countOfPatient", "Count_of_patient", &patientCount)},
        {4, recordColumn<C>("creatorUser/fullName", "Ordered_by",
                            [](const C& c) -> std::optional<std::string> {
                                // at() throws on a missing key and get<std::string>() on a value
                                // of another type, so both are tested first. A fullName that is
                                // null or a number leaves the cell without a value.
                                if (!c.creatorUser || !c.creatorUser->contains("fullName")) return std::nullopt;
                                const Json& name = c.creatorUser->at("fullName");
                                return name.is_string() ? std::optional(name.get<std::string>()) : std::nullopt;
                            })},
        {6, recordColumn<C>("approvedByPractitioner/fullName", "Confirmed_by",
                            [](const C& c) -> std::optional<std::string> {
                                // A collection nobody has confirmed yet has no practitioner here,
                                // and the cell stays without a value.
                                if (!c.approvedByPractitioner) return std::nullopt;
                                return c.approvedByPractitioner->fullName();
                            })},
        {11, std::move(status)},
        {12, recordColumn<C>("receivedBy", "Received_by", &receivedBy)},
    };
}

TableRows rowsOf(const std::vector<C>& collections) {
    TableRows rows;
    rows.reserve(collections.size());
    for (const C& c : collections) rows.push_back(TableRow::of(c));
    return rows;
}

} // namespace HIS_LOCAL
} // namespace

PharmacyOrdersScreen::PharmacyOrdersScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pharmacyOrdersScreen"));
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("pharmacyOrdersScroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    auto* tools = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    tools->setObjectName(QStringLiteral("pharmacyOrdersTools"));
    auto* toolRow = new QWidget(tools);
    auto* row = new QHBoxLayout(toolRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.sm);
    AppDropdown::Options wardOptions;
    wardOptions.hideLabel = true;
    wardOptions.hintText = translate("Ward");
    wardOptions.width = 200;
    // Shared by the ward and calendar callbacks, which do nothing once the holder is gone.
    QPointer<PharmacyOrdersProvider> holder(&holder_);
    ward_ = new AppDropdown(
        {},
        [holder](const std::optional<QString>& value) {
            if (holder) holder->onChangeWard(value);
        },
        std::move(wardOptions), nullptr, toolRow);
    ward_->setObjectName(QStringLiteral("pharmacyOrdersWard"));
    row->addWidget(ward_);
    // The calendar opens on the holder's start date with no end date given; a chosen range comes
    // back through the callback as both dates together.
    calendar_ = new AppSimpleCalendar(
        holder_.startDate(), std::nullopt,
        [holder](const DateTime& start, const DateTime& end) {
            if (holder) holder->onChangeDateValue(start, end);
        },
        toolRow);
    calendar_->setObjectName(QStringLiteral("pharmacyOrdersCalendar"));
    row->addWidget(calendar_);
    row->addStretch(1);
    create_ = new AppSolidButton(translate("Create_pharmacy_order"),
                                 [this]() -> QCoro::Task<void> { co_await showCreatePharmacyOrderDialog(); }, toolRow);
    create_->setObjectName(QStringLiteral("pharmacyOrdersCreate"));
    row->addWidget(create_);
    tools->setChild(toolRow);
    column->addWidget(tools);
    column->addSpacing(t.space.sm);

    auto* gridCard = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    gridCard->setObjectName(QStringLiteral("pharmacyOrdersGridCard"));
    // The build callback captures this and reads holder_, so the host must not outlive the page;
    // the destructor sees to that.
    host_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, holder_.gridVersion(), gridCard);
    host_->setObjectName(QStringLiteral("pharmacyOrdersGridHost"));
    host_->setMinimumHeight(420);
    gridCard->setChild(host_);
    column->addWidget(gridCard, 1);
    page.finish();

    connect(&holder_, &PharmacyOrdersProvider::changed, this, &PharmacyOrdersScreen::render);
    // The ward chooser was created with an empty list and gets its items and selection from this
    // first call.
    render();
}

PharmacyOrdersScreen::~PharmacyOrdersScreen() {
    // Members are destroyed before the QWidget base deletes its children, so left to the base, the
    // grid would still be standing after holder_ is gone.
    delete host_;
    host_ = nullptr;
}

AppTable* PharmacyOrdersScreen::table() const { return host_ ? qobject_cast<AppTable*>(host_->child()) : nullptr; }

void PharmacyOrdersScreen::render() {
    // The items go in before the selection, so the selected ward is applied to the current list.
    ward_->setItems(holder_.wardOptions());
    ward_->setSelectedValue(holder_.ward());
    if (host_) host_->setRevision(holder_.gridVersion());
}

// Each call makes a fresh meta and a fresh set of rows from the holder's collections; render()
// never edits an existing grid, it only passes on a version.
QWidget* PharmacyOrdersScreen::buildGrid(QWidget* parent) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = kRowHeight;
    meta->itemCount = kRowsPerPage;
    meta->columns = HIS_LOCAL::collectionColumns();
    // openDetail is static, so the grid keeps no pointer to this page for its double tap.
    meta->onDoubleTap = onRow<PharmacyOrderCollection>(&PharmacyOrdersScreen::openDetail);
    AppTable::Options options;
    options.rows = HIS_LOCAL::rowsOf(holder_.collections());
    auto* grid = new AppTable(meta, std::move(options), parent);
    grid->setObjectName(QStringLiteral("pharmacyOrdersGrid"));
    return grid;
}

QCoro::Task<void> PharmacyOrdersScreen::showCreatePharmacyOrderDialog() {
    // The dialog can stay open longer than the page, so the page is tested again after the wait.
    const QPointer<PharmacyOrdersScreen> self(this);
    OrderCollectionPeriodArgs period;
    // The period is read before the dialog opens; a change of dates made later does not reach it.
    period.startDate = holder_.startDate();
    period.endDate = holder_.endDate();
    const std::optional<bool> created = co_await openDialogFrom(this, pharmacy_dialogs::kCreateOrderCollection, period);
    // A dialog that ends without a result counts as "not created". The holder is told in both
    // cases and decides what to do with the answer.
    if (self) self->holder_.onCreated(created.value_or(false));
}

void PharmacyOrdersScreen::openDetail(const PharmacyOrderCollection& collection) {
    openOrderCollectionDetail(collection);
}

} // namespace his

#include "moc_pharmacy_orders_screen.cpp"
