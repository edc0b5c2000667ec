/*
 * Shows a patient's earlier history as an expandable tree beside a detail pane for the selected
 * item. PastHistoryProvider holds the dates, the expansion, the selection and the pane width;
 * clicks, pickers and the drag handle report to it, and its changed signal runs render. Render
 * rebuilds the whole tree but replaces the detail only when the selected key differs. Replaced
 * views are deleted later, because the click that caused the change may still be running in one of
 * them.
 */
#include "ui/emr/emr_past_history.h"

#include <functional>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/emr/record_contexts.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_hover.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_scope.h"
#include "ui/lab/lab_result_screen.h"
#include "ui/common/pane_drag_handle.h"
#include "ui/common/table/app_table.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/emr/emr_table.h"
#include "ui/emr/episode_dialogs.h"
#include "ui/emr/record_templates.h"
#include "ui/radiology/rad_result.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kGap = 8;
constexpr int kMarkSize = 12;

// The style is taken by value, so the theme's own style keeps its size.
theme::TextStyle sized(theme::TextStyle style, double size) {
    style.size = size;
    return style;
}

// Builds its view the first time it is shown: a hover card's content is made when it opens.
class ShownOnce final : public QWidget {
public:
    ShownOnce(std::function<QWidget*(QWidget*)> make, QWidget* parent) : QWidget(parent), make_(std::move(make)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void showEvent(QShowEvent* event) override {
        // The factory doubles as the "not built yet" flag: clearing it after the first show stops
        // a second view from being added and frees what it captured.
        if (make_) {
            layout()->addWidget(make_(this));
            make_ = nullptr;
        }
        QWidget::showEvent(event);
    }

private:
    std::function<QWidget*(QWidget*)> make_;
};

QScrollArea* scrollingPane(QWidget* parent, const char* name) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(QLatin1String(name));
    // The content follows the pane's width, and with the horizontal bar off there is a scroll bar
    // for height alone.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

// Old views go after the event that replaced them has been handled: the tapped one is among them.
void clearLater(QLayout* layout) {
    // takeAt hands the entry over to the caller, so it is deleted here. Deleting the entry does
    // not delete its widget, which is why the widget is dealt with separately; a spacer has no
    // widget and simply goes.
    while (QLayoutItem* entry = layout->takeAt(0)) {
        if (QWidget* view = entry->widget()) {
            view->hide();
            view->deleteLater();
        }
        delete entry;
    }
}

// The button's action keeps nothing of the button: a rebuild may delete it while this waits.
QCoro::Task<void> openRecord(QPointer<PastHistoryProvider> holder, std::string visitId) {
    // The guarded pointer turns null when the provider is destroyed, and then nothing is opened.
    // The id is a by-value parameter, so the coroutine owns it for as long as it waits.
    if (holder) co_await holder->openVisitRecord(std::move(visitId));
}

} // namespace HIS_LOCAL
} // namespace

// ---- One item's line

HistoryItemLine::HistoryItemLine(PastHistoryProvider& provider, PastHistoryItem item, QWidget* parent)
    : QWidget(parent), provider_(&provider), item_(std::move(item)) {
    setObjectName(QStringLiteral("historyItemLine"));
    setCursor(Qt::PointingHandCursor);
    const auto& t = theme::current();
    // The font is set on the widget so that sizeHint measures with the same one paintEvent draws
    // with.
    setFont(theme::fontFor(t, HIS_LOCAL::sized(t.titleMedium, 10)));
}

QColor HistoryItemLine::textColor() const {
    // The colour is worked out at paint time from the provider's selection, so the line stores no
    // selected flag of its own.
    const auto& t = theme::current();
    return provider_->isSelected(item_) ? t.ink : t.primaryTone;
}

QSize HistoryItemLine::sizeHint() const {
    const QFontMetrics metrics(font());
    // Leaves a little room around the text: an advance of 60 and a font height of 12 give 62 by
    // 16.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 4};
}

void HistoryItemLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void HistoryItemLine::mouseReleaseEvent(QMouseEvent* event) {
    // The click counts on release and inside the line, so a press can be called off by dragging
    // away before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        provider_->onClickHistoryItem(item_);
}

// ---- One group

HistoryListTile::HistoryListTile(PastHistoryProvider& provider, HistoryGroupPath path, QWidget* parent)
    : QWidget(parent), provider_(&provider), path_(std::move(path)) {
    setObjectName(QStringLiteral("historyListTile"));
    // The tile keeps a path, not a pointer to the group. A path that leads to no group gives a
    // collapsed tile with an empty title and body.
    const PastHistoryGroup* group = provider.group(path_);
    const bool expanded = group && group->isExpanded;
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("historyListTileHeader"));
    header_->setCursor(Qt::PointingHandCursor);
    // The header is a plain widget without handlers of its own, so this tile's eventFilter
    // receives its clicks.
    header_->installEventFilter(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, t.space.xxs, 0, t.space.xxs);
    row->setSpacing(t.space.sm);
    // The mark is chosen once, at construction; a change of expansion becomes visible because
    // render builds new tiles.
    mark_ = new AppGlyph(expanded ? Glyph::minus : Glyph::addBoxOutline, HIS_LOCAL::kMarkSize,
                         &theme::Tokens::primaryTone, header_);
    mark_->setObjectName(QStringLiteral("historyListTileMark"));
    row->addWidget(mark_);
    // A speciality name or an admission title has no entry and shows as it is.
    auto* title = new QLabel(group ? translate(QString::fromStdString(group->title)) : QString(), header_);
    title->setObjectName(QStringLiteral("historyListTileTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme::fontFor(t, HIS_LOCAL::sized(t.titleLarge, 12)));
    row->addWidget(title, 1);
    column->addWidget(header_);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("historyListTileBody"));
    auto* children = new QVBoxLayout(body_);
    // A nested tile sits inside its parent's body, so the indent adds up: a tile two levels down
    // is moved in by twice kIndent.
    children->setContentsMargins(kIndent, 0, 0, 0);
    children->setSpacing(t.space.xxs);
    if (group) {
        for (const PastHistoryItem& item : group->items) {
            auto* line = new HistoryItemLine(provider, item, body_);
            QWidget* summary = nullptr;
            if (item.summaryVisitId) {
                // The id is copied because the summary is built on first show, when the item
                // referred to here may no longer exist.
                const std::string visitId = *item.summaryVisitId;
                summary = new HIS_LOCAL::ShownOnce([visitId](QWidget* host) { return new EncounterSmallInfo(visitId, host); },
                                                   nullptr);
            }
            // The left alignment keeps the entry from being stretched across the whole row.
            children->addWidget(new AppHover(line, summary, body_), 0, Qt::AlignLeft);
        }
        for (std::size_t i = 0; i < group->groups.size(); ++i) {
            // A child's path is the parent's plus its own index: below {1}, the third subgroup
            // gets {1, 2}. The constructor calls itself for each subgroup and stops at groups that
            // have none.
            HistoryGroupPath child = path_;
            child.push_back(i);
            children->addWidget(new HistoryListTile(provider, std::move(child), body_));
        }
    }
    // Collapsed bodies are built in full and merely hidden, so their size still counts towards the
    // cost of a rebuild.
    body_->setVisible(expanded);
    column->addWidget(body_);
}

QString HistoryListTile::title() const {
    const auto* label = header_->findChild<QLabel*>(QStringLiteral("historyListTileTitle"));
    return label ? label->text() : QString();
}

bool HistoryListTile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The call may lead to a rebuild that discards this very tile; path_ stays valid meanwhile
        // because the tile is only scheduled for deletion. Returning true ends the handling of the
        // release here.
        provider_->onChangeExpansion(path_);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The table of a `table` item

