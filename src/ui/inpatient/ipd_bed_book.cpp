#include "ui/inpatient/ipd_bed_book.h"

#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/color_tables.h"
#include "core/store/option_lists.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/frozen_grid_view.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/bed_board_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using namespace bed_book;

QString text(const std::string& value) { return QString::fromStdString(value); }

bool weekend(const DateTime& day) { return day.weekday() >= 6; }

QString dayText(const DateTime& day) {
    const QString date = QStringLiteral("%1.%2").arg(day.month(), 2, 10, QChar('0')).arg(day.day(), 2, 10, QChar('0'));
    return date + QLatin1Char('\n') + translate(shortWeekdayKeys()[static_cast<std::size_t>(day.weekday() - 1) % 7]);
}

// The day cells of the header row (50 high) or of one bed row (30 high) for every bed.
class DayCells : public QWidget {
public:
    DayCells(std::vector<DateTime> days, int rows, bool header, QWidget* parent)
        : QWidget(parent), days_(std::move(days)), rows_(rows), header_(header) {
        setObjectName(header ? QStringLiteral("bedBookDayHeader") : QStringLiteral("bedBookDays"));
        setFixedSize(static_cast<int>(days_.size()) * kDayWidth, header ? kHeaderHeight : rows_ * kRowHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const theme::Tokens& t = theme::current();
        QPainter p(this);
        p.setFont(theme::fontFor(t, header_ ? t.titleSmall : t.bodySmall));
        const int height = header_ ? kHeaderHeight : kRowHeight;
        for (int r = 0; r < (header_ ? 1 : rows_); ++r) {
            for (std::size_t d = 0; d < days_.size(); ++d) {
                const QRect cell(static_cast<int>(d) * kDayWidth, r * height, kDayWidth, height);
                if (weekend(days_[d])) p.fillRect(cell, QColor::fromRgba(theme::bedBoard::weekendDay));
                p.setPen(t.border);
                p.drawRect(cell.adjusted(0, 0, -1, -1));
                if (header_) {
                    p.setPen(t.text);
                    p.drawText(cell, Qt::AlignCenter, dayText(days_[d]));
                }
            }
        }
    }

private:
    std::vector<DateTime> days_;
    int rows_;
    bool header_;
};

// The bed labels of the left column, one 30-px row each.
class BedLabels : public QWidget {
public:
    BedLabels(std::vector<QString> labels, QWidget* parent) : QWidget(parent), labels_(std::move(labels)) {
        setObjectName(QStringLiteral("bedBookBedLabels"));
        setFixedSize(kBedColumnWidth, static_cast<int>(labels_.size()) * kRowHeight);
    }
    const std::vector<QString>& labels() const { return labels_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const theme::Tokens& t = theme::current();
        QPainter p(this);
        p.setFont(theme::fontFor(t, t.bodySmall));
        for (std::size_t i = 0; i < labels_.size(); ++i) {
            const QRect cell(0, static_cast<int>(i) * kRowHeight, kBedColumnWidth, kRowHeight);
            p.setPen(t.border);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(t.text);
            const QRect inner = cell.adjusted(6, 0, -6, 0);
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(labels_[i], Qt::ElideRight, inner.width()));
        }
    }

private:
    std::vector<QString> labels_;
};

std::uint32_t bookingFill(const std::optional<std::string>& status) {
    const std::string s = status.value_or("");
    if (s == "PENDING") return theme::bedBoard::pendingBooking;
    if (s == "CANCELLED") return theme::bedBoard::cancelledBooking;
    if (s == "OCCUPIED") return theme::bedBoard::occupiedBooking;
    return theme::bedBoard::otherBooking;
}

