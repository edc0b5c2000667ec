/*
 * Builds a staff time table from two painted widgets side by side: a fixed names column and a
 * canvas of hour columns inside a sideways scroll area. The card's setStaff keeps the list, gives
 * the names to one widget and the bookings to the other, fits the height and scrolls to the
 * earliest booking. Both widgets work out their rows from the same header and row heights, so
 * names and bookings line up only while both get the same list in the same order.
 */
#include "ui/theatre/practitioner_time_table.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/sideways_scroll.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace geo = TimeTableGeometry;

// The remainders keep hour and minute to two digits, so the text fits the eight bytes: hour 9,
// minute 5 gives "09:05".
QString hourText(const DateTime& at) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", at.hour() % 100, at.minute() % 100);
    return QString::fromLatin1(text);
}

// The frame stops one pixel short on the right and bottom because a 1 px pen draws a rectangle one
// pixel larger than its size. Frame and text share the painter's current pen.
void frameCell(QPainter& p, const QRect& cell, const QString& text) {
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 8));
}

} // namespace HIS_LOCAL
} // namespace

// Keeps a reference to the hours, which must therefore outlive every later setStaff and paint.
TimeTableCanvas::TimeTableCanvas(const PractitionerTimeTableProvider& hours, QWidget* parent)
    : QWidget(parent), hours_(hours) {
    setObjectName(QStringLiteral("timeTableCanvas"));
    setStaff({});
}

void TimeTableCanvas::setStaff(const std::vector<OtDashboardPractitioner>& staff) {
    rows_.clear();
    // The boxes must be measured from the start of the first hour column, since painting uses
    // their left edge directly as a canvas position.
    for (const OtDashboardPractitioner& entry : staff) rows_.push_back(TimeTableGeometry::boxes(entry, hours_.startTime()));
    // The scroll area does not resize the canvas, so this fixed size is the whole scrollable
    // extent. With no staff only the header remains.
    setFixedSize(static_cast<int>(hours_.hourHeaders().size()) * HIS_LOCAL::geo::kColumnWidth,
                 HIS_LOCAL::geo::kHeaderHeight + static_cast<int>(rows_.size()) * HIS_LOCAL::geo::kRowHeight);
    update();
}

void TimeTableCanvas::paintEvent(QPaintEvent*) {
    namespace geo = HIS_LOCAL::geo;
    QPainter p(this);
    const auto& t = theme::current();
    p.setPen(QPen(t.cardBorder, 1));
    const auto& headers = hours_.hourHeaders();
    for (std::size_t i = 0; i < headers.size(); ++i) {
        // The header text leaves the painter on the text colour, so the border pen is set again
        // for each column.
        p.setPen(QPen(t.cardBorder, 1));
        p.drawRect(QRect(static_cast<int>(i) * geo::kColumnWidth, 0, geo::kColumnWidth, geo::kHeaderHeight).adjusted(0, 0, -1, -1));
        p.setPen(t.text);
        p.drawText(QRect(static_cast<int>(i) * geo::kColumnWidth, 0, geo::kColumnWidth, geo::kHeaderHeight), Qt::AlignCenter,
                   HIS_LOCAL::hourText(headers[i]));
    }
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const int top = geo::kHeaderHeight + static_cast<int>(r) * geo::kRowHeight;
        p.setPen(QPen(t.cardBorder, 1));
        p.drawLine(0, top + geo::kRowHeight - 1, width(), top + geo::kRowHeight - 1);
        for (const TimeTableBox& box : rows_[r]) {
            // The top offset moves only the upper edge: the height shrinks by the same amount, so
            // a box ends 4 px above the row's end whatever its offset.
            const QRect cell(box.left, top + box.top, box.width, geo::kRowHeight - box.top - 4);
            p.setPen(QPen(t.primaryTone, 1));
            p.setBrush(t.rowHighlight);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setBrush(Qt::NoBrush);
            p.setPen(t.text);
            // A box narrower than the margins would ask for a negative text width; a 3 px box
            // gives 0 instead of -1.
            p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(QString::fromStdString(box.label), Qt::ElideRight, std::max(0, cell.width() - 4)));
        }
    }
}

TimeTableNames::TimeTableNames(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("timeTableNames"));
    setNames({}, {});
}

