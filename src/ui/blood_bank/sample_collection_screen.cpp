#include "ui/blood_bank/sample_collection_screen.h"

#include <utility>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "ui/blood_bank/sample_collection_dialog.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"

namespace his {
namespace sample_collection_screen_detail {

AppTableCellActionMeta iconButton(uint icon, TableRowCallback onTap) {
    AppTableCellActionMeta action;
    action.width = 30;
    action.height = 30;
    action.iconSize = 15;
    action.icon = icon;
    action.onTap = std::move(onTap);
    return action;
}

} // namespace sample_collection_screen_detail
using namespace sample_collection_screen_detail;

SampleCollectionScreen::SampleCollectionScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sampleCollectionScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Sample_collection"), nullptr, QMargins(16, 8, 16, 8), this);
    card_->setObjectName(QStringLiteral("sampleCollectionCard"));
    auto* content = new QWidget(card_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    notice_ = sampleCollectionNotice(content);
    column->addWidget(notice_);
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, content);
    table_->setObjectName(QStringLiteral("sampleCollectionTable"));
    column->addWidget(table_, 1);
    card_->setChild(content);
    outer->addWidget(card_, 1);
}

SampleCollectionScreen::~SampleCollectionScreen() {
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
    notice_ = nullptr;
}

std::shared_ptr<AppTableMeta> SampleCollectionScreen::tableMeta() {
    const QPointer<SampleCollectionScreen> self(this);
    // The first two buttons have nothing to do yet; the third opens the collection form.
    return provider_.gridMeta({iconButton(Glyph::visibility, {}), iconButton(Glyph::editNote, {}),
                               iconButton(Glyph::note, [self](const TableRow&) {
                                   if (self) (void)SampleCollectionDialog::open(self);
                               })});
}

} // namespace his

#include "moc_sample_collection_screen.cpp"
