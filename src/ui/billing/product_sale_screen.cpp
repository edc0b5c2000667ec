/*
 * Fills the shared period page with the product sale grid and the "Create" button, both made by
 * builder callbacks. The grid's columns, rows and print action come through the holder's gridMeta,
 * which is asked again for each grid built.
 */
#include "ui/billing/product_sale_screen.h"

#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/orders/order_records.h"
#include "core/store/translator.h"
#include "ui/billing/hearing_aid_print.h"
#include "ui/common/app_buttons.h"
#include "ui/common/table/app_table.h"

namespace his {

ProductSaleScreen::ProductSaleScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("productSaleScreen"));
    page_ = buildPeriodGridPage(
        this, holder_, QStringLiteral("productSale"), kGridMinimumHeight,
        [this](QWidget* parent) -> QWidget* {
            auto* grid = new AppTable(holder_.gridMeta([](const OrderDetails& line) {
                (void)print::printHearingAidSale(line);
            }), {}, parent);
            grid->setObjectName(QStringLiteral("productSaleGrid"));
            return grid;
        },
        [this](QWidget* parent) -> QWidget* {
            // Kept in create_ for createButton(), which answers null until this builder has run.
            // The tab title is translated at the click, so it follows the language then in use.
            create_ = new AppSolidButton(translate("Create"), []() -> QCoro::Task<void> {
                Ports::tabs().addTab(translate("Visit_create").toStdString(), "/visit-create");
                co_return;
            }, parent);
            create_->setObjectName(QStringLiteral("productSaleCreate"));
            return create_;
        });
}

// page_ holds plain pointers, so its own destruction deletes no widget. Left to the QWidget base,
// the host would go after holder_.
ProductSaleScreen::~ProductSaleScreen() {
    // The grid's callbacks reach the holder: the grid goes first.
    page_.dropGrid();
}

} // namespace his

#include "moc_product_sale_screen.cpp"
