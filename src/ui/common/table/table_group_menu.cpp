/*
 * Shows the groupable columns as a popup menu and passes the chosen one to the table's provider
 * together with the rows held here. The provider owns the grouping: check marks are read from it
 * each time the menu opens, and nothing about the choice is stored in the button. rows_ is the
 * list to be grouped, so it has to be replaced before a grouping is requested; setRows() does both
 * in that order.
 */
#include "ui/common/table/table_group_menu.h"

#include <QMenu>
#include <QPainter>
#include <QTimer>

#include "core/app/table/app_table_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kIconSize = 20;
constexpr int kCheckSize = 16;
constexpr int kCheckSlot = 22;

// The check mark of the active entry in a 22 px slot, or the empty slot.
QIcon checkSlot(bool checked) {
    // The mark fills the left 16 of the 22 pixels, which leaves a 6 pixel gap before the label.
    // Unchecked entries get the same slot, so all labels line up.
    QPixmap slot(kCheckSlot, kCheckSize);
    slot.fill(Qt::transparent);
    if (checked) {
        QPainter painter(&slot);
        Glyph::paint(painter, QRectF(0, 0, kCheckSize, kCheckSize), Glyph::badge, theme::current().primaryTone);
    }
    return QIcon(slot);
}

} // namespace HIS_LOCAL
} // namespace

TableGroupMenu::TableGroupMenu(AppTableProvider* holder, QWidget* parent)
    : QToolButton(parent), holder_(holder), rows_(holder->rows()) {
    setObjectName(QStringLiteral("tableGroupMenu"));
    setToolTip(translate("Group_by"));
    setAutoRaise(true);
    setFixedSize(40, 40);
    connect(this, &QToolButton::clicked, this, &TableGroupMenu::openMenu);
    // A fetched page is a new list of rows.
    connect(holder_, &AppTableProvider::changed, this, [this] {
        // The signal also comes for changes that leave the rows alone; without the comparison each
        // of those would apply the initial grouping again over the user's choice.
        if (holder_->meta().fetch && holder_->rows() != rows_) setRows(holder_->rows());
    });
    scheduleInitialGrouping();
}

void TableGroupMenu::setRows(TableRows rows) {
    rows_ = std::move(rows);
    scheduleInitialGrouping();
}

std::vector<DropdownItem> TableGroupMenu::entries() const { return holder_->columns(); }

// Entries are matched by label, so two columns with the same label would both carry the mark.
bool TableGroupMenu::isChecked(const DropdownItem& entry) const { return holder_->groupBy() == entry.label; }

void TableGroupMenu::openMenu() {
    // The previous menu is only hidden after use; it is deleted here, so at most one exists.
    delete menu_.data();
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("tableGroupByMenu"));
    menu_->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
    for (const auto& entry : entries()) {
        QAction* action = menu_->addAction(HIS_LOCAL::checkSlot(isChecked(entry)), translate(entry.label));
        connect(action, &QAction::triggered, this, [this, entry] { choose(entry); });
    }
    menu_->popup(mapToGlobal(QPoint(0, 35)));
}

QMenu* TableGroupMenu::menu() const { return menu_ && menu_->isVisible() ? menu_.data() : nullptr; }

void TableGroupMenu::choose(const DropdownItem& entry) {
    if (menu_) menu_->hide();
    holder_->onChangeGroupBy(entry, rows_, true);
}

void TableGroupMenu::scheduleInitialGrouping() {
    if (!holder_->meta().groupBy) return;
    // After the current drawing; nothing once the menu is gone.
    QTimer::singleShot(0, this, [this] {
        // The description is read again because it may have changed since the timer was set.
        if (const auto& initial = holder_->meta().groupBy) holder_->onChangeGroupBy(*initial, rows_, false);
    });
}

void TableGroupMenu::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    // Centres the glyph: in the 40 pixel button, (40 - 20) / 2 leaves 10 pixels on each side.
    const QRectF box((width() - HIS_LOCAL::kIconSize) / 2.0, (height() - HIS_LOCAL::kIconSize) / 2.0,
                     HIS_LOCAL::kIconSize, HIS_LOCAL::kIconSize);
    Glyph::paint(painter, box, Glyph::groupRows, theme::current().primaryTone);
}

} // namespace his

#include "moc_table_group_menu.cpp"
