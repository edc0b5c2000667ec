/*
 * Assembles a table around a Qt table view: title line, toolbar, grid, loader, not-found text,
 * summary and legend. One provider, holder_, carries the description and the table's state, and
 * the model and most parts read from it. A provider change runs refreshParts, which sets
 * visibility, spans and widths; a model reset runs refreshEditors, which makes the cell widgets
 * again. Taps are worked out in eventFilter from raw mouse events, so that a hold can be told from
 * a click. Code that waits on the user keeps the record and looks its index up again afterwards.
 */
#include "ui/common/table/app_table.h"

#include <utility>

#include <QEvent>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleHints>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table_delegate.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/table_cells.h"
#include "ui/common/table/table_grid_view.h"
#include "ui/common/table/table_group_menu.h"
#include "ui/common/table/table_header_search.h"
#include "ui/common/table/table_header_view.h"
#include "ui/common/table/table_pictures.h"
#include "ui/common/table/table_pagination.h"
#include "ui/common/table/table_summary_row.h"
#include "ui/common/table/table_export_menu.h"
#include "ui/common/table/table_settings_dialog.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kBasicWidth = 150;  // a barcode column without a width of its own
// Also the header's minimum section size, so applyWidths does not ask for less than the header
// allows.
constexpr int kMinWidth = 41;
constexpr int kMostContentWidth = 320;  // a longer text is cut with an ellipsis

// One column with sub-columns is enough to give the whole header its two-level height.
bool hasChildren(const AppTableMeta& meta) {
    for (const auto& [number, column] : meta.columns)
        if (column.children) return true;
    return false;
}

// Builds a chip for each condition of the description, once, in the constructor; refreshParts only
// shows or hides the result.
QWidget* legendOf(const AppTableMeta& meta, QWidget* parent) {
    auto* legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("appTableLegend"));
    legend->setFixedHeight(40);
    auto* layout = new QHBoxLayout(legend);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    if (meta.conditions)
        for (const auto& rule : *meta.conditions) {
            auto* chip = new QLabel(translate(rule.label), legend);
            chip->setObjectName(QStringLiteral("appTableLegendChip"));
            chip->setContentsMargins(theme::margins(theme::current().space.sm, theme::current().space.xs));
            if (rule.selectedColor) {
                // A label does not paint its palette's window colour unless it fills its
                // background. A rule without a colour keeps a plain chip.
                chip->setAutoFillBackground(true);
                QPalette palette = chip->palette();
                palette.setColor(QPalette::Window, toColor(*rule.selectedColor));
                chip->setPalette(palette);
            }
            layout->addWidget(chip);
        }
    layout->addStretch(1);
    return legend;
}

} // namespace HIS_LOCAL
} // namespace

