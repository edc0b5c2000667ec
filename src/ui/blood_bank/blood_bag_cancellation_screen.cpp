/*
 * Shows a card with a notice and a grid, inside a page that scrolls vertically. Each change of the
 * provider throws the grid away and builds a new one from a fresh description, while the card and
 * the notice stay. The grid's height is derived from the window's, so it is fitted after each
 * build and on each resize of the screen.
 */
#include "ui/blood_bank/blood_bag_cancellation_screen.h"

#include <algorithm>

#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// What the two buttons will do is not settled: both stay disabled.
AppTableCellActionMeta disabledButton(uint icon) {
    AppTableCellActionMeta button;
    button.width = 35;
    button.height = 35;
    button.iconSize = 15;
    button.icon = icon;
    button.enabled = false;
    button.tooltip = "Not_available";
    return button;
}

} // namespace HIS_LOCAL
} // namespace

BloodBagCancellationScreen::BloodBagCancellationScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bloodBagCancellationScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("bloodBagCancellationScroll"));
    // The page takes the width of the scroll area, which goes with the horizontal scroll bar being
    // switched off above the card.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, translate("Blood_bag_cancellation"), nullptr, QMargins(16, 8, 16, 8), page);
    card_->setObjectName(QStringLiteral("bloodBagCancellationCard"));
    auto* body = new QWidget(card_);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    notice_ = new QLabel(translate("Not_available"), body);
    notice_->setObjectName(QStringLiteral("bloodBagCancellationNotice"));
    notice_->setProperty("role", QStringLiteral("bodySmall"));
    column->addWidget(notice_);
    card_->setChild(body);
    pageLayout->addWidget(card_);
    // The stretch takes up spare height, so the card stays at the top at its own size.
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    // Has to come after setChild(), since rebuild() puts the table into the card's child. This
    // call makes the first table; the connection covers later changes.
    rebuild();
    connect(&provider_, &DonorBagCancellationProvider::changed, this, &BloodBagCancellationScreen::rebuild);
}

// provider_ is a member and is destroyed before QWidget deletes its children, so leaving the card
// to the parent would be too late.
BloodBagCancellationScreen::~BloodBagCancellationScreen() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

std::vector<AppTableCellActionMeta> BloodBagCancellationScreen::rowButtons() {
    return {HIS_LOCAL::disabledButton(Glyph::editNote), HIS_LOCAL::disabledButton(Glyph::bin)};
}

void BloodBagCancellationScreen::rebuild() {
    QWidget* body = card_->child();
    // On the first call table_ is null and the delete does nothing. Later it also takes the old
    // table out of the layout, so the new one follows the notice directly.
    delete table_;
    // The same two buttons go to the grid description and, through rowActions, to the row menu.
    std::shared_ptr<AppTableMeta> meta = provider_.gridMeta(rowButtons());
    meta->rowActions = [](const TableRow&) { return rowButtons(); };
    table_ = new AppTable(std::move(meta), {}, body);
    table_->setObjectName(QStringLiteral("bloodBagCancellationTable"));
    body->layout()->addWidget(table_);
    fitTable();
}

void BloodBagCancellationScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTable();
}

// With a window 900 high the table gets 900 - 300 = 600; with one of 450 the result of 150 is
// raised to the minimum of 200. The null check covers a resize that comes before the first table
// exists.
void BloodBagCancellationScreen::fitTable() {
    if (table_) table_->setFixedHeight(std::max(200, window()->height() - kHeightReserve));
}

} // namespace his

#include "moc_blood_bag_cancellation_screen.cpp"