HistoryTable::HistoryTable(const PastHistoryProvider& provider, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("historyTable"));
    const auto& selected = provider.selectedItem();
    // The rows come from the provider's current selection, not from a parameter; without a
    // selection the table is empty.
    const std::vector<Json> rows = selected ? selected->tableRows : std::vector<Json>();
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showSearch = false;
    // The row number comes first, and the columns that getTableData works out from the rows are
    // appended after it.
    meta->columns = {{0, WorkListColumns::rowNumber("#")}};
    for (NumberedColumn& column : PastHistoryProvider::getTableData(rows)) meta->columns.push_back(std::move(column));
    AppTable::Options options;
    for (const Json& row : rows) options.rows.push_back(TableRow(row));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppTable(std::move(meta), std::move(options), this));
}

// ---- A visit's orders

EmrHistoryTable::EmrHistoryTable(std::string visitId, std::string patientId, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emrHistoryTable"));
    OrderTableContext table;
    table.visitId = std::move(visitId);
    table.patientId = std::move(patientId);
    // Past orders are shown for reading only. The context is attached to this widget before
    // EmrTable is created beneath it; keep that order, so the table can find it from its
    // construction on.
    table.readOnly = true;
    new ContextScope<OrderTableContext>(this, std::move(table));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new EmrTable(this));
}

// ---- The tab