// Builds the parts once, from the description as it is now. Members are initialised in declaration
// order, so holder_ has to stay declared ahead of options_: it reads rows and references from the
// parameter that the move then empties.
AppTable::AppTable(std::shared_ptr<AppTableMeta> meta, Options options, QWidget* parent)
    : QWidget(parent),
      holder_(std::make_unique<AppTableProvider>(std::move(meta), options.rows, options.references)),
      options_(std::move(options)) {
    setObjectName(QStringLiteral("appTable"));
    const AppTableMeta& description = holder_->meta();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title line with the table's buttons.
    if (!options_.title.isEmpty() || !description.actions.empty()) {
        auto* titleLine = new QHBoxLayout();
        auto* title = new QLabel(options_.title, this);
        title->setObjectName(QStringLiteral("appTableTitle"));
        titleLine->addWidget(title);
        titleLine->addStretch(1);
        for (const auto& action : description.actions) {
            // The handler is copied into the button's callback, which therefore does not depend on
            // the description's list staying as it is. It receives an empty row because a title
            // button belongs to none.
            auto onTap = action.onTap;
            const auto pressed = [onTap] {
                if (onTap) onTap(TableRow());
            };
            QWidget* button = nullptr;
            // Only an action with an icon and no label becomes an icon button. One with both is
            // shown as a text button, without its icon.
            if (action.icon && !action.label) {
                // An icon button of the action's size.
                AppIconButton::Options look;
                if (action.color) look.color = toColor(*action.color);
                else look.colorRole = &theme::Tokens::primaryTone;
                // Sizes of zero or less mean not set and leave the button's own defaults.
                if (action.width > 0) look.width = int(action.width);
                if (action.height > 0) look.height = int(action.height);
                if (action.iconSize > 0) look.iconSize = int(action.iconSize);
                button = new AppIconButton(*action.icon, pressed, look, this);
            } else {
                button = new AppTextButton(translate(action.label.value_or("")), pressed, this);
            }
            button->setObjectName(QStringLiteral("appTableAction"));
            titleLine->addWidget(button);
        }
        layout->addLayout(titleLine);
    }

    // Toolbar: inline-create buttons, the screen's control; settings and export join here.
    toolbarLayout_ = new QHBoxLayout();
    // With the toolbar hidden these buttons and the group menu are not made, which is why
    // refreshParts and setRows test each pointer before using it.
    if (!description.hideToolbar) {
        AppIconButton::Options positive;
        positive.colorRole = &theme::Tokens::success;
        AppIconButton::Options negative;
        negative.colorRole = &theme::Tokens::danger;
        // The new row's template is read from options_ at the press, not captured here.
        addButton_ = new AppIconButton(Glyph::plus, [this] { holder_->addNewRow(options_.newRow); }, positive, this);
        addButton_->setObjectName(QStringLiteral("appTableAdd"));
        cancelButton_ = new AppIconButton(Glyph::clear, [this] { holder_->clearData(); }, negative, this);
        cancelButton_->setObjectName(QStringLiteral("appTableCancelNew"));
        saveButton_ = new AppIconButton(Glyph::checkBox, [this] { holder_->saveData(); }, positive, this);
        saveButton_->setObjectName(QStringLiteral("appTableSaveNew"));
        // These three hold positions 0 to 2 of the toolbar. The export and settings tools are
        // inserted later at position 3, so a button added or removed here has to move that number
        // too.
        toolbarLayout_->addWidget(addButton_);
        toolbarLayout_->addWidget(cancelButton_);
        toolbarLayout_->addWidget(saveButton_);
        groupMenu_ = new TableGroupMenu(holder_.get(), this);
        toolbarLayout_->addWidget(groupMenu_);
        if (options_.toolbar) toolbarLayout_->addWidget(options_.toolbar);
    }
    toolbarLayout_->addStretch(1);
    if (!description.hideToolbar && description.showPagination) {
        pagination_ = new TablePagination(holder_.get(), this);
        toolbarLayout_->addWidget(pagination_);
    }
    layout->addLayout(toolbarLayout_);

    // The grid.
    model_ = new AppTableModel(holder_.get(), this);
    // The export menu and the settings button, after the inline-create buttons.
    if (!description.hideToolbar)
        toolbarLayout_->insertWidget(3, new AppTableTools(*this, [this] { return holder_->meta().fetch ? holder_->rows() : options_.rows; }, this));
    // The delegate paints from the same model and provider, so both have to exist by now.
    delegate_ = new AppTableDelegate(model_, holder_.get(), this);
    grid_ = new TableGridView(this);
    view_ = grid_;
    view_->setObjectName(QStringLiteral("appTableView"));
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    // The header asks for a section's sort flag through this callback. A section that has no flag
    // yet answers true, the same default that refreshParts fills in.
    view_->setHorizontalHeader(new TableHeaderView(model_, holder_.get(), [this](int section) {
        return section < 0 || std::size_t(section) >= sortFlags_.size() || sortFlags_[std::size_t(section)];
    }, view_));
    // Pictures may arrive after their cells were painted, so each arrival repaints the rows on
    // screen.
    connect(delegate_->pictures(), &TablePictures::loaded, view_->viewport(), qOverload<>(&QWidget::update));
    // Qt's own selection is off because the selected row is kept by the provider, through
    // onChangeSelectedRow.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->setMouseTracking(true);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A bar that is always there keeps the viewport's width the same whether or not the rows
    // overflow, so the column widths do not jump when rows come or go.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(int(description.rowHeight) + 1);
    QHeaderView* header = view_->horizontalHeader();
    header->setObjectName(QStringLiteral("appTableHeader"));
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(HIS_LOCAL::kMinWidth);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    // The height is fixed once, from the columns the description has at construction.
    header->setFixedHeight(HIS_LOCAL::hasChildren(description) ? TableHeaderView::kTwoLevelHeight : TableHeaderView::kHeight);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (description.showSearch) {
        headerSearch_ = new TableHeaderSearch(holder_.get(), header, grid_);
        grid_->setTopBand(headerSearch_, TableHeaderSearch::kHeight);
    }
    // A height asked for is the least: with room the rows show whole.
    if (options_.height) view_->setMinimumHeight(*options_.height);
    // Keys reach the view, while mouse events and the resize of the rows' area reach its viewport,
    // so the filter has to sit on both.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    if (options_.showDivider && description.type == EnumTableType::full) {
        auto* divider = new AppDivider(1, this, &theme::Tokens::border);
        divider->setObjectName(QStringLiteral("appTableDivider"));
        layout->addWidget(divider);
    }
    layout->addWidget(view_, 1);
    longPress_ = new DelayTimer(this);
    // The hold lasts as long as the platform's own press-and-hold setting.
    longPress_->setInterval(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
    connect(longPress_, &DelayTimer::timeout, this, &AppTable::onLongPress);

    loader_ = new AppLoading(EnumLoading::shimmer, {}, nullptr, this);
    loader_->setObjectName(QStringLiteral("appTableLoader"));
    layout->addWidget(loader_);
    notFound_ = new AppNotfound({}, this);
    notFound_->setObjectName(QStringLiteral("appTableNotFound"));
    layout->addWidget(notFound_, 0, Qt::AlignHCenter);
    // The summary asks for the rows through a callback that returns a reference to the model's
    // list, so it reads the current rows without keeping a copy.
    if (description.showSummary) {
        summaryRow_ = new TableSummaryRow(holder_.get(), [this]() -> const TableRows& { return model_->bodyRows(); },
                                          header, this);
        layout->addWidget(summaryRow_);
    }
    legend_ = HIS_LOCAL::legendOf(description, this);
    layout->addWidget(legend_);

    connect(header, &QHeaderView::sectionClicked, this, &AppTable::onHeaderClicked);
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        // applyWidths resizes sections too and emits this same signal. The flag lets only other
        // resizes, such as the user's drag, through to be stored as the column's width. The column
        // is found by address, so equal keys cannot confuse two columns.
        if (applyingWidths_ || section >= model_->columnCount()) return;
        for (auto& numbered : holder_->sharedMeta()->columns)
            if (&numbered.column == &model_->column(section)) numbered.column.width = width;
        // updateMeta can announce a change, which leads to refreshParts and applyWidths. The flag
        // makes applyWidths return at once, so the columns are not laid out again in the middle of
        // a drag.
        applyingWidths_ = true;
        holder_->updateMeta(holder_->sharedMeta());
        applyingWidths_ = false;
    });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (model_->entryKind(index.row()) == AppTableModel::EntryKind::expanded) return;
        const TableRow row = model_->rowAt(index.row());
        if (row && holder_->meta().onDoubleTap) holder_->meta().onDoubleTap(row);
    });
    // For a scroll area this position is in viewport coordinates, which indexAt expects, so it is
    // the viewport that maps it to the screen.
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = view_->indexAt(pos);
        if (index.isValid()) openRowMenu(index.row(), view_->viewport()->mapToGlobal(pos));
    });
    // The view connected itself to the model in setModel, ahead of the reset connection here. On a
    // reset it therefore drops its editors and cell widgets first, and refreshEditors then makes
    // new ones.
    connect(holder_.get(), &AppTableProvider::changed, this, &AppTable::refreshParts);
    connect(model_, &QAbstractItemModel::modelReset, this, &AppTable::refreshEditors);
    refreshParts();
    refreshEditors();
}

