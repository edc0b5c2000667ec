/*
 * Lays out the pharmacy dashboard once, in the constructor, and afterwards just refreshes the
 * values in the widgets it made. Data flows one way: the holder announces a change and render()
 * copies its wards, counts and rows into the widgets. User actions go the other way, as a chosen
 * ward or a new stock page is passed to the holder and not applied to the grids directly. The
 * builders must all have run before the first render(), which uses the widgets they store.
 */
#include "ui/pharmacy/pharmacy_dashboard_screen.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_widgets.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/flow_layout.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/pharmacy/holder_paged_grid.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using Top = PharmacyDashboardMostPrescribedDrug;
using Rule = StockWarehouseOrderPoint;

constexpr const char* kCardIcon = "assets/svg/appointments/emergency.svg";

// For tables that are handed their rows without page changes: unlike holderPagedMeta(), it sets no
// page callback.
std::shared_ptr<AppTableMeta> rowsTable(TableColumns columns) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = PharmacyDashboardScreen::kRowHeight;
    meta->itemCount = PharmacyDashboardScreen::kRowsPerPage;
    meta->showSearch = true;
    meta->showSummary = false;
    meta->columns = std::move(columns);
    return meta;
}

TableColumns mostPrescribedColumns() {
    // A record without a drug gives no name, and one without a count gives an empty value, so
    // incomplete records still make a row.
    return {
        {1, recordColumn<Top>("drug/name", "Drug_name", [](const Top& t) { return t.drug ? t.drug->name : std::nullopt; },
                              K::string, 300)},
        {2, readOnlyColumn("drugCode", "Drug_code")},
        {3, recordColumn<Top>("drugCount", "Total_number_of_prescribed", [](const Top& t) { return t.drugCount.value_or(Json()); })},
    };
}

TableColumns sideEffectColumns() {
    return {
        {1, readOnlyColumn("ward", "Ward", K::string, 140)},
        {2, readOnlyColumn("patientId", "Patient_id")},
        {3, readOnlyColumn("patient", "Patient")},
        {4, readOnlyColumn("total", "Total")},
    };
}

TableColumns stockColumns() {
    return {
        {1, recordColumn<Rule>("productName", "Drug_name", &Rule::productName)},
        {2, readOnlyColumn("drugCode", "Drug_code")},
        {3, recordColumn<Rule>("product_min_qty", "Minimum_stock_level", &Rule::productMinQty)},
        {4, recordColumn<Rule>("qty_on_hand", "Current_level", &Rule::qtyOnHand)},
    };
}

// The two parts of a lower row keep one height, their content scrolling inside; taller only
// where their content cannot be shown smaller (an empty table's picture, a chart's title bar).
void holdHeight(QWidget* left, QWidget* right) {
    // The minimum heights are read once, so both parts need their content before this call. If the
    // card height were 300 and the two minimums 260 and 340, both parts would be fixed at 340.
    const int height = std::max({PharmacyDashboardScreen::kCardHeight, left->minimumSizeHint().height(),
                                 right->minimumSizeHint().height()});
    left->setFixedHeight(height);
    right->setFixedHeight(height);
}

// The title is translated when the card is built; render() does not set it again.
AppCard* titledCard(const char* name, const char* titleKey, QWidget* parent) {
    auto* card = new AppCard(nullptr, translate(titleKey), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QString::fromLatin1(name));
    return card;
}

// The table fills the titled card.
AppTable* tableIn(AppCard* card, std::shared_ptr<AppTableMeta> meta, const char* name) {
    AppTable::Options options;
    options.showDivider = true;
    auto* table = new AppTable(std::move(meta), std::move(options), card);
    table->setObjectName(QString::fromLatin1(name));
    card->setChild(table);
    return table;
}

// The layout installs itself on `box`, so callers just add their two parts; they give both a
// stretch of 1 to share the width evenly.
QHBoxLayout* pairRow(QWidget* box) {
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(PharmacyDashboardScreen::kGap);
    return row;
}

// The state is kept per part, so one grid can show that it is loading while the other keeps its
// rows.
bool loading(const PharmacyDashboardProvider& holder, PharmacyDashboardProvider::Part part) {
    return holder.state(part) == PharmacyDashboardProvider::PartState::loading;
}

} // namespace HIS_LOCAL
} // namespace