// A booking over its bed's row: the patient's name and the number of days, in its status's colour.
class SlotPatientCard : public QWidget {
public:
    SlotPatientCard(const BedPatientAssignmentMap& booking, SlotPlace place, QWidget* parent)
        : QWidget(parent), status_(booking.status) {
        setObjectName(QStringLiteral("slotPatientCard"));
        setProperty("bookingId", text(booking.id.value_or("")));
        setProperty("slotX", place.x);
        const QString name = booking.patient ? text(booking.patient->fullName()) : QString();
        const int days = place.width / kDayWidth;
        text_ = name.isEmpty() ? QString::number(days) : QStringLiteral("%1 (%2)").arg(name).arg(days);
        setToolTip(text_);
        setFixedSize(place.width - 2, kRowHeight - 2 * kCardTop);
    }
    const QString& shownText() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const theme::Tokens& t = theme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(bookingFill(status_)));
        p.drawRoundedRect(rect(), 4, 4);
        p.setPen(QColor::fromRgba(theme::bedBoard::onBooking));
        p.setFont(theme::fontFor(t, t.labelSmall));
        const QRect inner = rect().adjusted(6, 0, -6, 0);
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(text_, Qt::ElideRight, inner.width()));
    }

private:
    std::optional<std::string> status_;
    QString text_;
};

// The bed's latest booking (the list's "slot"), or null.
const BedPatientAssignmentMap* latest(const BedWithSlots& row) { return row.bookings.empty() ? nullptr : &row.bookings.front(); }

template <class F> auto slotField(F read) {
    return [read](const BedWithSlots& row) {
        const BedPatientAssignmentMap* slot = latest(row);
        return slot ? read(*slot) : std::optional<std::string>();
    };
}

TableColumns bookColumns() {
    using K = EnumTableColumnType;
    using R = BedWithSlots;
    auto day = [](const std::optional<DateTime>& at) { return at ? std::optional(at->toDateString()) : std::nullopt; };
    AppTableColumnMeta status = recordColumn<R>("bed/status", "Status", [](const R& r) { return r.bed.status; }, K::status);
    status.colors = bedStatusColor();
    status.labels = statusMap();
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 50)},
        {2, recordColumn<R>("bed/code", "Bed", [](const R& r) { return bedLabel(r.bed); })},
        {3, recordColumn<R>("startDate", "Start_date", slotField([day](const BedPatientAssignmentMap& s) { return day(s.startDatetime); }))},
        {4, recordColumn<R>("endDate", "End_date", slotField([day](const BedPatientAssignmentMap& s) { return day(s.endDateTime); }))},
        {5, recordColumn<R>("patient/fullName", "Patient", slotField([](const BedPatientAssignmentMap& s) {
             return s.patient ? std::optional(s.patient->fullName()) : std::nullopt;
         }))},
        {6, recordColumn<R>("reason", "Reason", [](const R&) { return std::optional<std::string>(); })},
        {7, std::move(status)},
    };
}

} // namespace HIS_LOCAL
} // namespace

BedRoomTabBar::BedRoomTabBar(std::function<void(std::string)> onChange, QWidget* parent)
    : QTabBar(parent), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("bedRoomTabBar"));
    setExpanding(false);
    setUsesScrollButtons(true);
    setDrawBase(false);
    connect(this, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(ids_.size()) && onChange_) onChange_(ids_[static_cast<std::size_t>(index)]);
    });
}

void BedRoomTabBar::setRooms(const std::vector<Location>& rooms) {
    if (made_ || rooms.empty()) return;
    made_ = true;
    for (const Location& room : rooms) {
        addTab(QString::fromStdString(room.name.value_or("")));
        ids_.push_back(room.id.value_or(""));
    }
    setCurrentIndex(0);
}