AppTable::~AppTable() = default;

// Replaces the rows everywhere they are held. The copies for the options and the group menu are
// taken before the list is moved into the model, and the model is filled before the summary and
// refreshParts, since both read its body rows.
void AppTable::setRows(TableRows rows) {
    options_.rows = rows;
    if (groupMenu_) groupMenu_->setRows(rows);
    model_->setRows(std::move(rows));
    if (summaryRow_) summaryRow_->refresh();
    refreshParts();
    refreshEditors();
}

void AppTable::setLoading(bool loading) {
    options_.isLoading = loading;
    refreshParts();
}

// Brings visibility, spans and widths in line with the provider, the model and the options. It
// makes no cell widgets, so it can run on each provider change.
void AppTable::refreshParts() {
    const AppTableMeta& meta = holder_->meta();
    // With a fetch in the description the provider knows whether loading is under way; otherwise
    // the owner says so through setLoading.
    const bool loading = meta.fetch ? holder_->isLoading() : options_.isLoading;
    loader_->setVisible(loading);
    // A line being added counts as content, so the not-found text gives way to it.
    notFound_->setVisible(model_->bodyRows().empty() && !options_.isLoading && holder_->addingRows().empty());
    legend_->setVisible(!options_.rows.empty() && meta.conditions && !meta.conditions->empty());
    const bool adding = !holder_->addingRows().empty();
    // Adding needs a template for the new row and a handler to create it, and one round of adding
    // has to end before the next can start.
    if (addButton_) addButton_->setVisible(!adding && options_.newRow && bool(meta.onCreate));
    if (cancelButton_) cancelButton_->setVisible(adding);
    if (saveButton_) saveButton_->setVisible(adding);
    // Flags already there are kept; added columns start at true, so their first click sorts
    // ascending.
    sortFlags_.resize(std::size_t(model_->columnCount()), true);
    // Without rows the view keeps only its header, its search band and room for the sideways bar,
    // which columns wider than the view show.
    const int emptyHeight = view_->horizontalHeader()->height() + grid_->topBandHeight() + 2 +
                            view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
    // The limit is lifted again as soon as there is a row, or the grid could not grow back.
    view_->setMaximumHeight(model_->rowCount() == 0 ? emptyHeight : QWIDGETSIZE_MAX);
    for (int section = 0; section < model_->columnCount(); ++section)
        view_->setColumnHidden(section, !model_->column(section).show);
    // Group and expanded entries span the full width. An index that held such a band may hold a
    // plain row now, so a leftover span is set back to one cell; plain rows without a span are
    // passed over.
    for (int row = 0; row < model_->rowCount(); ++row) {
        const auto kind = model_->entryKind(row);
        const bool band = kind == AppTableModel::EntryKind::group || kind == AppTableModel::EntryKind::expanded;
        if (band || view_->columnSpan(row, 0) > 1) view_->setSpan(row, 0, 1, band ? model_->columnCount() : 1);
    }
    applyWidths();
}

