/*
 * Shows medication use as a grid of patients by days, with the day row and patient column kept in
 * view, and opens the details of a pressed cell. The calendar passes its period to the provider,
 * whose changed signal runs render; that deletes the whole grid and has buildGrid make a new one
 * from the provider's board and days. The painted header and patient column must match the body
 * pixel for pixel, so they share its column width and the row heights measured from its cells. A
 * press comes back as a row number and day key, with which onTap looks the usages up in the board
 * again.
 */
#include "ui/nursing/nursing_medications_screen.h"

#include <algorithm>
#include <vector>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/app/dialog_key.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/frozen_grid_view.h"
#include "ui/orders/medication_calendar_slot.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using S = NursingMedicationsScreen;
constexpr int kLoadingSize = 48;
constexpr double kPatientFill = 0.1;

QString dayText(const std::string& dayKey) {
    // The key is a bare date, so midnight is added to make it parse: "2024-03-05" is read as
    // "2024-03-05T00:00:00" and shown as "05 Mar". A key that does not parse is shown unchanged.
    const std::optional<DateTime> day = TimeAgoExtension::parseDateTime(dayKey + "T00:00:00");
    return day ? QString::fromStdString(DateTimeFormatting::formatPattern(*day, "dd MMM")) : QString::fromStdString(dayKey);
}

// The day row: "dd MMM" in the brand colour over each column.
class BoardHeader : public QWidget {
public:
    BoardHeader(std::vector<std::string> days, QWidget* parent) : QWidget(parent), days_(std::move(days)) {
        setObjectName(QStringLiteral("medicationBoardHeader"));
        // Measured from days_, since the parameter has already been moved from and would count as
        // empty. The width has to equal that of the grid's body, or the days drift away from their
        // columns.
        setFixedSize(static_cast<int>(days_.size()) * S::kColumnWidth, S::kHeaderHeight);
    }
    // Gives the same strings that paintEvent draws, which cannot be read from child labels because
    // there are none.
    QStringList texts() const {
        QStringList out;
        for (const std::string& day : days_) out << dayText(day);
        return out;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const theme::Tokens& t = theme::current();
        QPainter p(this);
        p.setFont(theme::fontFor(t, t.titleSmall));
        for (std::size_t d = 0; d < days_.size(); ++d) {
            const QRect cell(static_cast<int>(d) * S::kColumnWidth, 0, S::kColumnWidth, S::kHeaderHeight);
            p.setPen(t.border);
            // QRect's right edge is left + width - 1, so the line lies on the cell's own last
            // pixel column and the next cell does not cover it.
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.drawLine(cell.bottomLeft(), cell.bottomRight());
            p.setPen(t.primaryTone);
            p.drawText(cell, Qt::AlignCenter, dayText(days_[d]));
        }
    }

private:
    std::vector<std::string> days_;
};

// The patient column: each name centred on a pale brand fill, as high as its row.
class BoardPatients : public QWidget {
public:
    // Names and heights are matched by index, so there must be a height for each name; paintEvent
    // does not check this.
    BoardPatients(QStringList names, std::vector<int> heights, QWidget* parent)
        : QWidget(parent), names_(std::move(names)), heights_(std::move(heights)) {
        setObjectName(QStringLiteral("medicationBoardPatients"));
        int total = 0;
        // Sums the member, not the moved-from parameter. The total equals the body's height, which
        // keeps both aligned while scrolling.
        for (int height : heights_) total += height;
        setFixedSize(S::kColumnWidth, total);
    }
    const QStringList& names() const { return names_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const theme::Tokens& t = theme::current();
        QPainter p(this);
        p.setFont(theme::fontFor(t, t.titleSmall));
        QColor fill = t.primaryTone;
        fill.setAlphaF(kPatientFill);
        int top = 0;
        for (int i = 0; i < names_.size(); ++i) {
            const QRect cell(0, top, S::kColumnWidth, heights_[static_cast<std::size_t>(i)]);
            // Each row starts where the one before ended: heights of 60, 90 and 60 give tops of 0,
            // 60 and 150.
            top += cell.height();
            p.fillRect(cell, fill);
            p.setPen(t.border);
            p.drawLine(cell.topLeft(), cell.topRight());
            p.drawLine(cell.bottomLeft(), cell.bottomRight());
            p.setPen(t.text);
            p.drawText(cell.adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextWordWrap, names_[i]);
        }
    }

private:
    QStringList names_;
    std::vector<int> heights_;
};