EmrPastHistory::EmrPastHistory(std::string patientId, QWidget* parent)
    : QWidget(parent), provider_(new PastHistoryProvider(std::move(patientId), this)) {
    setObjectName(QStringLiteral("emrPastHistory"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Creates the list pane, the pickers and the tile layout, all of which render uses unchecked,
    // so it has to come before the first render below.
    buildList();
    row->addWidget(list_);
    handle_ = new PaneDragHandle(&theme::Tokens::grey, this);
    handle_->setObjectName(QStringLiteral("pastHistoryDragHandle"));
    // The handle reports a change in width, not a position; the provider keeps the resulting width
    // and render applies it.
    connect(handle_, &PaneDragHandle::dragged, this, [this](double dx) { provider_->onUpdateListWidth(dx); });
    row->addWidget(handle_);
    detailPane_ = HIS_LOCAL::scrollingPane(this, "pastHistoryDetailPane");
    detail_ = new QWidget(detailPane_->viewport());
    detail_->setObjectName(QStringLiteral("pastHistoryDetail"));
    auto* detailColumn = new QVBoxLayout(detail_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    // Content shorter than the pane stays at the top instead of being spread over the height.
    detailColumn->setAlignment(Qt::AlignTop);
    detailPane_->setWidget(detail_);
    row->addWidget(detailPane_, 1);
    connect(provider_, &PastHistoryProvider::changed, this, &EmrPastHistory::render);
    render();
}

void EmrPastHistory::buildList() {
    const auto& t = theme::current();
    list_ = HIS_LOCAL::scrollingPane(this, "pastHistoryListPane");
    auto* content = new QWidget(list_->viewport());
    content->setObjectName(QStringLiteral("pastHistoryList"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, t.space.sm, 0);
    column->setSpacing(t.space.xs);
    auto* dates = new QHBoxLayout;
    dates->setSpacing(HIS_LOCAL::kGap);
    AppDatePicker::Options start;
    start.selectedDate = provider_->startDate();
    // The pickers write to the provider and render writes its dates back, so the provider decides
    // what they show.
    start.onChange = [this](std::optional<DateTime> date) { provider_->onChangeStartDate(date); };
    start_ = new AppDatePicker(std::move(start), nullptr, content);
    start_->setObjectName(QStringLiteral("pastHistoryStartDate"));
    AppDatePicker::Options end;
    end.selectedDate = provider_->endDate();
    end.onChange = [this](std::optional<DateTime> date) { provider_->onChangeEndDate(date); };
    end_ = new AppDatePicker(std::move(end), nullptr, content);
    end_->setObjectName(QStringLiteral("pastHistoryEndDate"));
    // The two share the pane's width, however narrow it is dragged.
    for (AppDatePicker* field : {start_, end_}) {
        // Ignoring the preferred width and sharing the stretch equally splits the row in half: 200
        // pixels less the gap of 8 give 96 to each picker.
        field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        dates->addWidget(field, 1);
    }
    column->addLayout(dates);
    column->addWidget(new AppDivider(1, content));
    // The tiles have a layout of their own so that render can empty it without touching the
    // pickers and the divider above.
    tiles_ = new QVBoxLayout;
    tiles_->setSpacing(0);
    column->addLayout(tiles_);
    column->addStretch(1);
    list_->setWidget(content);
}

void EmrPastHistory::render() {
    // The provider's width is fractional and is cut to whole pixels here: 249.7 becomes 249.
    list_->setFixedWidth(int(provider_->listWidth()));
    start_->setSelectedDate(provider_->startDate());
    end_->setSelectedDate(provider_->endDate());
    HIS_LOCAL::clearLater(tiles_);
    // The tiles are parented to the pane's content and get one-index paths such as {0} or {1}, the
    // roots from which nested tiles extend theirs.
    QWidget* content = list_->widget();
    for (std::size_t i = 0; i < provider_->histories().size(); ++i)
        tiles_->addWidget(new HistoryListTile(*provider_, {i}, content));
    renderDetail();
}

QWidget* EmrPastHistory::itemContent(const PastHistoryItem& item, QWidget* parent) {
    // HistoryTable reads the provider's selected item rather than this argument, so the two must
    // be the same, as they are when renderDetail calls. A null result means there is nothing to
    // show.
    if (item.type == HistoryItemType::table)
        return item.tableRows.empty() ? nullptr : new HistoryTable(*provider_, parent);
    const PastHistoryContent& content = item.content;
    switch (content.kind) {
    case PastHistoryKind::notes: {
        auto* notes = new QWidget(parent);
        notes->setObjectName(QStringLiteral("pastHistoryNotes"));
        TemplateFormContext view;
        view.mode = DialogType::view;
        view.visitId = content.visitId;
        view.expanded = true;
        view.onTemplateSaved = [](const std::string&, const Json&) {};
        // The view-mode context is attached to the container before EmrTemplates is built inside
        // it. Its save callback does nothing.
        new ContextScope<TemplateFormContext>(notes, std::move(view));
        auto* column = new QVBoxLayout(notes);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addSpacing(HIS_LOCAL::kGap);
        const QPointer<PastHistoryProvider> holder = provider_;
        const std::string visitId = content.visitId;
        // The lambda is no coroutine itself: it passes copies to openRecord, whose frame keeps
        // them, so the wait does not depend on the button or its captures.
        auto* open = new AppSolidButton(translate("View"), [holder, visitId] { return HIS_LOCAL::openRecord(holder, visitId); },
                                        notes);
        open->setObjectName(QStringLiteral("pastHistoryViewRecord"));
        column->addWidget(open, 0, Qt::AlignLeft);
        column->addSpacing(HIS_LOCAL::kGap);
        column->addWidget(new EmrTemplates(content.visitId, true, notes));
        return notes;
    }
    case PastHistoryKind::orders: return new EmrHistoryTable(content.visitId, content.patientId, parent);
    case PastHistoryKind::laboratory:
        return new LabResultScreen(std::nullopt, content.result, provider_->patient(), parent);
    case PastHistoryKind::radiology:
        // A radiology entry without a study has no view, and the pane stays empty.
        return content.study ? new RadResult(*content.study, parent) : nullptr;
    }
    return nullptr;
}

void EmrPastHistory::renderDetail() {
    const auto& selected = provider_->selectedItem();
    const std::optional<std::uint64_t> key = selected ? std::optional(selected->key) : std::nullopt;
    // Expanding a group or dragging the handle also ends up here with the same key; returning
    // early keeps the open view and its scroll position. It also means that different content
    // needs a different key to be drawn.
    if (key == shownKey_) return;
    shownKey_ = key;
    HIS_LOCAL::clearLater(detail_->layout());
    // The old view has been removed by now, so clearing the selection leaves an empty pane.
    if (!selected) return;
    if (QWidget* view = itemContent(*selected, detail_)) detail_->layout()->addWidget(view);
}

} // namespace his

#include "moc_emr_past_history.cpp"
