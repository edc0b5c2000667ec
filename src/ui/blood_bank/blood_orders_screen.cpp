/*
 * Lists blood orders with a create button and row actions, and opens the register dialog for a new
 * or stored order. One method serves creating, viewing and editing, with the mode deciding which
 * provider call the save callback makes. It also defines the cancel prompt that the cross-match
 * screen shares, which is why that function takes a plain widget and a provider pointer and not
 * this class.
 */
#include "ui/blood_bank/blood_orders_screen.h"

#include <utility>
#include <vector>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/blood_bank/blood_order_register_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"

namespace his {

BloodOrdersScreen::BloodOrdersScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodOrdersScreen"));
    const QPointer<BloodOrdersScreen> self(this);
    create_ = new AppSolidButton(translate("Create_order"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->open(std::nullopt, DialogType::create);
    }, this);
    create_->setObjectName(QStringLiteral("bloodOrderCreate"));
    meta_ = tableMeta();
    const BloodBankListCard parts = buildBloodBankListCard(this, "Blood_order", create_, meta_, QStringLiteral("bloodOrders"),
                                                           &provider_, &BloodOrderProvider::reloadRequested);
    card_ = parts.card;
    table_ = parts.table;
}

BloodOrdersScreen::~BloodOrdersScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
    // The button was handed to the card's builder, so its pointer is dropped together with the
    // card's.
    create_ = nullptr;
}

std::shared_ptr<AppTableMeta> BloodOrdersScreen::tableMeta() {
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta();
    const QPointer<BloodOrdersScreen> self(this);
    meta->rowActions = [self](const TableRow&) { return bloodOrderRowActions(self); };
    return meta;
}

QCoro::Task<void> BloodOrdersScreen::open(std::optional<BloodOrder> order, DialogType mode) {
    const QPointer<BloodOrderProvider> holder(&provider_);
    // The id and the department name are both taken before the order is moved into the dialog.
    // Without an order both are empty strings.
    const QString id = order ? QString::fromStdString(order->id.value_or("")) : QString();
    QString department = order ? provider_.departmentName(*order) : QString();
    // Create ignores the id, which is empty then. For a stored order the built one is sent under
    // the id captured here, whatever id it carries itself.
    SaveBloodOrder save = [holder, mode, id](BloodOrder built) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        if (mode == DialogType::create) co_return co_await holder->createBloodOrder(std::move(built));
        co_return co_await holder->updateBloodOrder(id, std::move(built));
    };
    (void)co_await BloodOrderRegisterDialog::open(this, mode, std::move(order), std::move(save), std::move(department));
}

QCoro::Task<void> BloodOrdersScreen::cancel(BloodOrder order) {
    co_await cancelOrderWithReason(this, QPointer<BloodOrderProvider>(&provider_), std::move(order));
}

// The arguments are taken by value, so the coroutine's frame owns the order and the weak pointer
// while the prompt is open.
QCoro::Task<void> cancelOrderWithReason(QWidget* screen, QPointer<BloodOrderProvider> holder, BloodOrder order) {
    const QPointer<QWidget> shown(screen);
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(screen, nullptr, std::nullopt, std::nullopt, QStringLiteral("Discard_reason"));
    // The screen, the provider and the reason are tested after the wait, since the first two may
    // have been destroyed meanwhile. An unanswered prompt cancels nothing.
    if (!shown || !holder || !reason) co_return;
    co_await holder->cancelBloodOrder(std::move(order), *reason);
}

} // namespace his

#include "moc_blood_orders_screen.cpp"
