/*
 * Fills the screen with one list card whose table layout comes from the provider. The register
 * button is made first, because the card builder takes it, and its click awaits the allocation
 * dialog as long as the screen still exists. The card, table and notice pointers come back from
 * the builder and are dropped together in the destructor.
 */
#include "ui/blood_bank/resource_screen.h"

#include <utility>
#include <vector>

#include <QLabel>
#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/blood_bank/resource_allocation_dialog.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"

namespace his {

ResourceScreen::ResourceScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("resourceScreen"));
    const QPointer<ResourceScreen> self(this);
    register_ = new AppSolidButton(translate("Register_camps"), [self]() -> QCoro::Task<void> {
        if (self) co_await ResourceAllocationDialog::open(self);
    }, this);
    register_->setObjectName(QStringLiteral("resourceRegister"));

    // The row buttons have nothing to do yet.
    meta_ = provider_.gridMeta(
        {bloodBankIconButton(Glyph::visibility), bloodBankIconButton(Glyph::editNote), bloodBankIconButton(Glyph::bin)});
    const BloodBankListCard parts =
        buildNoticedListCard(this, "Resource allocation", register_, meta_, QStringLiteral("resource"), "Not_stored");
    card_ = parts.card;
    table_ = parts.table;
    notice_ = parts.notice;
}

// The card goes here while provider_ and meta_ still exist; left to QWidget's destructor, it would
// outlive both members.
ResourceScreen::~ResourceScreen() {
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
    notice_ = nullptr;
}

} // namespace his

#include "moc_resource_screen.cpp"