// Matches editors and cell widgets to the model's state. It visits each cell, opens or closes
// editors where the state differs, and leaves matching ones open, so repeated calls do not disturb
// an edit in progress.
void AppTable::refreshEditors() {
    for (int row = 0; row < model_->rowCount(); ++row)
        for (int section = 0; section < model_->columnCount(); ++section) {
            const QModelIndex index = model_->index(row, section);
            const bool wanted = model_->showsEditor(row, section);
            if (wanted && !view_->isPersistentEditorOpen(index)) view_->openPersistentEditor(index);
            if (!wanted && view_->isPersistentEditorOpen(index)) view_->closePersistentEditor(index);
            // A cell shows either an editor or the description's own widget, so the widget is made
            // only where no editor is wanted.
            if (!wanted) showOwnCell(row, section);
        }
    refreshExpanded();
    applyWidths();  // the own cells just made count in their columns' widths
}

// Makes the widgets of group headers and expanded entries. Those already in place are reused, and
// only their row heights are set again.
void AppTable::refreshExpanded() {
    // The description's own group headers, in place of the band's text.
    if (const auto& header = holder_->meta().groupHeaderBuilder) {
        const QString grouping = holder_->groupBy().value_or(QString());
        for (int row = 0; row < model_->rowCount(); ++row) {
            if (model_->entryKind(row) != AppTableModel::EntryKind::group) continue;
            const QModelIndex index = model_->index(row, 0);
            QWidget* shown = view_->indexWidget(index);
            if (!shown) {
                // The builder is given the grouping and the group's value as text. If it returns
                // no widget, the band keeps its painted text.
                shown = qobject_cast<QWidget*>(header(DropdownItem(grouping, QString::fromStdString(cellText(model_->groupValueAt(row))))));
                if (!shown) continue;
                // The view owns the widget from here on and deletes it with the index or on a
                // reset.
                view_->setIndexWidget(index, shown);
            }
            view_->setRowHeight(row, shown->sizeHint().height());
        }
    }
    const auto& build = holder_->meta().expandedBuilder;
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->entryKind(row) != AppTableModel::EntryKind::expanded) continue;
        // The span is set here as well as in refreshParts, because a model reset reaches this
        // method through refreshEditors alone.
        view_->setSpan(row, 0, 1, model_->columnCount());
        const QModelIndex index = model_->index(row, 0);
        QWidget* shown = view_->indexWidget(index);
        if (!shown && build) {
            shown = qobject_cast<QWidget*>(build(model_->rowAt(row)));
            if (!shown) continue;
            // The default name is given only when the builder has not set one.
            shown->setObjectName(shown->objectName().isEmpty() ? QStringLiteral("appTableExpanded") : shown->objectName());
            view_->setIndexWidget(index, shown);
        }
        // An expanded entry is never lower than a plain row. With a row height of 40, a widget
        // asking for 20 gets 41 and one asking for 120 gets 120.
        if (shown) view_->setRowHeight(row, std::max(shown->sizeHint().height(), int(holder_->meta().rowHeight) + 1));
    }
}

