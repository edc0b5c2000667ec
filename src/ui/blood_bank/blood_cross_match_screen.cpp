/*
 * Shows blood orders in a list card and turns a row's actions into the cross-match dialog or a
 * cancel prompt. The provider supplies the table's grid, receives the edited order back through a
 * save callback and asks the list to reload through its signal. Row callbacks and the save
 * callback hold weak pointers, because a menu or a dialog can outlast the screen.
 */
#include "ui/blood_bank/blood_cross_match_screen.h"

#include <utility>
#include <vector>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_cross_match_dialog.h"
#include "ui/blood_bank/blood_orders_screen.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"

namespace his {

BloodCrossMatchScreen::BloodCrossMatchScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodCrossMatchScreen"));
    meta_ = tableMeta();
    // The upcast gives the provider the same class as the signal pointer beside it, since the
    // signal is declared on BloodOrderProvider.
    const BloodBankListCard parts = buildBloodBankListCard(this, "Cross_match", nullptr, meta_, QStringLiteral("crossMatch"),
                                                           static_cast<BloodOrderProvider*>(&provider_),
                                                           &BloodOrderProvider::reloadRequested);
    card_ = parts.card;
    table_ = parts.table;
}

BloodCrossMatchScreen::~BloodCrossMatchScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> BloodCrossMatchScreen::tableMeta() {
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta();
    const QPointer<BloodCrossMatchScreen> self(this);
    meta->rowActions = [self](const TableRow&) { return bloodOrderRowActions(self); };
    return meta;
}

QCoro::Task<void> BloodCrossMatchScreen::open(BloodOrder order, DialogType mode) {
    const QPointer<BloodCrossMatchProvider> holder(&provider_);
    // The id is read before the order is moved into the dialog; an order without one gives an
    // empty string.
    const QString id = QString::fromStdString(order.id.value_or(""));
    SaveBloodOrder save = [holder, id](BloodOrder built) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        co_return co_await holder->updateBloodOrder(id, std::move(built));
    };
    (void)co_await BloodCrossMatchDialog::open(this, mode, std::move(order), std::move(save));
}

QCoro::Task<void> BloodCrossMatchScreen::cancel(BloodOrder order) {
    co_await cancelOrderWithReason(this, QPointer<BloodOrderProvider>(&provider_), std::move(order));
}

} // namespace his

#include "moc_blood_cross_match_screen.cpp"
