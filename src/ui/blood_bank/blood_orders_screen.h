#pragma once

// The blood order list ("/blood-order"): the orders in one card, ten a page from the server,
// with "Create_order" in the card's title row. A row's menu shows or edits the order in the order
// form, or cancels it with a reason.

#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/blood_bank/blood_order.h"
#include "core/blood_bank/blood_order_provider.h"
#include "core/store/app_enums.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/common/app_glyph.h"

namespace his {

class AppCard;
class AppSolidButton;
class AppTable;

// The order rows' menu of a screen over orders: "View" and "Edit" open the row in the screen's
// form, "Cancel" asks the discard reason and cancels the order.
template <class Screen> std::vector<AppTableCellActionMeta> bloodOrderRowActions(const QPointer<Screen>& screen) {
    const auto opener = [screen](const char* label, uint icon, DialogType mode) {
        return bloodBankRowAction<BloodOrder>(label, icon, [screen, mode](const BloodOrder& o) {
            if (screen) (void)screen->open(o, mode);
        });
    };
    return {
        opener("View", Glyph::visibility, DialogType::view),
        opener("Edit", Glyph::editNote, DialogType::edit),
        bloodBankRowAction<BloodOrder>("Cancel", Glyph::clear, [screen](const BloodOrder& o) {
            if (screen) (void)screen->cancel(o);
        }),
    };
}

// Asks the discard reason over `screen`; a reason given cancels the order through `holder`.
QCoro::Task<void> cancelOrderWithReason(QWidget* screen, QPointer<BloodOrderProvider> holder, BloodOrder order);

class BloodOrdersScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/blood-order";

    explicit BloodOrdersScreen(QWidget* parent = nullptr);
    ~BloodOrdersScreen() override;

    BloodOrderProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppSolidButton* createButton() const { return create_; }

    // The toolbar's and the rows' actions.
    QCoro::Task<void> open(std::optional<BloodOrder> order, DialogType mode);
    QCoro::Task<void> cancel(BloodOrder order);

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    BloodOrderProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    AppSolidButton* create_ = nullptr;
};

} // namespace his