// A column's own cell: the description's view for the row shown there, made once per reset.
void AppTable::showOwnCell(int row, int section) {
    const AppTableColumnMeta& column = model_->column(section);
    if (!column.cellBuilder || model_->entryKind(row) != AppTableModel::EntryKind::row) return;
    const QModelIndex index = model_->index(row, section);
    // An existing widget stays, so the builder runs once for a cell until a reset removes it.
    if (view_->indexWidget(index)) return;
    // What the builder returns is handed over: the view takes a widget, and any other object is
    // deleted here.
    QObject* made = column.cellBuilder(model_->rowAt(row));
    if (auto* cell = qobject_cast<QWidget*>(made))
        view_->setIndexWidget(index, cell);
    else
        delete made;
}

// Finds the widest of the plain rows' cells, starting from the width of an empty text. Bands and
// lines being added are not measured. With capped set, a text needing 500 pixels counts as 320.
int AppTable::contentWidth(int section, bool capped) const {
    const AppTableColumnMeta& column = model_->column(section);
    int width = AppTableDelegate::contentWidth(column, QString());
    // A barcode column has one fixed content width, whatever its cells hold.
    if (column.type == EnumTableColumnType::barcode) return HIS_LOCAL::kBasicWidth;
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->entryKind(row) != AppTableModel::EntryKind::row) continue;
        const QModelIndex index = model_->index(row, section);
        // A cell with its own widget is measured by that widget's size hint, the others by their
        // display text.
        if (const QWidget* own = view_->indexWidget(index)) width = std::max(width, own->sizeHint().width());
        else width = std::max(width, AppTableDelegate::contentWidth(column, index.data(Qt::DisplayRole).toString()));
    }
    return capped ? std::min(width, HIS_LOCAL::kMostContentWidth) : width;
}

// Gives the floor for a column whose description sets a width; 0 means that width stands as it is.
// A date column set to 30 pixels is still widened to hold a full date.
int AppTable::leastWidth(int section) const {
    const AppTableColumnMeta& column = model_->column(section);
    // A day or a time is never cut: as wide as its format written out, or as the cells shown.
    switch (column.type) {
    case EnumTableColumnType::date:
        return std::max(AppTableDelegate::contentWidth(column, QStringLiteral("0000-00-00")), contentWidth(section));
    case EnumTableColumnType::time:
        return std::max(AppTableDelegate::contentWidth(column, QStringLiteral("00:00")), contentWidth(section));
    case EnumTableColumnType::datetime:
        return std::max(AppTableDelegate::contentWidth(column, QStringLiteral("0000-00-00 00:00")), contentWidth(section));
    // A status word, in the interface language, is never cut either, nor a value shown by its
    // label ("Male" / "Эрэгтэй").
    case EnumTableColumnType::status:
    case EnumTableColumnType::statusText:
    case EnumTableColumnType::category: return contentWidth(section);
    default: return column.labels.size() > 0 ? contentWidth(section) : 0;
    }
}

// For cell texts that change without a model reset: the columns are measured again before the rows
// are repainted.
void AppTable::cellTextsChanged() {
    applyWidths();
    view_->viewport()->update();
}