// The height a cell's administrations need at the column's width.
int neededHeight(QWidget* cell) {
    // Content that wraps is measured at the real column width, because its size hint may assume a
    // wider cell and come out too low.
    return cell->hasHeightForWidth() ? cell->heightForWidth(S::kColumnWidth) : cell->sizeHint().height();
}

} // namespace HIS_LOCAL
} // namespace

// The cell keeps only its row and day key; the usages go to the slot that shows them. The row
// number is valid for the board this grid was built from.
MedicationBoardCell::MedicationBoardCell(std::size_t row, std::string dayKey, const std::vector<ProductUsage>& usages,
                                         QWidget* parent)
    : QFrame(parent), row_(row), dayKey_(std::move(dayKey)) {
    setObjectName(QStringLiteral("medicationBoardCell"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    // Leaves one pixel free on the right and at the bottom. Children are painted over their
    // parent, so without it the slot could cover the lines drawn in paintEvent.
    column->setContentsMargins(0, 0, 1, 1);
    column->setSpacing(0);
    column->addWidget(new MedicationCalendarSlot(usages, true, this));
    // Takes up the spare height when another day makes the row taller, so the administrations stay
    // at the top.
    column->addStretch(1);
}

void MedicationBoardCell::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget where the press began, even when the pointer has left it.
    // The test of the position lets the user cancel by letting go elsewhere.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        // Nothing of the cell may be used after this signal, as a render set off by its handler
        // would delete the cell along with the grid.
        emit tapped(row_, dayKey_);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void MedicationBoardCell::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(theme::current().border);
    // Only the right and bottom edges are drawn; the neighbours supply the others, so the lines
    // between cells stay one pixel wide.
    p.drawLine(rect().topRight(), rect().bottomRight());
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}

NursingMedicationsScreen::NursingMedicationsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nursingMedicationsScreen"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column->setSpacing(t.space.md);

    auto* periodCard = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    periodCard->setObjectName(QStringLiteral("medicationBoardPeriodCard"));
    // The callback needs just the provider, which is a member and so keeps its address for as long
    // as the screen lives.
    MedicationBoardProvider* board = &provider_;
    period_ = new AppSimpleCalendar(provider_.start(), std::nullopt,
                                    [board](const DateTime& start, const DateTime& end) { board->onChangeDate(start, end); },
                                    periodCard);
    period_->setObjectName(QStringLiteral("medicationBoardPeriod"));
    periodCard->setChild(period_);
    column->addWidget(periodCard, 0, Qt::AlignLeft);

    loading_ = new AppLoadingAnimation(HIS_LOCAL::kLoadingSize, HIS_LOCAL::kLoadingSize, this);
    loading_->setObjectName(QStringLiteral("medicationBoardLoading"));
    column->addWidget(loading_, 0, Qt::AlignHCenter);

    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("medicationBoardCard"));
    // This host outlives the grids: render replaces the view inside it, so it and its layout must
    // exist before the first render.
    gridCard_ = new QWidget(card);
    auto* host = new QVBoxLayout(gridCard_);
    host->setContentsMargins(0, 0, 0, 0);
    card->setChild(gridCard_);
    column->addWidget(card, 1);

    connect(&provider_, &MedicationBoardProvider::changed, this, &NursingMedicationsScreen::render);
    render();
}

// Searches the present grid and returns null for a row or day it does not have. The result is good
// only until the next render, which deletes the cells.
MedicationBoardCell* NursingMedicationsScreen::cell(std::size_t row, const std::string& dayKey) const {
    if (!grid_) return nullptr;
    for (MedicationBoardCell* found : grid_->findChildren<MedicationBoardCell*>())
        if (found->row() == row && found->dayKey() == dayKey) return found;
    return nullptr;
}

