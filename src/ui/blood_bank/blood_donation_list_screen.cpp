/*
 * Lists blood donations and serves their row menu: viewing or editing in the bag details dialog,
 * deleting with a reason, and the barcode label. The provider fills the grid and carries out the
 * update or delete, while the screen only gathers what these need from the user. A donation can be
 * opened only with its examination, a rule applied both when the menu is built and when the dialog
 * is opened.
 */
#include "ui/blood_bank/blood_donation_list_screen.h"

#include <utility>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bag_details_dialog.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/lab/print_barcode_dialog.h"

namespace his {

BloodDonationListScreen::BloodDonationListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodDonationListScreen"));
    meta_ = tableMeta();
    const BloodBankListCard parts = buildBloodBankListCard(this, "Blood_donation_list", nullptr, meta_,
                                                           QStringLiteral("bloodDonationList"), &provider_,
                                                           &BloodDonationProvider::reloadRequested);
    card_ = parts.card;
    table_ = parts.table;
}

BloodDonationListScreen::~BloodDonationListScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> BloodDonationListScreen::tableMeta() {
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta();
    const QPointer<BloodDonationListScreen> self(this);
    using D = BloodDonation;
    meta->rowActions = [self](const TableRow& row) {
        const D* d = row.as<D>();
        // A row that holds no donation counts as not openable, so a null d is never dereferenced.
        // View and Edit then stay in the menu, disabled and with a tooltip giving the reason,
        // while Delete and Barcode do not depend on the examination.
        const bool openable = d && BloodDonationProvider::canOpen(*d);
        const auto opener = [self, openable](const char* label, uint icon, DialogType mode) {
            AppTableCellActionMeta action = bloodBankRowAction<D>(label, icon, [self, mode](const D& d) {
                if (self) (void)self->open(d, mode);
            });
            action.enabled = openable;
            if (!openable) action.tooltip = "Donation_has_no_examination";
            return action;
        };
        return std::vector<AppTableCellActionMeta>{
            opener("View", Glyph::visibility, DialogType::view),
            opener("Edit", Glyph::editNote, DialogType::edit),
            bloodBankRowAction<D>("Delete", Glyph::bin, [self](const D& d) {
                if (self) (void)self->remove(d);
            }),
            bloodBankRowAction<D>("Barcode", Glyph::print, [self](const D& d) {
                if (self) (void)PrintBarcodeDialog::open(self, d);
            }),
        };
    };
    return meta;
}

QCoro::Task<void> BloodDonationListScreen::open(BloodDonation donation, DialogType mode) {
    // Checked again because this method is public and can be called without the menu. The
    // dereference of bloodDonorExamination below relies on it.
    if (!BloodDonationProvider::canOpen(donation)) co_return;
    const QPointer<BloodDonationProvider> holder(&provider_);
    // The donation is captured by copy, as the original is moved into the dialog further down. If
    // the provider has gone by the time of saving, the answer is false, meaning not stored.
    SaveDonation save = [holder, donation](CreateBodyBloodDonation body) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        co_return co_await holder->updateDonation(donation, std::move(body));
    };
    BloodDonorExamination examination = *donation.bloodDonorExamination;
    // The examination read inside a donation may lack its donor: the donation carries it.
    if (!examination.donor && donation.bloodDonor) examination.donor = donation.bloodDonor;
    (void)co_await BloodBagDetailsDialog::open(this, std::move(examination), std::move(donation), mode, std::move(save));
}

QCoro::Task<void> BloodDonationListScreen::remove(BloodDonation donation) {
    const QPointer<BloodDonationListScreen> self(this);
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, std::nullopt, QStringLiteral("Delete_reason"));
    // The screen may have been destroyed while the prompt was open, so self is tested before the
    // provider is touched. No reason means the prompt was left without an answer, and nothing is
    // deleted.
    if (!self || !reason) co_return;
    co_await self->provider_.deleteDonation(QString::fromStdString(donation.id.value_or("")), *reason);
}

} // namespace his

#include "moc_blood_donation_list_screen.cpp"