// Computes two widths per column, the one it should have and the one that shows everything uncut,
// then shares out the viewport's room between them. Setting the widths triggers resize signals and
// possibly a viewport resize, so the flag stops the method from entering itself.
void AppTable::applyWidths() {
    if (applyingWidths_) return;
    applyingWidths_ = true;
    // A column is as wide as its description says, else as its label and the cells shown need.
    // Where the rows have room, every column shows its label and cells whole; where they have room
    // for less, the first columns get theirs first; a table that scrolls sideways anyway shows each
    // column whole up to the longest text's cut. The last shown column takes what is left.
    const std::size_t count = std::size_t(model_->columnCount());
    std::vector<int> widths(count, 0), needs(count, 0);
    int used = 0, needed = 0;
    int last = -1;
    for (int section = 0; section < model_->columnCount(); ++section) {
        const AppTableColumnMeta& column = model_->column(section);
        int width = 0;
        int need = 0;
        if (TableHeaderView::hasChildren(column)) {
            width = need = TableHeaderView::childrenWidth(column);
        } else {
            const int label = TableHeaderView::labelWidth(column);
            // A width from the description is raised to leastWidth but not to the label. Without
            // one, the label and the capped content decide.
            width = column.width ? std::max(int(*column.width), leastWidth(section)) : std::max(label, contentWidth(section));
            need = std::max({width, label, contentWidth(section, false)});
        }
        // Never so narrow that a short label is cut or the summary is clipped.
        width = std::max({width, TableHeaderView::minimumWidth(column), HIS_LOCAL::kMinWidth});
        if (summaryRow_)
            if (QWidget* summary = summaryRow_->cellAt(section)) width = std::max(width, summary->sizeHint().width());
        need = std::max(need, width);
        widths[std::size_t(section)] = width;
        needs[std::size_t(section)] = need;
        // Hidden columns keep their computed widths but take no share of the room, and they cannot
        // be the last column that gets the rest.
        if (!column.show) continue;
        used += width;
        needed += need;
        last = section;
    }
    const int available = view_->viewport()->width();
    // Everything fits uncut. With needs of 150, 200 and 120 in 500 pixels, the 30 left over go to
    // the last column further down.
    if (needed <= available) {
        widths = needs;
        used = needed;
    } else {
        // Past the room: a text longer than the cut is cut.
        const bool scrolls = used >= available;
        // Widths of 100 each with needs of 150, 200 and 120 in 400 pixels leave 100 to give. The
        // first column takes 50, the second gets the remaining 50 and the third stays at 100. In
        // 280 pixels the table scrolls anyway, so they become 150, 200 and 120.
        for (std::size_t i = 0; i < count; ++i) {
            if (!model_->column(int(i)).show) continue;
            // The cut limits growth only: a column already wider than 320 keeps its width.
            const int grown = std::max(widths[i], std::min(needs[i], HIS_LOCAL::kMostContentWidth));
            const int step = scrolls ? grown - widths[i] : std::min(grown - widths[i], available - used);
            widths[i] += step;
            used += step;
        }
    }
    // A column of sub-columns keeps their widths.
    if (last >= 0 && used < available && !TableHeaderView::hasChildren(model_->column(last)))
        widths[std::size_t(last)] += available - used;
    for (int section = 0; section < model_->columnCount(); ++section) view_->setColumnWidth(section, widths[std::size_t(section)]);
    applyingWidths_ = false;
}

void AppTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidths();
}

// A click on the checkbox column's header toggles all rows; on a sortable column it sorts, and
// elsewhere it does nothing.
void AppTable::onHeaderClicked(int section) {
    if (section < 0 || section >= model_->columnCount()) return;
    const AppTableColumnMeta& column = model_->column(section);
    if (column.type == EnumTableColumnType::checkbox) {
        holder_->onChangeCheckAll();
        return;
    }
    if (!column.sortable) return;
    sortFlags_.resize(std::size_t(model_->columnCount()), true);
    // The flag holds the direction of the next click, so it is read before being flipped: first
    // ascending, then descending. Each column keeps its own, so coming back to one continues where
    // it left off.
    const bool ascending = sortFlags_[std::size_t(section)];
    // Copied, so that the key does not depend on the column reference while the provider works on
    // the sort.
    const std::string key = column.key;
    sortFlags_[std::size_t(section)] = !ascending;
    view_->horizontalHeader()->setSortIndicatorShown(true);
    view_->horizontalHeader()->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    holder_->onChangeSort(key, ascending);
}

