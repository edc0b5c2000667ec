/*
 * Shows a list of camps held in provider_ and changes it through dialogs. The button and the row
 * menu start coroutines that open a dialog and hand it a callback; the callback writes the camp
 * into the holder, whose changed signal makes the table fetch its page again. Dialogs can outlast
 * the screen, so callbacks reach the screen and the holder through weak pointers.
 */
#include "ui/blood_bank/blood_camps_screen.h"

#include <optional>
#include <utility>
#include <vector>

#include <QLabel>
#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/blood_bank/camp_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"

namespace his {

BloodCampsScreen::BloodCampsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodCampsScreen"));
    const QPointer<BloodCampsScreen> self(this);
    // The button is made before the card because the card takes it as the action beside its title.
    register_ = new AppSolidButton(translate("Register_camps"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->registerCamp();
    }, this);
    register_->setObjectName(QStringLiteral("campRegister"));

    meta_ = tableMeta();
    const BloodBankListCard parts =
        buildNoticedListCard(this, "Camps", register_, meta_, QStringLiteral("bloodCamps"), "Not_stored");
    card_ = parts.card;
    table_ = parts.table;
    notice_ = parts.notice;

    const QPointer<AppTable> table(table_);
    // buildNoticedListCard connects no reload, unlike buildBloodBankListCard, so without this
    // connection a change in the holder would not refresh the table.
    connect(&provider_, &CampsProvider::changed, this, [table] {
        if (table) (void)table->holder().fetchData();
    });
}

// Members are destroyed before the QWidget base deletes its children, so a card left to the base
// would outlive provider_. The table and the notice sit inside the card and go with it.
BloodCampsScreen::~BloodCampsScreen() {
    // The table's page source reads the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
    notice_ = nullptr;
}

std::shared_ptr<AppTableMeta> BloodCampsScreen::tableMeta() {
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta();
    const QPointer<BloodCampsScreen> self(this);
    // The tasks are started and not awaited. Each method takes its CampRow by value, so the row
    // stays valid in the coroutine after the menu's reference has ended.
    meta->rowActions = [self](const TableRow&) {
        return std::vector<AppTableCellActionMeta>{
            bloodBankRowAction<CampRow>("View", Glyph::visibility, [self](const CampRow& r) {
                if (self) (void)self->view(r);
            }),
            bloodBankRowAction<CampRow>("Edit", Glyph::editNote, [self](const CampRow& r) {
                if (self) (void)self->edit(r);
            }),
            bloodBankRowAction<CampRow>("Delete", Glyph::bin, [self](const CampRow& r) {
                if (self) (void)self->remove(r);
            }),
        };
    };
    return meta;
}

QCoro::Task<void> BloodCampsScreen::registerCamp() {
    const QPointer<CampsProvider> holder(&provider_);
    CampDialog::SaveCamp save = [holder](BloodCamp camp) {
        if (holder) (void)holder->addCamp(std::move(camp));
    };
    (void)co_await CampDialog::open(this, std::move(save), DialogType::create);
}

QCoro::Task<void> BloodCampsScreen::view(CampRow row) {
    // A viewed camp is not saved.
    CampDialog::SaveCamp none;
    (void)co_await CampDialog::open(this, std::move(none), DialogType::view, std::move(row.camp));
}

QCoro::Task<void> BloodCampsScreen::edit(CampRow row) {
    const QPointer<CampsProvider> holder(&provider_);
    // The key ties the edited camp to its entry: a row with key 3 is written back through
    // replaceCamp(3, ...), whatever the dialog changed in the camp.
    const int key = row.key;
    CampDialog::SaveCamp save = [holder, key](BloodCamp camp) {
        if (holder) (void)holder->replaceCamp(key, std::move(camp));
    };
    (void)co_await CampDialog::open(this, std::move(save), DialogType::edit, std::move(row.camp));
}

QCoro::Task<void> BloodCampsScreen::remove(CampRow row) {
    const QPointer<BloodCampsScreen> self(this);
    const int key = row.key;
    // The reason is asked, as for every deletion, but the camp keeps no reason.
    const QString title = QStringLiteral("Delete_camp");
    const std::optional<QString> reason = co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, std::nullopt, title);
    // Only a missing answer stops the deletion; an empty reason is still an answer and goes on.
    // The screen may also have closed while the question was open.
    if (!self || !reason) co_return;
    (void)self->provider_.deleteCamp(key);
}

} // namespace his

#include "moc_blood_camps_screen.cpp"
