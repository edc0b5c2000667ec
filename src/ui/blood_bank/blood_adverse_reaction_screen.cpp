/*
 * Lists adverse reactions in a card and runs the create, view, edit and delete actions on them.
 * The provider supplies the grid description and carries out the server changes, while this screen
 * adds the row menu and the dialogs in front of them. The create button and two of the row actions
 * share open(), where the mode decides which provider call a save ends in. Actions that wait for a
 * dialog check guarded pointers before they go on.
 */
#include "ui/blood_bank/blood_adverse_reaction_screen.h"

#include <utility>
#include <vector>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/adverse_reaction_register_dialog.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"

namespace his {

BloodAdverseReactionScreen::BloodAdverseReactionScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodAdverseReactionScreen"));
    const QPointer<BloodAdverseReactionScreen> self(this);
    create_ = new AppSolidButton(translate("Register_reaction"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->open(std::nullopt, DialogType::create);
    }, this);
    create_->setObjectName(QStringLiteral("adverseReactionCreate"));
    // The grid description has to be complete, row actions included, before the card is built on
    // it.
    meta_ = tableMeta();
    const BloodBankListCard parts = buildBloodBankListCard(this, "Adverse_reaction", create_, meta_,
                                                           QStringLiteral("adverseReactions"), &provider_,
                                                           &BloodAdverseReactionProvider::reloadRequested);
    card_ = parts.card;
    table_ = parts.table;
}

// Members are destroyed before QWidget deletes its children. Without the explicit delete the card
// and its table would outlive provider_.
BloodAdverseReactionScreen::~BloodAdverseReactionScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
    create_ = nullptr;
}

std::shared_ptr<AppTableMeta> BloodAdverseReactionScreen::tableMeta() {
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta();
    const QPointer<BloodAdverseReactionScreen> self(this);
    using A = BloodAdverse;
    // The row itself is not looked at: each row gets the same three actions, and the record is
    // handed over when one is chosen.
    meta->rowActions = [self](const TableRow&) {
        const auto opener = [self](const char* label, uint icon, DialogType mode) {
            return bloodBankRowAction<A>(label, icon, [self, mode](const A& a) {
                if (self) (void)self->open(a, mode);
            });
        };
        return std::vector<AppTableCellActionMeta>{
            opener("View", Glyph::visibility, DialogType::view),
            bloodBankRowAction<A>("Delete", Glyph::bin, [self](const A& a) {
                if (self) (void)self->remove(a);
            }),
            opener("Edit", Glyph::editNote, DialogType::edit),
        };
    };
    return meta;
}

QCoro::Task<void> BloodAdverseReactionScreen::open(std::optional<BloodAdverse> record, DialogType mode) {
    const QPointer<BloodAdverseReactionProvider> holder(&provider_);
    // The id is copied out before the record is moved into the dialog; it stays empty when there
    // is no record or the record has no id.
    const QString id = record ? QString::fromStdString(record->id.value_or("")) : QString();
    // The callback guards the provider and reports false if it is gone. Create mode sends a new
    // record, any other mode updates the one with `id`; view mode offers no Save button and so
    // never gets here.
    SaveBloodAdverse save = [holder, mode, id](BloodAdverse built) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        if (mode == DialogType::create) co_return co_await holder->createBloodAdverse(std::move(built));
        co_return co_await holder->updateBloodAdverse(id, std::move(built));
    };
    (void)co_await AdverseReactionRegisterDialog::open(this, mode, std::move(record), std::move(save));
}

// Takes the record by value, because the coroutine pauses for the reason and a reference to the
// caller's record might not last that long.
QCoro::Task<void> BloodAdverseReactionScreen::remove(BloodAdverse record) {
    const QPointer<BloodAdverseReactionScreen> self(this);
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, std::nullopt, QStringLiteral("Discard_reason"));
    // Leaving the popup without a reason deletes nothing, and the screen may have been closed in
    // the meantime.
    if (!self || !reason) co_return;
    co_await self->provider_.deleteAdverse(QString::fromStdString(record.id.value_or("")), *reason);
}

} // namespace his

#include "moc_blood_adverse_reaction_screen.cpp"