// Handles a tap from the most specific target to the least: checkbox, action button, category
// chip, then the row itself. The first that takes the tap ends the method, so a button press does
// not also select the row.
void AppTable::onCellClicked(const QModelIndex& index, const QPoint& pos) {
    if (!index.isValid()) return;
    const auto kind = model_->entryKind(index.row());
    if (kind == AppTableModel::EntryKind::group || kind == AppTableModel::EntryKind::expanded) return;
    const TableRow row = model_->rowAt(index.row());
    const AppTableColumnMeta& column = model_->column(index.column());
    const bool editing = model_->isEditing(index.row()) || model_->entryKind(index.row()) == AppTableModel::EntryKind::create;
    const QRect cell = view_->visualRect(index);
    if (column.type == EnumTableColumnType::checkbox && !editing) {
        holder_->onChangeCheckedRow(row);
        return;
    }
    if (column.type == EnumTableColumnType::action && column.actions) {
        // The rectangles come in the order of the actions, so one index serves both. A tap between
        // the buttons falls through to the row.
        const auto rects = AppTableDelegate::actionRects(cell, *column.actions);
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(pos)) {
                if ((*column.actions)[i].onTap) (*column.actions)[i].onTap(row);
                return;
            }
    }
    if (column.type == EnumTableColumnType::category) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFont font = theme::fontFor(theme::current(), theme::current().bodySmall);
        if (AppTableDelegate::chipRect(cell, text, font, 25, 10).contains(pos)) return;  // the chip keeps its tap
    }
    // A line being added is not a record yet, so it can be neither selected nor expanded.
    if (model_->entryKind(index.row()) == AppTableModel::EntryKind::create) return;
    // The arrow keys are caught on the view, so it needs the focus for them to work after a tap.
    view_->setFocus(Qt::MouseFocusReason);
    holder_->onChangeSelectedRow(row);
    if (holder_->meta().onTap) holder_->meta().onTap(row);
    // A tap opens or closes the row's expanded view.
    if (holder_->meta().expandedBuilder) {
        // The handlers just called may have changed the rows, so the index is looked up again; a
        // negative one means the row is gone.
        const int at = model_->indexOf(row);
        if (at >= 0) model_->setExpanded(at, !model_->isExpanded(at));
        refreshParts();
        refreshExpanded();
    }
}

void AppTable::onLongPress() {
    // Rows may have changed while the button was held, so the pressed record is searched for again
    // and a missing one ends the hold.
    const int at = model_->indexOf(pressedRow_);
    if (at < 0 || model_->entryKind(at) != AppTableModel::EntryKind::row || !holder_->meta().onLongPress) return;
    // Set before the handler runs, so the release that follows is swallowed and not taken for a
    // tap.
    longPressed_ = true;
    holder_->meta().onLongPress(pressedRow_);
}