// The height follows the same formula as the canvas, which keeps each name beside its bookings.
void TimeTableNames::setNames(QString header, std::vector<QString> names) {
    header_ = std::move(header);
    names_ = std::move(names);
    setFixedSize(TimeTableGeometry::kNamesWidth,
                 TimeTableGeometry::kHeaderHeight + static_cast<int>(names_.size()) * TimeTableGeometry::kRowHeight);
    update();
}

void TimeTableNames::paintEvent(QPaintEvent*) {
    namespace geo = HIS_LOCAL::geo;
    QPainter p(this);
    const auto& t = theme::current();
    p.setPen(QPen(t.cardBorder, 1));
    // Only the frame is wanted here, in the border colour; the header text follows separately in
    // the text colour.
    HIS_LOCAL::frameCell(p, QRect(0, 0, geo::kNamesWidth, geo::kHeaderHeight), QString());
    p.setPen(t.text);
    p.drawText(QRect(4, 0, geo::kNamesWidth - 8, geo::kHeaderHeight), Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(header_, Qt::ElideRight, geo::kNamesWidth - 8));
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const QRect cell(0, geo::kHeaderHeight + static_cast<int>(i) * geo::kRowHeight, geo::kNamesWidth, geo::kRowHeight);
        p.setPen(QPen(t.cardBorder, 1));
        // No top edge is drawn, as the cell above or the header already supplies it. The bottom
        // line falls on the row's last pixel, level with the canvas's row line.
        p.drawLine(cell.topLeft(), cell.bottomLeft());
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.setPen(t.text);
        p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, names_[i]);
    }
}

PractitionerTimeTable::PractitionerTimeTable(DateTime start, DateTime end, QString title, QWidget* parent)
    : AppCard(nullptr, QString(), nullptr, theme::cardPadding(), parent), provider_(start, end), title_(std::move(title)) {
    setObjectName(QStringLiteral("practitionerTimeTable"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    titleLabel_ = dashboardLabel(title_, "timeTableTitle", theme::current().titleMedium, body);
    column->addWidget(titleLabel_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    names_ = new TimeTableNames(body);
    row->addWidget(names_, 0, Qt::AlignTop);
    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(QStringLiteral("timeTableScroll"));
    markScrollsSideways(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Left at its own fixed width, the canvas can be wider than the viewport, and that is what
    // makes it scroll.
    scroll_->setWidgetResizable(false);
    canvas_ = new TimeTableCanvas(provider_, scroll_->viewport());
    scroll_->setWidget(canvas_);
    row->addWidget(scroll_, 1);
    column->addLayout(row);
    setChild(body);
    // Runs last because it uses the names, the canvas and the scroll area created above.
    setStaff({});
}

// The title is also part of the names column's header, so the staff are set again, which also
// returns the view to the first booking.
void PractitionerTimeTable::setTitle(QString title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    setStaff(std::vector<OtDashboardPractitioner>(staff_));
}

void PractitionerTimeTable::setStaff(const std::vector<OtDashboardPractitioner>& staff) {
    staff_ = staff;
    std::vector<QString> names;
    // An entry without a practitioner still adds an empty name; skipping it would shift the later
    // names against their bookings.
    for (const OtDashboardPractitioner& entry : staff_)
        names.push_back(QString::fromStdString(entry.practitioner ? entry.practitioner->fullName() : std::string()));
    names_->setNames(title_ + QLatin1Char(' ') + translate("Name"), std::move(names));
    canvas_->setStaff(staff_);
    // Needs the canvas's new height, so it follows the canvas's setStaff. The scroll bar's height
    // is added so that the bar does not cover the last row.
    scroll_->setFixedHeight(canvas_->height() + scroll_->horizontalScrollBar()->sizeHint().height());
    // The day opens at its first booking rather than at midnight.
    std::optional<int> first;
    for (const auto& row : canvas_->rows())
        for (const TimeTableBox& box : row)
            if (!first || box.left < *first) first = box.left;
    // Leaves half a column visible before the booking: were columns 100 px wide, a box at 250
    // would scroll to 200 and one at 30 to 0. Without bookings the position stays as it was.
    if (first) scroll_->horizontalScrollBar()->setValue(std::max(0, *first - TimeTableGeometry::kColumnWidth / 2));
}

} // namespace his

#include "moc_practitioner_time_table.cpp"