void NursingMedicationsScreen::render() {
    loading_->setVisible(provider_.loading());
    // The old view goes at once, with its header, columns and cells, so the layout never holds two
    // grids. A change of the loading state alone also rebuilds it.
    delete grid_;
    grid_ = buildGrid(gridCard_);
    gridCard_->layout()->addWidget(grid_);
}

FrozenGridView* NursingMedicationsScreen::buildGrid(QWidget* parent) {
    const MedicationBoard& board = provider_.board();
    const std::vector<std::string>& days = provider_.days();
    auto* view = new FrozenGridView(kColumnWidth, kHeaderHeight, parent);
    auto* corner = new QVBoxLayout(view->corner());
    corner->setContentsMargins(0, 0, 0, 0);
    auto* patientsTitle = new QLabel(translate("Patients"), view->corner());
    patientsTitle->setObjectName(QStringLiteral("medicationBoardPatientsTitle"));
    patientsTitle->setAlignment(Qt::AlignCenter);
    corner->addWidget(patientsTitle);

    QStringList names;
    for (const MedicationBoardRow& row : board.rows) {
        const std::string name = row.patient.fullName();
        // A patient without a name still gets an entry, because a missing one would pair the later
        // names with the wrong heights.
        names << (name.empty() ? translate("Unknown") : QString::fromStdString(name));
    }
    auto* header = new HIS_LOCAL::BoardHeader(days, view->headerHost());
    auto* body = new QWidget(view->bodyHost());
    body->setObjectName(QStringLiteral("medicationBoardBody"));
    const QPointer<NursingMedicationsScreen> self(this);
    // A row is as high as its fullest day needs, and never lower than the standard row.
    std::vector<int> heights;
    int top = 0;
    for (std::size_t r = 0; r < board.rows.size(); ++r) {
        std::vector<MedicationBoardCell*> cells;
        int height = kRowHeight;
        for (std::size_t d = 0; d < days.size(); ++d) {
            auto* cell = new MedicationBoardCell(r, days[d], board.usagesOf(r, days[d]), body);
            connect(cell, &MedicationBoardCell::tapped, this, [self](std::size_t row, const std::string& dayKey) {
                if (self) self->onTap(row, dayKey);
            });
            height = std::max(height, HIS_LOCAL::neededHeight(cell));
            cells.push_back(cell);
        }
        // A second pass, as the height is settled only after the last day has been measured. If
        // the standard row were 60 and three days needed 40, 95 and 70, all three cells would
        // become 95 high.
        for (std::size_t d = 0; d < cells.size(); ++d)
            cells[d]->setGeometry(static_cast<int>(d) * kColumnWidth, top, kColumnWidth, height);
        heights.push_back(height);
        top += height;
    }
    // The body has no layout, so its size is set by hand from the columns and the sum of the rows.
    // With no rows the height is 0.
    body->setFixedSize(static_cast<int>(days.size()) * kColumnWidth, top);
    auto* left = new HIS_LOCAL::BoardPatients(names, std::move(heights), view->leftHost());
    view->setParts(header, left, body);
    return view;
}

void NursingMedicationsScreen::onTap(std::size_t row, const std::string& dayKey) {
    const MedicationBoard& board = provider_.board();
    // The row was numbered when the grid was built, so it is checked against the board as it is
    // now.
    if (row >= board.rows.size()) return;
    Json usages = Json::array();
    std::optional<std::string> visitId;
    for (const ProductUsage& usage : board.usagesOf(row, dayKey)) {
        usages.push_back(usage.toJson());
        // The first visit id found is kept: usages of "v7" and then "v9" send "v7". A cell without
        // usages still opens the dialog, with an empty list and an empty visit value.
        if (!visitId) visitId = usage.visitId;
    }
    Json arguments = Json::object();
    arguments["productUsages"] = std::move(usages);
    arguments["visitId"] = visitId ? Json(*visitId) : Json();
    arguments["patient"] = board.rows[row].patient.toJson();
    // The board is not loaded again when the dialog closes.
    (void)openDialogFrom(this, orders_dialogs::kMedicationDetails, arguments);
}

} // namespace his

#include "moc_nursing_medications_screen.cpp"
