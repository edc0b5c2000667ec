/*
 * Lays out a nurse's start page and keeps it in step with its provider. The constructor builds the
 * widgets once; after that render() refills the shift table and the task tiles, first by a direct
 * call and then on each changed signal. Choosing a period only tells the provider, and the new
 * data comes back through that signal. The message card is built from constants, so render()
 * leaves it alone. The build methods also set the member pointers that render(), taskTiles() and
 * resizeEvent() use unchecked, so they have to run before those.
 */
#include "ui/nursing/nurse_dashboard.h"

#include <algorithm>
#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_row.h"
#include "core/base/date_extensions.h"
#include "core/directory/organization.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/nursing/nursing_widgets.h"
#include "ui/theme/nursing_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using T = DutyRoster;
namespace C = WorkListColumns;
using K = EnumTableColumnType;

// Goes into the table's itemCount; pagination is switched off in the same meta.
constexpr int kShiftRows = 10;
// The part of the window's height that the scrolling task list may take, applied in resizeEvent().
constexpr double kTaskAreaShare = 0.6;

struct SampleMessage {
    const char* textKey;
    const char* senderKey;
};
// Holds translation keys, not text: translate() runs when a bubble is built.
constexpr SampleMessage kSampleMessages[] = {{"Sample_message_1", "Sample_sender_1"},
                                             {"Sample_message_2", "Sample_sender_2"}};

QLabel* cardTitle(const char* key, const char* name, QWidget* parent) {
    auto* title = new QLabel(translate(key), parent);
    title->setObjectName(QString::fromLatin1(name));
    // font() returns a const reference, so a copy is changed and set back on the label.
    QFont font = title->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    return title;
}

// Stacks the bold text over a foot row. The stretch between the two foot labels pushes the time to
// the left edge and the sender to the right.
QWidget* messageBubble(const SampleMessage& message, QWidget* parent) {
    const auto& t = theme::current();
    auto* bubble = new QFrame(parent);
    bubble->setObjectName(QStringLiteral("nurseDashboardMessage"));
    // fromRgba() keeps the alpha of the palette value; the plain QColor constructor from a QRgb
    // would ignore it.
    theme::setDataColours(bubble, QColor::fromRgba(theme::nursing::messageBubble),
                          QColor::fromRgba(theme::nursing::onMessageBubble));
    auto* column = new QVBoxLayout(bubble);
    column->setContentsMargins(t.space.md, t.space.md, t.space.md, t.space.md);
    column->setSpacing(t.space.sm);
    auto* text = new QLabel(translate(message.textKey), bubble);
    text->setObjectName(QStringLiteral("nurseDashboardMessageText"));
    // The card's width does not follow its contents, so a long message has to wrap to fit.
    text->setWordWrap(true);
    QFont bold = text->font();
    bold.setWeight(QFont::Bold);
    text->setFont(bold);
    column->addWidget(text);
    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("05:17 PM"), bubble));
    foot->addStretch(1);
    foot->addWidget(new QLabel(QStringLiteral("- ") + translate(message.senderKey), bubble));
    column->addLayout(foot);
    return bubble;
}

} // namespace HIS_LOCAL
} // namespace

QString shiftWeekDay(const DutyRoster& shift) {
    // A shift without a start leaves before the dereference, so the weekday column can call this
    // for any row.
    if (!shift.startTime) return {};
    return QString::fromStdString(DateTimeFormatting::formatPattern(*shift.startTime, "EEEE"));
}

NurseDashboard::NurseDashboard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nurseDashboard"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);

    auto* periodCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    periodCard->setObjectName(QStringLiteral("nurseDashboardPeriodCard"));
    // The callback keeps a plain pointer to the provider. It is a member, so its address stays the
    // same for as long as the dashboard lives.
    NurseDutyDashboardProvider* holder = &provider_;
    period_ = new AppSimpleCalendar(provider_.startDate(), std::nullopt,
                                    [holder](const DateTime& start, const DateTime& end) { holder->onChangeDate(start, end); },
                                    periodCard);
    period_->setObjectName(QStringLiteral("nurseDashboardPeriod"));
    periodCard->setChild(period_);
    column->addWidget(periodCard, 0, Qt::AlignLeft);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(t.space.md);
    // The cards share the width one, two and one, whatever their contents would ask.
    NurseCard* shares[] = {buildShiftCard(this), buildTaskCard(this), buildMessageCard(this)};
    // The index follows the order of the array above: moving the message card there means changing
    // it here and the stretch test in the loop.
    messages_ = shares[2];
    // Ignored drops the cards' width hints, so the stretch factors alone divide the row: 1200
    // pixels left after the spacing become 300, 600 and 300.
    for (int i = 0; i < 3; ++i) {
        shares[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        cards->addWidget(shares[i], i == 1 ? 2 : 1);
    }
    column->addLayout(cards, 1);

    connect(&provider_, &NurseDutyDashboardProvider::changed, this, &NurseDashboard::render);
    // Fills the cards from the provider's state as it stands, without waiting for a first signal.
    render();
}

