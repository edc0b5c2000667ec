/*
 * Assembles a page from the outside in: a scrolling column in the screen, a card in it, and inside
 * the card a header row above the grid. The grid is given its columns and page size but no rows.
 * The returned pointers let the caller reach the button and the table, which belong to their
 * parent widgets and must not be deleted through the struct.
 */
#include "ui/pharmacy/titled_grid_page.h"

#include <memory>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/app_widgets.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kRowHeight = 34;
constexpr int kRowsPerPage = 10;
// Ten rows of 34 take 340, which leaves 80 of this minimum for the other parts of the grid.
constexpr int kGridMinimumHeight = 420;

} // namespace HIS_LOCAL
} // namespace

TitledGridPage buildTitledGridPage(QWidget* screen, const QString& name, const QString& title,
                                   const QString& buttonText, const QString& buttonName, AsyncAction onPressed,
                                   TableColumns columns) {
    const auto& t = theme::current();
    ScrollingColumn page(screen, name + QStringLiteral("Scroll"));
    auto* card = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), page.content());
    card->setObjectName(name + QStringLiteral("Card"));
    auto* inside = new QWidget(card);
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    auto* header = new QWidget(inside);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title, header);
    heading->setObjectName(name + QStringLiteral("Title"));
    heading->setFont(theme::fontFor(t, t.titleMedium));
    row->addWidget(heading);
    // The stretch between title and button pushes the button to the right edge.
    row->addStretch(1);
    TitledGridPage out;
    out.button = new AppSolidButton(buttonText, std::move(onPressed), header);
    out.button->setObjectName(buttonName);
    row->addWidget(out.button);
    column->addWidget(header);

    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = HIS_LOCAL::kRowHeight;
    meta->itemCount = HIS_LOCAL::kRowsPerPage;
    meta->columns = std::move(columns);
    out.table = new AppTable(meta, AppTable::Options{}, inside);
    out.table->setObjectName(name + QStringLiteral("Grid"));
    out.table->setMinimumHeight(HIS_LOCAL::kGridMinimumHeight);
    // The grid is the only stretching item of the column, so extra height goes to it and the
    // header keeps its size.
    column->addWidget(out.table, 1);
    card->setChild(inside);
    page.column()->addWidget(card, 1);
    page.finish();
    return out;
}

} // namespace his