PharmacyDashboardScreen::PharmacyDashboardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pharmacyDashboardScreen"));
    ScrollingColumn page(this, QStringLiteral("pharmacyDashboardScroll"), kGap);
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();
    column->addWidget(buildWardCard(content));
    column->addWidget(buildCards(content));
    column->addWidget(buildTables(content));
    column->addWidget(buildStock(content));
    // The stretch takes up spare height below the rows, which keeps them together at the top.
    column->addStretch(1);
    page.finish();

    connect(&holder_, &PharmacyDashboardProvider::changed, this, &PharmacyDashboardScreen::render);
    // Fills the widgets with what the holder has now, without waiting for its first notice.
    render();
}

// Data members are destroyed after this body, but child widgets only later, by the QWidget base. A
// grid left to the base would still be there after the screen's members are gone.
PharmacyDashboardScreen::~PharmacyDashboardScreen() {
    // The stock grid's pager reaches the holder: the grid goes first.
    delete stockShortage_;
    // Cleared so that render() passes over the grid if a notice still comes in during destruction.
    stockShortage_ = nullptr;
}

QWidget* PharmacyDashboardScreen::buildWardCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("pharmacyDashboardWardCard"));
    AppDropdown::Options options;
    options.hideLabel = true;
    options.hintText = translate("Ward");
    options.canClear = false;
    options.width = 320;
    // The dropdown is a child widget and its callback may outlive the holder; the guarded pointer
    // turns null then and the callback does nothing.
    QPointer<PharmacyDashboardProvider> holder(&holder_);
    ward_ = new AppDropdown(
        holder_.wards(),
        [holder](const std::optional<QString>& value) {
            if (holder) holder->onChangeWard(value);
        },
        std::move(options), nullptr, card);
    ward_->setObjectName(QStringLiteral("pharmacyDashboardWard"));
    card->setChild(ward_);
    return card;
}

QWidget* PharmacyDashboardScreen::buildCards(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pharmacyDashboardCards"));
    auto* flow = new FlowLayout(box, kGap, kGap);
    flow->setContentsMargins(0, 0, 0, 0);
    const QString icon = QString::fromLatin1(HIS_LOCAL::kCardIcon);
    // Makes a card that starts at "0" and adds it to the flow, so the order of the calls is the
    // order on screen. The card is returned for callers that update its value later.
    const auto card = [&](const char* titleKey, const char* name) {
        auto* made = new InfoCard(translate(titleKey), icon, QStringLiteral("0"), QString(), box);
        made->setObjectName(QString::fromLatin1(name));
        made->setMinimumWidth(kInfoCardWidth);  // wider where a title needs it
        flow->addWidget(made);
        return made;
    };
    totalDrug_ = card("Total_drug", "pharmacyDashboardTotalDrug");
    totalDrug_->setOnTap(&PharmacyDashboardScreen::openItems);
    // Without lot expiry counts these cards are not made, and render() skips the slots that hold
    // no card.
    if constexpr (PharmacyDashboardProvider::kCountsLotExpiry) {
        // Each card sits at the number of its window, and render() turns the slot number back into
        // an ExpiryWindow. The enum values must therefore stay within the array and match its
        // positions.
        expiry_[std::size_t(ExpiryWindow::underThreeMonths)] = card("Less_than_3_months", "pharmacyDashboardUnder3Months");
        expiry_[std::size_t(ExpiryWindow::underTwoMonths)] = card("Less_than_2_months", "pharmacyDashboardUnder2Months");
        expiry_[std::size_t(ExpiryWindow::underAMonth)] = card("Less_than_a_month", "pharmacyDashboardUnderAMonth");
        expiry_[std::size_t(ExpiryWindow::expired)] = card("Expired", "pharmacyDashboardExpired");
    }
    card("Side_effects", "pharmacyDashboardSideEffects");
    card("Stock_in_shortage", "pharmacyDashboardStockInShortage");
    return box;
}

