/*
 * Lays out small grids once, in the constructor, and paints their lines by hand. FixedTable puts
 * headings in grid row 0 and body cells from grid row 1; paintEvent then reads the grid's cell
 * rectangles, so the lines follow the layout. EmergencyContactTable wraps a standard FixedTable
 * whose headings are all widgets, and sets a divider and a legend beneath it. The role icons in
 * its first heading and those in the legend use the same three pairs of glyph and colour, which
 * have to stay in step.
 */
#include "ui/common/table/default_table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The role is a pointer to a Tokens member, not a colour, so the callback given to theme::follow
// looks the colour up in the theme current when it runs. The style is captured by value and keeps
// its size and weight.
QLabel* headingLabel(const QString& text, QWidget* parent, const theme::TextStyle& style,
                     QColor theme::Tokens::* role = &theme::Tokens::heading) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fixedTableHeading"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(theme::margins(theme::current().space.sm, 0));
    theme::follow(label, [label, style, role] {
        label->setFont(theme::fontFor(theme::current(), style));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme::current().*role);
        label->setPalette(palette);
    });
    return label;
}

theme::TextStyle withSize(theme::TextStyle style, double size, int weight) {
    style.size = size;
    style.weight = weight;
    return style;
}

QWidget* glyphWithText(uint code, QColor theme::Tokens::* role, const QString& textKey, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.xs);
    row->addWidget(new AppGlyph(code, 16, role, box));
    // An empty key leaves the glyph on its own, without a blank label taking up spacing.
    if (!textKey.isEmpty())
        row->addWidget(headingLabel(translate(textKey), box, withSize(theme::current().bodySmall, 10, 300), &theme::Tokens::deepText));
    return box;
}

} // namespace HIS_LOCAL
} // namespace

// Every widget passed in becomes a child of the table, so the caller must not delete it or place
// it elsewhere. One column counter runs on from the titles into the extra headings: with three
// titles, the first extra heading lands in column 3.
FixedTable::FixedTable(FixedTableLook look, const QStringList& headings, std::vector<QWidget*> extraHeadings,
                       std::vector<std::vector<QWidget*>> rows, QWidget* parent)
    : QWidget(parent), look_(look) {
    setObjectName(QStringLiteral("fixedTable"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(1, 1, 1, 1);
    grid_->setSpacing(0);
    int column = 0;
    for (const QString& heading : headings)
        grid_->addWidget(HIS_LOCAL::headingLabel(heading, this, theme::current().bodySmall), 0, column++);
    for (QWidget* extra : extraHeadings) {
        // A null heading uses up no column: after two titles, an extra list of a, null, b puts a
        // in column 2 and b in column 3.
        if (!extra) continue;
        extra->setParent(this);
        grid_->addWidget(extra, 0, column++, Qt::AlignCenter);
    }
    grid_->setRowMinimumHeight(0, headingHeight());
    for (const auto& cells : rows) {
        // Counted before the cells are added, so the first body row goes to grid row 1 and leaves
        // row 0 to the headings.
        ++rowCount_;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // A null cell becomes a blank widget, so cellAt still finds a widget at that place.
            QWidget* cell = cells[c] ? cells[c] : new QWidget;
            cell->setParent(this);
            grid_->addWidget(cell, rowCount_, int(c));
        }
        grid_->setRowMinimumHeight(rowCount_, 34);
    }
}

int FixedTable::headingHeight() const { return look_ == FixedTableLook::standard ? 40 : 34; }

QWidget* FixedTable::headingAt(int column) const {
    QLayoutItem* item = grid_->itemAtPosition(0, column);
    return item ? item->widget() : nullptr;
}

QWidget* FixedTable::cellAt(int row, int column) const {
    // Body row 0 is grid row 1. A place without an item gives null.
    QLayoutItem* item = grid_->itemAtPosition(row + 1, column);
    return item ? item->widget() : nullptr;
}

void FixedTable::paintEvent(QPaintEvent*) {
    const auto& tokens = theme::current();
    QPainter p(this);
    p.fillRect(rect(), tokens.card);
    // The first and last heading cells together span the band. QRect::bottom() is the last row of
    // pixels inside, hence the + 1 below: a heading cell from y 1 with height 40 has bottom 40,
    // and the band fills 41 px from the top edge.
    const QRect headingBand = grid_->cellRect(0, 0).united(grid_->cellRect(0, std::max(0, grid_->columnCount() - 1)));
    p.fillRect(QRect(0, 0, width(), headingBand.bottom() + 1), tokens.rowHighlight);
    p.setPen(QPen(tokens.cardBorder, 1));
    // Lines between rows in every look.
    for (int row = 1; row < grid_->rowCount(); ++row) {
        // Starts at grid row 1, so the first line parts the headings from the body.
        const int y = grid_->cellRect(row, 0).top();
        p.drawLine(0, y, width(), y);
    }
    // The wallet look ends here, before the frame and the column lines.
    if (look_ == FixedTableLook::wallet) return;
    // All round and between columns.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int column = 1; column < grid_->columnCount(); ++column) {
        const int x = grid_->cellRect(0, column).left();
        p.drawLine(x, 0, x, height());
    }
    // Lies directly above the frame's bottom side, which makes that edge 2 px thick: at height 100
    // the frame is at y 99 and this line at 98.
    if (look_ == FixedTableLook::billing) p.drawLine(0, height() - 2, width(), height() - 2);
}