bool AppTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Returning true keeps the arrows from Qt's own cell navigation; the provider moves
            // the selection.
            holder_->onPressArrow(key == Qt::Key_Down);
            return true;
        }
    }
    // The shares of a full table follow the rows' width, which the layout sets after this resize.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) applyWidths();
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view_->indexAt(mouse->position().toPoint());
        // Clears what an earlier hold may have left, in case its release never arrived here.
        longPressed_ = false;
        // The timer runs only for a left press on a plain row, and only when the description
        // handles holds.
        if (mouse->button() == Qt::LeftButton && index.isValid() && holder_->meta().onLongPress &&
            model_->entryKind(index.row()) == AppTableModel::EntryKind::row) {
            pressedRow_ = model_->rowAt(index.row());
            pressedAt_ = mouse->position().toPoint();
            longPress_->start();
        }
    }
    // With mouse tracking on, moves arrive without a button down as well, so the running timer is
    // what marks a press. A move of 6 across and 5 down counts as 11 and ends the hold if the
    // platform's drag distance is 10.
    if (watched == view_->viewport() && event->type() == QEvent::MouseMove && longPress_->isActive()) {
        const QPoint moved = static_cast<QMouseEvent*>(event)->position().toPoint() - pressedAt_;
        if (moved.manhattanLength() > QGuiApplication::styleHints()->startDragDistance()) longPress_->stop();
    }
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release before the interval is over makes the press an ordinary tap.
        longPress_->stop();
        if (mouse->button() == Qt::LeftButton && std::exchange(longPressed_, false)) return true;  // the hold was the gesture
        if (mouse->button() == Qt::LeftButton) {
            const QPoint pos = mouse->position().toPoint();
            onCellClicked(view_->indexAt(pos), pos);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Lists the menu of a plain row; other entries get none. Each item pairs a translated label with
// the untranslated word that handleRowMenuChoice compares.
std::vector<DropdownItem> AppTable::rowMenuItems(int row) const {
    std::vector<DropdownItem> items;
    if (row < 0 || row >= model_->rowCount() || model_->entryKind(row) != AppTableModel::EntryKind::row) return items;
    const AppTableMeta& meta = holder_->meta();
    if (meta.auditPath) items.emplace_back(translate("History"), QStringLiteral("History"));
    // Editing alone does not bring up a menu: without row actions or an audit path the list ends
    // here.
    if (!meta.rowActions && items.empty()) return items;
    if (meta.editable && meta.onUpdate) {
        const bool editing = model_->isEditing(row);
        items.emplace_back(translate(editing ? "Save" : "Edit"), editing ? QStringLiteral("Save") : QStringLiteral("Edit"));
    }
    if (meta.rowActions)
        for (const auto& action : meta.rowActions(model_->rowAt(row))) {
            const QString label = QString::fromStdString(action.label.value_or(""));
            items.emplace_back(translate(label), label, QString(), action.icon);
        }
    return items;
}

void AppTable::openRowMenu(int row, const QPoint& globalPos) {
    const std::vector<DropdownItem> items = rowMenuItems(row);
    if (items.empty()) return;
    // The menu stays open while rows may change, so the record is kept instead of its index.
    const TableRow record = model_->rowAt(row);
    holder_->onChangeSelectedRow(record);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("appTableRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<QAction*> entries = convertToPopupMenuItem(items, menu);
    disableRowActions(record, entries);
    // Shared between the two callbacks, so it outlives this method. It stays empty when the menu
    // closes without a choice, and the handler still runs then.
    auto chosen = std::make_shared<std::optional<QString>>();
    connect(menu, &QMenu::triggered, this, [chosen](QAction* action) { *chosen = action->data().toString(); });
    // The choice arrives after the menu hides; handle it once the menu's events are through.
    connect(menu, &QMenu::aboutToHide, this, [this, record, chosen] {
        QMetaObject::invokeMethod(this, [this, record, chosen] {
            // A record that has left the table in the meantime gets no handling at all.
            const int at = model_->indexOf(record);
            if (at >= 0) handleRowMenuChoice(at, *chosen);
        }, Qt::QueuedConnection);
    });
    menu->popup(globalPos);
}

// Greys out the entries of disabled actions, matching them by the untranslated label in the
// entry's data. Actions sharing a label are therefore disabled together.
void AppTable::disableRowActions(const TableRow& record, const QList<QAction*>& entries) {
    const AppTableMeta& meta = holder_->meta();
    if (!meta.rowActions) return;
    for (const auto& action : meta.rowActions(record)) {
        if (action.enabled) continue;
        const QString label = QString::fromStdString(action.label.value_or(""));
        for (QAction* entry : entries)
            if (entry->data().toString() == label) {
                entry->setEnabled(false);
                if (action.tooltip) entry->setToolTip(translate(QString::fromStdString(*action.tooltip)));
            }
    }
    // Menus do not show their actions' tooltips by default, and the reason for a disabled entry is
    // given in one. The menu is reached as the parent of its first entry.
    if (auto* menu = entries.isEmpty() ? nullptr : qobject_cast<QMenu*>(entries.front()->parent()))
        menu->setToolTipsVisible(true);
}

void AppTable::handleRowMenuChoice(int row, const std::optional<QString>& choice) {
    const TableRow record = model_->rowAt(row);
    const AppTableMeta& meta = holder_->meta();
    // Edit and Save are the inline editing's only where the menu offers them; elsewhere they are
    // row actions of those labels.
    const bool inline_ = meta.editable && meta.onUpdate;
    if (inline_ && choice == QStringLiteral("Edit")) {
        model_->setEditing(row, true);
        refreshEditors();
    } else if (inline_ && choice == QStringLiteral("Save")) {
        // The values are read while the row is still being edited, and onUpdate receives them
        // before editing ends.
        const Json values = model_->valuesAt(row);
        if (!requiredValuesPresent(meta.columns, values)) {
            (void)PopupFactory::formFillWarning(this);
            return;  // stays selected and in editing
        }
        if (meta.onUpdate) meta.onUpdate(record.idText(), values);
        model_->setEditing(row, false);
        refreshEditors();
    } else if (choice == QStringLiteral("Settings")) {
        (void)openTableSettings(this, *holder_);
    } else if (choice == QStringLiteral("History")) {
        // The record's id is appended to the path: "a/b" and id 42 give "a/b/42".
        if (meta.auditPath) (void)PopupFactory::showAuditHistoryDialog(this, *meta.auditPath + "/" + record.idText());
    } else if (choice && meta.rowActions) {
        // The actions are asked for anew, so an action disabled since the menu opened does not
        // run. The first one with the chosen label ends the search.
        for (const auto& action : meta.rowActions(record))
            if (QString::fromStdString(action.label.value_or("")) == *choice) {
                if (action.enabled && action.onTap) action.onTap(record);
                break;
            }
    }
    // Reached by each path except a refused Save, and also when nothing was chosen. It is the
    // second call for this record after the one in openRowMenu.
    holder_->onChangeSelectedRow(record);
}

} // namespace his

#include "moc_app_table.cpp"
