/*
 * Shows the provider's requests in a list card and turns the create button and the row menu into
 * dialogs. The table's description comes from the provider and gets its row actions here; each
 * action calls one of the three show methods, which wait for a dialog and then pass the outcome to
 * the provider. Callbacks hold the screen or the provider through a QPointer, because a dialog can
 * still be open when either is destroyed.
 */
#include "ui/blood_bank/blood_request_screen.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/blood_bank/blood_request_dialog.h"
#include "ui/blood_bank/blood_stock_details_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"

namespace his {

BloodRequestScreen::BloodRequestScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodRequestScreen"));
    const QPointer<BloodRequestScreen> self(this);
    create_ = new AppSolidButton(translate("Create_request"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->showRequestDialog(std::nullopt, DialogType::create);
    }, this);
    create_->setObjectName(QStringLiteral("bloodRequestCreate"));
    meta_ = tableMeta();
    const BloodBankListCard parts = buildBloodBankListCard(this, "Blood_requests", create_, meta_, QStringLiteral("bloodRequest"),
                                                           &provider_, &BloodRequestProvider::reloadRequested);
    card_ = parts.card;
    table_ = parts.table;
}

// Members are destroyed before QWidget deletes its children, so a card left to the base class
// would still exist after provider_ was gone.
BloodRequestScreen::~BloodRequestScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

// Extends the table description obtained from the provider with the row menu; the columns are not
// touched here.
std::shared_ptr<AppTableMeta> BloodRequestScreen::tableMeta() {
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta();
    const QPointer<BloodRequestScreen> self(this);
    using R = BloodRequest;
    // Builds the menu for one row. The row may hold no BloodRequest, in which case `r` is null and
    // "Add_stock" is disabled.
    meta->rowActions = [self](const TableRow& row) {
        const R* r = row.as<R>();
        const auto opener = [self](const char* label, uint icon, DialogType mode) {
            return bloodBankRowAction<R>(label, icon, [self, mode](const R& r) {
                if (self) (void)self->showRequestDialog(r, mode);
            });
        };
        AppTableCellActionMeta addStock = bloodBankRowAction<R>("Add_stock", Glyph::addBoxOutline, [self](const R& r) {
            if (self) (void)self->showBloodStockDialog(r);
        });
        // The null test must come before the dereference. While one booking is running,
        // isAddingStock() disables the entry for all rows whose menu is built in that time, even
        // those whose own state would allow it.
        addStock.enabled = r && BloodRequestProvider::offersAddStock(*r) && self && !self->provider_.isAddingStock();
        if (!addStock.enabled) addStock.tooltip = "Add_stock_not_offered";
        return std::vector<AppTableCellActionMeta>{
            opener("View", Glyph::visibility, DialogType::view),
            opener("Edit", Glyph::editNote, DialogType::edit),
            std::move(addStock),
            bloodBankRowAction<R>("Delete", Glyph::bin, [self](const R& r) {
                if (self) (void)self->showDeleteDialog(r);
            }),
        };
    };
    return meta;
}

// An empty `request` goes with create mode. The reload is tied to the provider and not to the
// screen, and it runs only after a successful save, so a cancelled dialog leaves the list as it
// is.
QCoro::Task<void> BloodRequestScreen::showRequestDialog(std::optional<BloodRequest> request, DialogType mode) {
    const QPointer<BloodRequestProvider> holder(&provider_);
    std::function<void()> onDone = [holder] {
        if (holder) holder->getBloodRequest();
    };
    (void)co_await BloodRequestDialog::open(this, mode, std::move(request), std::move(onDone));
}

QCoro::Task<void> BloodRequestScreen::showBloodStockDialog(BloodRequest request) {
    // Asked again because the menu was built earlier: a booking may have started since then, and
    // this method can also be called directly.
    if (!BloodRequestProvider::offersAddStock(request) || provider_.isAddingStock()) co_return;
    const QPointer<BloodRequestProvider> holder(&provider_);
    // The request is captured by value, as the dialog calls this only when the user saves. False,
    // also returned when the provider is gone, tells the dialog that nothing was stored.
    SaveStockUnit save = [holder, request](BloodStock unit) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        co_return co_await holder->addStock(std::move(unit), request);
    };
    (void)co_await BloodStockDetailsDialog::open(this, DialogType::create, std::nullopt, std::move(save));
}

QCoro::Task<void> BloodRequestScreen::showDeleteDialog(BloodRequest request) {
    const QPointer<BloodRequestScreen> self(this);
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, std::nullopt, QStringLiteral("Delete_reason"));
    // No reason means the prompt was dismissed, and nothing is deleted. The screen is tested first
    // because it may have been destroyed while the prompt was open.
    if (!self || !reason) co_return;
    co_await self->provider_.deleteBloodRequest(QString::fromStdString(request.id.value_or("")), *reason);
}

} // namespace his

#include "moc_blood_request_screen.cpp"