std::shared_ptr<AppTableMeta> NurseDashboard::shiftMeta() const {
    using namespace HIS_LOCAL;
    auto meta = C::tableMeta(EnumTableType::full, {});
    meta->tableKey = "nurse_shift_table";
    meta->itemCount = kShiftRows;
    meta->showSearch = false;
    meta->showPagination = false;
    meta->showSummary = false;
    // The weekday is not a field of the record but is worked out from startTime, hence a function.
    // A shift without a start gives an empty string, not an empty optional.
    AppTableColumnMeta weekDay = recordColumn<T>("weekDay", "Week_day", [](const T& shift) {
        return std::optional<std::string>(shiftWeekDay(shift).toStdString());
    });
    meta->columns = C::numbered({
        {0, recordColumn<T>("startTime", "Date", &T::startTime, K::date)},
        {1, std::move(weekDay)},
        {2, recordColumn<T>("organization/name", "Department",
                            [](const T& shift) { return nested(shift.organization, &Organization::name); })},
    });
    return meta;
}

NurseCard* NurseDashboard::buildShiftCard(QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The member and the table are given the same meta object, so it is made before the table.
    shiftMeta_ = shiftMeta();
    AppTable::Options options;
    options.title = translate("My_shift");
    shifts_ = new AppTable(shiftMeta_, std::move(options), body);
    shifts_->setObjectName(QStringLiteral("nurseDashboardShifts"));
    column->addWidget(shifts_);
    auto* card = new NurseCard(body, QColor::fromRgba(theme::nursing::shiftStrip), parent);
    card->setObjectName(QStringLiteral("nurseDashboardShiftCard"));
    return card;
}

NurseCard* NurseDashboard::buildTaskCard(QWidget* parent) {
    const auto& t = theme::current();
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);
    QLabel* title = HIS_LOCAL::cardTitle("My_tasks", "nurseDashboardTasksTitle", body);
    // Fixed height keeps the title at its own size and leaves the spare height to the list.
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(title);
    auto* scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("nurseDashboardTaskArea"));
    // Lets the list follow the viewport's width; otherwise it would keep its own size and the
    // tiles would not widen with the card.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    taskList_ = new QWidget(scroll->viewport());
    taskList_->setObjectName(QStringLiteral("nurseDashboardTaskList"));
    taskLayout_ = new QVBoxLayout(taskList_);
    taskLayout_->setContentsMargins(0, 0, t.space.sm, 0);
    taskLayout_->setSpacing(t.space.sm);
    // This stretch stays the last item and holds the tiles at the top. render() inserts in front
    // of it, and taskTiles() passes over it because it has no widget.
    taskLayout_->addStretch(1);
    scroll->setWidget(taskList_);
    taskArea_ = scroll;
    column->addWidget(scroll, 1);
    // Takes the height left over once the scroll area reaches the maximum set in resizeEvent().
    column->addStretch();
    auto* card = new NurseCard(body, QColor::fromRgba(theme::nursing::taskStrip), parent);
    card->setObjectName(QStringLiteral("nurseDashboardTaskCard"));
    return card;
}

NurseCard* NurseDashboard::buildMessageCard(QWidget* parent) {
    const auto& t = theme::current();
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);
    column->addWidget(HIS_LOCAL::cardTitle("Messages", "nurseDashboardMessagesTitle", body));
    // Nothing is loaded or sent here: the box says its rows are examples.
    column->addWidget(sampleNote(translate("Sample_data"), "nurseDashboardSampleData", body));
    for (const auto& message : HIS_LOCAL::kSampleMessages) column->addWidget(HIS_LOCAL::messageBubble(message, body));
    column->addStretch(1);
    auto* card = new NurseCard(body, QColor::fromRgba(theme::nursing::messageStrip), parent);
    card->setObjectName(QStringLiteral("nurseDashboardMessageCard"));
    return card;
}

// Walks the layout, so the tiles come in the order shown. The result is a separate vector, which
// lets render() take tiles out of the layout while looping over it.
std::vector<NurseActivityListTile*> NurseDashboard::taskTiles() const {
    std::vector<NurseActivityListTile*> tiles;
    for (int i = 0; i < taskLayout_->count(); ++i)
        if (auto* tile = qobject_cast<NurseActivityListTile*>(taskLayout_->itemAt(i)->widget())) tiles.push_back(tile);
    return tiles;
}

void NurseDashboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Measures the whole window, not this widget, so the limit does not depend on what else shares
    // the window.
    const int height = window() ? window()->height() : event->size().height();
    // A window 900 pixels high allows 540. At 150 the share would be 90, so the floor of 120
    // applies.
    taskArea_->setMaximumHeight(std::max(120, int(height * HIS_LOCAL::kTaskAreaShare)));
}

void NurseDashboard::render() {
    TableRows rows;
    for (const DutyRoster& shift : provider_.shifts()) rows.push_back(TableRow::of(shift));
    shifts_->setRows(std::move(rows));

    // Old tiles leave the layout at once, which makes the insert positions below start from zero
    // again. deleteLater() only destroys them back in the event loop, so they are hidden to keep
    // them from showing among the new ones.
    for (NurseActivityListTile* tile : taskTiles()) {
        taskLayout_->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    const auto& tasks = provider_.tasks();
    // With three tasks the tiles "Task 1" to "Task 3" go to positions 0 to 2, and the stretch
    // moves to position 3. The number is put into " %1" before the joining, so a percent sign in
    // the translation is left alone.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        const QString title = translate("Task") + QStringLiteral(" %1").arg(int(i) + 1);
        auto* tile = new NurseActivityListTile(title, tasks[i], taskList_);
        // Keeps each tile at its own height, so a long list scrolls instead of squeezing its
        // tiles.
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        taskLayout_->insertWidget(int(i), tile);
    }
}

} // namespace his

#include "moc_nurse_dashboard.cpp"