QWidget* PharmacyDashboardScreen::buildTables(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pharmacyDashboardTables"));
    QHBoxLayout* row = HIS_LOCAL::pairRow(box);
    AppCard* top = HIS_LOCAL::titledCard("pharmacyDashboardMostPrescribedCard", "Most_prescribed_drugs", box);
    // Kept as a member because render() writes the totals into this same description, which the
    // table shares.
    mostPrescribedMeta_ = HIS_LOCAL::rowsTable(HIS_LOCAL::mostPrescribedColumns());
    mostPrescribed_ = HIS_LOCAL::tableIn(top, mostPrescribedMeta_, "pharmacyDashboardMostPrescribed");
    row->addWidget(top, 1);
    AppCard* reactions = HIS_LOCAL::titledCard("pharmacyDashboardSideEffectsCard", "Side_effects_of_drugs", box);
    sideEffects_ = HIS_LOCAL::tableIn(reactions, HIS_LOCAL::rowsTable(HIS_LOCAL::sideEffectColumns()),
                                      "pharmacyDashboardSideEffectsTable");
    row->addWidget(reactions, 1);
    // Comes after both cards have their tables, since it measures them as they are.
    HIS_LOCAL::holdHeight(top, reactions);
    return box;
}

QWidget* PharmacyDashboardScreen::buildStock(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pharmacyDashboardStock"));
    QHBoxLayout* row = HIS_LOCAL::pairRow(box);
    AppCard* shortage = HIS_LOCAL::titledCard("pharmacyDashboardStockCard", "Stock_shortage", box);
    QPointer<PharmacyDashboardProvider> holder(&holder_);
    // A page change just tells the holder which page is wanted; the rows reach the grid through
    // render().
    stockMeta_ = holderPagedMeta(HIS_LOCAL::stockColumns(), [holder](int page) {
        if (holder) holder->onChangeOrderPointPage(page);
    });
    // Added to the shared description before the table is made from it.
    stockMeta_->showSearch = true;
    stockShortage_ = HIS_LOCAL::tableIn(shortage, stockMeta_, "pharmacyDashboardStockShortage");
    row->addWidget(shortage, 1);
    GraphCard* chart = GraphFactory::pharmacyDrugStats(holder_.chartData());
    // The box becomes the chart's parent and so deletes it along with the rest of the row.
    chart->setParent(box);
    chart->setObjectName(QStringLiteral("pharmacyDashboardChart"));
    HIS_LOCAL::holdHeight(shortage, chart);
    row->addWidget(chart, 1);
    return box;
}

// Runs for any change of the holder and refreshes the widgets as a whole, without asking which
// part changed. It reads from the holder and writes to widgets, so repeated calls with the same
// data give the same screen.
void PharmacyDashboardScreen::render() {
    using Part = PharmacyDashboardProvider::Part;
    // The choices are replaced first, so the selection is set against the current wards.
    ward_->setItems(holder_.wards());
    ward_->setSelectedValue(holder_.selectedWard());
    totalDrug_->setValue(QString::number(holder_.totalDrugCount()));
    for (std::size_t i = 0; i < expiry_.size(); ++i)
        if (expiry_[i]) expiry_[i]->setValue(QString::number(holder_.expiryCount(ExpiryWindow(i))));
    // This list is not paged: its records all go into page 0. With 25 drugs the grid gets 1 page
    // and a total of 25, with none it gets 0 pages and a total of 0.
    const int prescribed = int(holder_.mostPrescribedDrugs().size());
    showHolderPage(*mostPrescribed_, *mostPrescribedMeta_,
                   {0, prescribed > 0 ? 1 : 0, prescribed, rowsOfRecords(holder_.mostPrescribedDrugs()),
                    HIS_LOCAL::loading(holder_, Part::mostPrescribed)});
    // The stock numbers come from the holder as they are, because it keeps one page of a longer
    // list: the total can be larger than the number of rows passed.
    if (stockShortage_)
        showHolderPage(*stockShortage_, *stockMeta_,
                       {holder_.orderPointPage(), holder_.orderPointPageCount(), holder_.orderPointTotalCount(),
                        rowsOfRecords(holder_.orderPoints()), HIS_LOCAL::loading(holder_, Part::orderPoints)});
}

// Goes through the tabs port with a title and a route, and uses nothing of the screen itself.
void PharmacyDashboardScreen::openItems() {
    Ports::tabs().addTab(translate("Items").toStdString(), "/pharmacy-items");
}

} // namespace his

#include "moc_pharmacy_dashboard_screen.cpp"
