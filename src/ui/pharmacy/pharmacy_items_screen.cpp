/*
 * Shows the drug catalogue as one card with a grid whose rows come from a paging holder. A page
 * turn in the grid goes to the holder, whose changed signal leads to render, which hands the
 * current page back to the grid. A double click takes a separate path and opens the detail dialog
 * for that row's drug. The grid must be deleted before the holder and the meta, which the
 * destructor sees to.
 */
#include "ui/pharmacy/pharmacy_items_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/pharmacy/holder_paged_grid.h"
#include "ui/pharmacy/pharmacy_item_detail_screen.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using D = Drug;

// The available quantity is read through a function because it is held as optional JSON; a missing
// one becomes a JSON null. Two columns share the title "Type" but show different fields, the drug
// type and the sell condition.
TableColumns drugColumns() {
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<D>("name", "Item_name", &D::name)},
        {9, recordColumn<D>("service_code", "Code", &D::serviceCode)},
        {10, recordColumn<D>("category", "Category", &D::category)},
        {2, recordColumn<D>("qty_available", "Available_quantity", [](const D& d) { return d.qtyAvailable.value_or(Json()); })},
        {7, recordColumn<D>("name_en", "Name_en", &D::nameEn)},
        {8, recordColumn<D>("name_mn", "Name_mn", &D::nameMn)},
        {3, recordColumn<D>("drugTypeName", "Type", &D::drugTypeName)},
        {4, recordColumn<D>("dose", "Dose", &D::dose)},
        {5, recordColumn<D>("drug_dose_unit", "Unit", &D::drugDoseUnit)},
        {6, recordColumn<D>("drug_sell_condition", "Type", &D::drugSellCondition)},
    };
}

} // namespace HIS_LOCAL
} // namespace

PharmacyItemsScreen::PharmacyItemsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pharmacyItemsScreen"));
    // Wraps the page in a scroll area; finish is called once the card is in the column.
    ScrollingColumn page(this, QStringLiteral("pharmacyItemsScroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    auto* card = new AppCard(nullptr, translate("Items"), nullptr, theme::cardPadding(), content);
    card->setObjectName(QStringLiteral("pharmacyItemsCard"));
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card);
    table_->setObjectName(QStringLiteral("pharmacyItemsGrid"));
    card->setChild(table_);
    // The card fills the page's height; the grid scrolls its own rows.
    column->addWidget(card, 1);
    page.finish();

    connect(&holder_, &PharmacyItemsProvider::changed, this, &PharmacyItemsScreen::render);
    render();
}

PharmacyItemsScreen::~PharmacyItemsScreen() {
    // The grid's callbacks reach this screen: the grid goes first.
    delete table_;
    // Render returns early on a null grid, so a change signal that comes during destruction is
    // harmless.
    table_ = nullptr;
}

// Builds the meta that the grid and meta_ share. The page size comes from the provider's constant,
// so that the grid and the requests count pages alike.
std::shared_ptr<AppTableMeta> PharmacyItemsScreen::tableMeta() {
    QPointer<PharmacyItemsProvider> holder(&holder_);
    auto meta = holderPagedMeta(HIS_LOCAL::drugColumns(), [holder](int page) {
        if (holder) holder->onChangePage(page);
    });
    meta->itemCount = PharmacyItemsProvider::kItemsPerPage;
    meta->showSearch = true;
    QPointer<PharmacyItemsScreen> self(this);
    // The returned task is dropped on purpose: QCoro starts it at once, and nothing here waits for
    // the dialog to close.
    meta->onDoubleTap = onRow<Drug>([self](const Drug& drug) {
        if (self) (void)PharmacyItemDetailScreen::open(self, drug);
    });
    return meta;
}

// Passes the holder's loading flag along with the page, so the grid learns of a running request as
// well as of its rows.
void PharmacyItemsScreen::render() {
    if (!table_) return;
    showHolderPage(*table_, *meta_,
                   {holder_.page(), holder_.totalPage(), holder_.totalCount(), rowsOfRecords(holder_.items()),
                    holder_.isLoading()});
}

} // namespace his

#include "moc_pharmacy_items_screen.cpp"