QWidget* fixedTableAddButton(std::function<void()> onAdd, QWidget* parent) {
    AppIconButton::Options options;
    options.colorRole = &theme::Tokens::accent;
    auto* button = new AppIconButton(Glyph::personAdd, std::move(onAdd), options, parent);
    button->setObjectName(QStringLiteral("fixedTableAdd"));
    return button;
}

EmergencyContactTable::EmergencyContactTable(std::vector<std::vector<QWidget*>> rows,
                                             std::function<void(std::optional<int>)> openContact, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("emergencyContact"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Made without a parent, like the labels below; FixedTable takes them over as extra headings.
    auto* roles = new QWidget;
    auto* rolesRow = new QHBoxLayout(roles);
    rolesRow->setContentsMargins(theme::margins(theme::current().space.sm, 0));
    rolesRow->addWidget(new AppGlyph(Glyph::committee, 16, &theme::Tokens::primaryTone, roles));
    rolesRow->addWidget(new AppGlyph(Glyph::testResult, 16, &theme::Tokens::warning, roles));
    rolesRow->addWidget(new AppGlyph(Glyph::decisionMaker, 16, &theme::Tokens::success, roles));
    roles->setObjectName(QStringLiteral("emergencyContactRoles"));
    std::vector<QWidget*> headings{roles};
    const theme::TextStyle headingStyle = HIS_LOCAL::withSize(theme::current().bodySmall, 12, 600);
    for (const char* key : {"Full_name", "Relation", "Contact"})
        headings.push_back(HIS_LOCAL::headingLabel(translate(key), nullptr, headingStyle, &theme::Tokens::primaryTone));
    // The empty optional means no existing contact. Calling an empty std::function would throw, so
    // it is tested first.
    add_ = fixedTableAddButton([openContact] {
        if (openContact) openContact(std::nullopt);
    });
    headings.push_back(add_);
    // With no plain titles, the roles take column 0, the three labels columns 1 to 3 and the add
    // button column 4. A row's cells must follow that order to stand under the right heading.
    table_ = new FixedTable(FixedTableLook::standard, {}, std::move(headings), std::move(rows), this);
    layout->addWidget(table_);
    layout->addWidget(new AppDivider(1, this));

    legend_ = new QWidget(this);
    legend_->setObjectName(QStringLiteral("emergencyContactLegend"));
    legend_->setFixedHeight(40);
    auto* legendRow = new QHBoxLayout(legend_);
    legendRow->setContentsMargins(theme::margins(theme::current().space.sm, 0));
    legendRow->setSpacing(theme::current().space.lg);
    legendRow->addWidget(HIS_LOCAL::glyphWithText(Glyph::committee, &theme::Tokens::primaryTone, QStringLiteral("Committee"), legend_));
    legendRow->addWidget(HIS_LOCAL::glyphWithText(Glyph::testResult, &theme::Tokens::warning, QStringLiteral("Get_test_result"), legend_));
    legendRow->addWidget(HIS_LOCAL::glyphWithText(Glyph::decisionMaker, &theme::Tokens::success, QStringLiteral("Decision_maker"), legend_));
    legendRow->addStretch(1);
    layout->addWidget(legend_);
}

} // namespace his

#include "moc_default_table.cpp"
