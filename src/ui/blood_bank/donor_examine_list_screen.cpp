/*
 * Shows the examinations in a table inside a card and runs the row menu's actions as coroutines.
 * The provider supplies the table's meta and does the storing; this screen adds the menu, opens
 * the dialogs and passes their results back to the provider. When the provider asks for a reload,
 * the table fetches its data again. Since dialogs wait for the user, the callbacks hold QPointers
 * to the screen or the provider and test them before use.
 */
#include "ui/blood_bank/donor_examine_list_screen.h"

#include <utility>

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bag_details_dialog.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/blood_bank/donor_examination_dialog.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"

namespace his {

DonorExamineListScreen::DonorExamineListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("donorExamineListScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Examine_list"), nullptr, QMargins(16, 8, 16, 8), this);
    card_->setObjectName(QStringLiteral("donorExamineListCard"));
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("donorExamineListTable"));
    card_->setChild(table_);
    outer->addWidget(card_, 1);
    const QPointer<DonorExamineListScreen> self(this);
    // Tests table_ as well as the screen, because the destructor clears table_ while the screen
    // still exists.
    connect(&provider_, &DonorExamineProvider::reloadRequested, this, [self] {
        if (self && self->table_) (void)self->table_->holder().fetchData();
    });
}

// provider_ is a member and would be destroyed before QWidget deletes its children, so the card,
// and the table in it, is deleted by hand here.
DonorExamineListScreen::~DonorExamineListScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> DonorExamineListScreen::tableMeta() {
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta();
    const QPointer<DonorExamineListScreen> self(this);
    using E = BloodDonorExamination;
    // Called with a row to build its menu. The row may not hold an examination, so `e` is tested
    // before Donation and Details are enabled; Delete has no such condition.
    meta->rowActions = [self](const TableRow& row) {
        const E* e = row.as<E>();
        AppTableCellActionMeta donation = bloodBankRowAction<E>("Donation", Glyph::consultation, [self](const E& e) {
            if (self) (void)self->donate(e);
        });
        donation.enabled = self && e && self->provider_.offersDonation(*e);
        AppTableCellActionMeta details = bloodBankRowAction<E>("Details", Glyph::visibility, [self](const E& e) {
            if (self) (void)self->showDetails(e);
        });
        details.enabled = e && e->donor.has_value();
        return std::vector<AppTableCellActionMeta>{
            std::move(donation),
            std::move(details),
            bloodBankRowAction<E>("Delete", Glyph::bin, [self](const E& e) {
                if (self) (void)self->remove(e);
            }),
        };
    };
    return meta;
}

// Takes the examination by value, since the coroutine outlives the row it came from. The offer is
// tested again because this method is public and can be called without the menu.
QCoro::Task<void> DonorExamineListScreen::donate(BloodDonorExamination examination) {
    if (!provider_.offersDonation(examination)) co_return;
    const QPointer<DonorExamineProvider> holder(&provider_);
    // Captures the provider and not the screen; if it is gone by then, the dialog is told that
    // nothing was stored.
    SaveDonation save = [holder, examination](CreateBodyBloodDonation body) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        co_return co_await holder->createDonation(std::move(body), examination);
    };
    (void)co_await BloodBagDetailsDialog::open(this, examination, std::nullopt, DialogType::create, std::move(save));
}

// Passes no onCancel, so the dialog has no button to cancel the donation.
QCoro::Task<void> DonorExamineListScreen::showDetails(BloodDonorExamination examination) {
    if (!examination.donor) co_return;
    const QPointer<DonorExamineProvider> holder(&provider_);
    const QString id = QString::fromStdString(examination.id.value_or(""));
    SaveExamination save = [holder, id](BloodDonorExamination edited) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        co_return co_await holder->updateExamination(id, std::move(edited));
    };
    // Copied out first: the call below moves `examination`, and the order in which arguments are
    // evaluated is not fixed.
    BloodDonor donor = *examination.donor;
    (void)co_await DonorExaminationDialog::open(this, std::move(donor), std::move(examination), std::move(save));
}

QCoro::Task<void> DonorExamineListScreen::remove(BloodDonorExamination examination) {
    const QPointer<DonorExamineListScreen> self(this);
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, std::nullopt, QStringLiteral("Delete_reason"));
    // No reason means no deletion. The screen may also have been destroyed during the wait, so
    // `self` is used from here on.
    if (!self || !reason) co_return;
    co_await self->provider_.deleteExamine(QString::fromStdString(examination.id.value_or("")), *reason);
}

} // namespace his

#include "moc_donor_examine_list_screen.cpp"
