/*
 * Fills the screen with one list card that has no button of its own, hence the null argument. The
 * table description is made first, because the card builder needs it. From a row, the note button
 * leads to the collection dialog.
 */
#include "ui/blood_bank/sample_collection_screen.h"

#include <utility>
#include <vector>

#include <QLabel>
#include <QPointer>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/blood_bank_list_card.h"
#include "ui/blood_bank/blood_bank_row_action.h"
#include "ui/blood_bank/sample_collection_dialog.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"

namespace his {

SampleCollectionScreen::SampleCollectionScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sampleCollectionScreen"));
    meta_ = tableMeta();
    const BloodBankListCard parts = buildNoticedListCard(this, "Sample_collection", nullptr, meta_,
                                                         QStringLiteral("sampleCollection"), "Not_available");
    card_ = parts.card;
    table_ = parts.table;
    notice_ = parts.notice;
}

// Deletes the card before the members provider_ and meta_ go, which QWidget's destructor would do
// too late.
SampleCollectionScreen::~SampleCollectionScreen() {
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
    notice_ = nullptr;
}

std::shared_ptr<AppTableMeta> SampleCollectionScreen::tableMeta() {
    const QPointer<SampleCollectionScreen> self(this);
    // The first two buttons have nothing to do yet; the third opens the collection form.
    return provider_.gridMeta({bloodBankIconButton(Glyph::visibility), bloodBankIconButton(Glyph::editNote),
                               bloodBankIconButton(Glyph::note, [self](const TableRow&) {
                                   // The task is dropped on purpose: a QCoro task starts at once
                                   // and runs on without its handle.
                                   if (self) (void)SampleCollectionDialog::open(self);
                               })});
}

} // namespace his

#include "moc_sample_collection_screen.cpp"
