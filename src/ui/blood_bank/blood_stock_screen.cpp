/*
 * Shows the blood stock list in a card and turns its buttons and row menus into coroutines that
 * work on one provider. The Add button and the menu entries start add, edit or discard; the first
 * two open the details dialog and hand it a save callback, and discard asks for confirmation
 * first. Each callback holds a guarded pointer to the screen or to its provider and checks it
 * before use, since either can be destroyed while a dialog is waiting.
 */
#include "ui/blood_bank/blood_stock_screen.h"

#include <optional>
#include <utility>
#include <vector>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/blood_bank/blood_stock_details_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"

namespace his {

BloodStockScreen::BloodStockScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodStockScreen"));
    const QPointer<BloodStockScreen> self(this);
    add_ = new AppSolidButton(translate("Add"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->add();
    }, this);
    add_->setObjectName(QStringLiteral("bloodStockAdd"));
    meta_ = tableMeta();
    const BloodBankListCard parts = buildBloodBankListCard(this, "Blood_stock", add_, meta_, QStringLiteral("bloodStock"),
                                                           &provider_, &BloodStockProvider::reloadRequested);
    card_ = parts.card;
    table_ = parts.table;
}

// Members are destroyed before the QWidget base deletes its children, so left to that order
// provider_ would be gone while the table was still alive.
BloodStockScreen::~BloodStockScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> BloodStockScreen::tableMeta() {
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta();
    const QPointer<BloodStockScreen> self(this);
    using S = BloodStock;
    // The row argument is unused: each row offers the same three actions.
    meta->rowActions = [self](const TableRow&) {
        return std::vector<AppTableCellActionMeta>{
            bloodBankRowAction<S>("Edit", Glyph::editNote, [self](const S& s) {
                if (self) (void)self->edit(s);
            }),
            bloodBankRowAction<S>("Add", Glyph::plus, [self](const S&) {
                if (self) (void)self->add();
            }),
            bloodBankRowAction<S>("Discard", Glyph::bin, [self](const S& s) {
                if (self) (void)self->discard(s);
            }),
        };
    };
    return meta;
}

// The unit is taken by value so that the coroutine owns its copy while it is suspended.
QCoro::Task<void> BloodStockScreen::edit(BloodStock unit) {
    const QPointer<BloodStockProvider> holder(&provider_);
    // Read before the unit is moved into the dialog below; the save callback needs the id later.
    const QString id = QString::fromStdString(unit.id.value_or(""));
    SaveStockUnit save = [holder, id](BloodStock changed) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        co_return co_await holder->updateBloodStock(id, std::move(changed));
    };
    (void)co_await BloodStockDetailsDialog::open(this, DialogType::edit, std::move(unit), std::move(save));
}

QCoro::Task<void> BloodStockScreen::add() {
    const QPointer<BloodStockProvider> holder(&provider_);
    SaveStockUnit save = [holder](BloodStock unit) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        co_return co_await holder->createBloodStock(std::move(unit));
    };
    (void)co_await BloodStockDetailsDialog::open(this, DialogType::create, std::nullopt, std::move(save));
}

QCoro::Task<void> BloodStockScreen::discard(BloodStock unit) {
    const QPointer<BloodStockScreen> self(this);
    const QString title = QStringLiteral("Discard");
    const QString question = QStringLiteral("Discard_unit_question");
    const std::optional<bool> confirmed = co_await PopupFactory::showConfirmation(this, title, question);
    // The screen is tested first because it may have closed during the question. An empty answer
    // differs from true just as false does, so both leave the unit alone.
    if (!self || confirmed != true) co_return;
    co_await self->provider_.discardBloodStock(std::move(unit));
}

} // namespace his

#include "moc_blood_stock_screen.cpp"
