#include "ui/blood_bank/blood_cross_match_screen.h"

#include <utility>
#include <vector>

#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/blood_bank/blood_cross_match_dialog.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"

namespace his {

BloodCrossMatchScreen::BloodCrossMatchScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodCrossMatchScreen"));
    meta_ = tableMeta();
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
    using O = BloodOrder;
    meta->rowActions = [self](const TableRow&) {
        const auto opener = [self](const char* label, uint icon, DialogType mode) {
            return bloodBankRowAction<O>(label, icon, [self, mode](const O& o) {
                if (self) (void)self->open(o, mode);
            });
        };
        return std::vector<AppTableCellActionMeta>{
            opener("View", Glyph::visibility, DialogType::view),
            opener("Edit", Glyph::editNote, DialogType::edit),
            bloodBankRowAction<O>("Cancel", Glyph::clear, [self](const O& o) {
                if (self) (void)self->cancel(o);
            }),
        };
    };
    return meta;
}

QCoro::Task<void> BloodCrossMatchScreen::open(BloodOrder order, DialogType mode) {
    const QPointer<BloodCrossMatchProvider> holder(&provider_);
    const QString id = QString::fromStdString(order.id.value_or(""));
    SaveBloodOrder save = [holder, id](BloodOrder built) -> QCoro::Task<bool> {
        if (!holder) co_return false;
        co_return co_await holder->updateBloodOrder(id, std::move(built));
    };
    (void)co_await BloodCrossMatchDialog::open(this, mode, std::move(order), std::move(save));
}

QCoro::Task<void> BloodCrossMatchScreen::cancel(BloodOrder order) {
    const QPointer<BloodCrossMatchScreen> self(this);
    const std::optional<QString> reason =
        co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, std::nullopt, QStringLiteral("Discard_reason"));
    if (!self || !reason) co_return;
    co_await self->provider_.cancelBloodOrder(std::move(order), *reason);
}

} // namespace his

#include "moc_blood_cross_match_screen.cpp"