IPDBedBook::IPDBedBook(std::optional<Location> ward, QWidget* parent) : QWidget(parent), provider_(std::move(ward)) {
    setObjectName(QStringLiteral("ipdBedBook"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    auto* bar = new QWidget(card);
    bar->setObjectName(QStringLiteral("bedBookBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* period = new AppSimpleCalendar(provider_.startDate(), std::nullopt, [this](const DateTime& start, const DateTime& end) {
        provider_.onChangeDateRange(start, end);
    }, bar);
    period->setObjectName(QStringLiteral("bedBookPeriod"));
    row->addWidget(period);
    row->addStretch(1);
    switch_ = new AppOutlinedButton(QString(), [this] { provider_.changeIsListView(); }, bar);
    switch_->setObjectName(QStringLiteral("bedBookViewSwitch"));
    switch_->setFixedSize(200, 35);
    row->addWidget(switch_);
    card->setChild(bar);
    column->addWidget(card);

    roomTabs_ = new BedRoomTabBar([this](std::string roomId) { provider_.onChangeRoom(std::move(roomId)); }, this);
    column->addWidget(roomTabs_);

    content_ = new RebuildHost([this](QWidget* parent) { return buildContent(parent); }, 0, this);
    column->addWidget(content_, 1);

    connect(&provider_, &IPDBedBookProvider::changed, this, &IPDBedBook::render);
    render();
}

IPDBedBook::~IPDBedBook() {
    // The table's callbacks reach the holder: the content goes first.
    delete content_;
    content_ = nullptr;
}

void IPDBedBook::render() {
    if (!content_) return;
    switch_->setText(translate(provider_.isListView() ? "View_calendar" : "View_list"));
    roomTabs_->setRooms(provider_.rooms());
    roomTabs_->setVisible(!provider_.rooms().empty());
    content_->setRevision(++revision_);
}

FrozenGridView* IPDBedBook::calendar() const { return content_ ? qobject_cast<FrozenGridView*>(content_->child()) : nullptr; }

AppTable* IPDBedBook::table() const {
    return content_ && content_->child() ? content_->child()->findChild<AppTable*>() : nullptr;
}

QWidget* IPDBedBook::buildContent(QWidget* parent) { return provider_.isListView() ? buildTable(parent) : buildCalendar(parent); }

QWidget* IPDBedBook::buildCalendar(QWidget* parent) {
    using namespace bed_book;
    auto* view = new FrozenGridView(kBedColumnWidth, kHeaderHeight, parent);
    const auto& rows = provider_.bedsWithSlots();
    const std::vector<DateTime>& days = provider_.days();
    const int dayCount = static_cast<int>(days.size());
    std::vector<QString> labels;
    for (const BedWithSlots& row : rows) labels.push_back(HIS_LOCAL::text(bedLabel(row.bed)));
    auto* header = new HIS_LOCAL::DayCells(days, 1, true, view->headerHost());
    auto* left = new HIS_LOCAL::BedLabels(std::move(labels), view->leftHost());
    auto* body = new HIS_LOCAL::DayCells(days, static_cast<int>(rows.size()), false, view->bodyHost());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const BedPatientAssignmentMap& booking : rows[r].bookings) {
            const std::optional<SlotPlace> place = placeSlot(booking, days.front(), dayCount);
            if (!place) continue;
            auto* card = new HIS_LOCAL::SlotPatientCard(booking, *place, body);
            card->move(place->x - kBedColumnWidth, static_cast<int>(r) * kRowHeight + kCardTop);
        }
    }
    view->setParts(header, left, body);
    view->setProperty("calendarWidth", calendarWidth(dayCount));
    return view;
}

QWidget* IPDBedBook::buildTable(QWidget* parent) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->tableKey = "ipd_bed_book";
    meta->rowHeight = 34;
    meta->itemCount = 10;
    meta->showPagination = true;
    meta->showSearch = false;
    meta->showSummary = false;
    TableRows rows;
    for (const BedWithSlots& row : provider_.bedsWithSlots()) rows.push_back(TableRow::of(row));
    meta->fetch = localPageSource(std::move(rows));
    meta->columns = HIS_LOCAL::bookColumns();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("bedBookTableCard"));
    auto* table = new AppTable(meta, {}, card);
    table->setObjectName(QStringLiteral("bedBookTable"));
    table->setLoading(provider_.isLoading());
    card->setChild(table);
    return card;
}

} // namespace his

#include "moc_ipd_bed_book.cpp"
