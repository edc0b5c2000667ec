/*
 * Draws a table of number cells with a heading row and a name column, and reports typing to one
 * callback. The constructor lays everything out in a QGridLayout and keeps the line edits in
 * cells_, indexed by observation row and time column without the headings. cell(), setValues() and
 * focusFirstCell() work on that index. The lines are shared out: each cell paints its own left and
 * bottom line, and the grid paints the outer top and right ones.
 */
#include "ui/blood_bank/observation_grid.h"

#include <utility>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "ui/theme/blood_bank_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// A cell of the table: its fill, and its lines on the left and at the bottom (a heading cell
// also on the top and right).
class GridCell : public QWidget {
public:
    // The fixed height keeps the rows of the table equal. The colours are read while painting, so
    // a theme change needs just an update().
    GridCell(bool headingCell, QWidget* parent) : QWidget(parent), heading_(headingCell) {
        setFixedHeight(ObservationGrid::kCellHeight);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(6, 0, 6, 0);
        theme::follow(this, [this] { update(); });
    }

protected:
    // Ordinary cells leave out the top and right line, because the neighbour's bottom or left line
    // already stands there; drawing both would double it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, heading_ ? QColor::fromRgba(theme::bloodBank::observationHeadingFill) : theme::current().card);
        p.setPen(QColor::fromRgba(theme::bloodBank::observationCellLine));
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        if (heading_) {
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }

private:
    bool heading_;
};

} // namespace HIS_LOCAL
} // namespace

ObservationGrid::ObservationGrid(QStringList headings, QStringList rowNames, std::vector<QStringList> values, bool enabled,
                                 Changed onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("observationGrid"));
    grid_ = new QGridLayout(this);
    // Leaves one pixel free at the top and right for the lines of paintEvent. Children are painted
    // over their parent, so without it the cells would cover them.
    grid_->setContentsMargins(0, 1, 1, 0);
    grid_->setSpacing(0);
    for (int c = 0; c < headings.size(); ++c) {
        grid_->addWidget(heading(headings[c]), 0, c);
        grid_->setColumnStretch(c, 1);
    }
    // Grid positions are shifted by one against cells_: with four headings each row has three
    // inputs, and input (0, 0) sits at grid row 1, column 1.
    for (int r = 0; r < rowNames.size(); ++r) {
        grid_->addWidget(label(rowNames[r]), r + 1, 0);
        std::vector<QLineEdit*> row;
        // Missing rows or values are allowed and leave their cells empty, which shows the
        // placeholder.
        const QStringList rowValues = r < int(values.size()) ? values[std::size_t(r)] : QStringList();
        for (int c = 1; c < headings.size(); ++c) {
            QWidget* box = input(r, c - 1, c - 1 < rowValues.size() ? rowValues[c - 1] : QString(), enabled);
            grid_->addWidget(box, r + 1, c);
            // Finds the edit because input() makes it a child of the box.
            row.push_back(box->findChild<QLineEdit*>());
        }
        cells_.push_back(std::move(row));
    }
}

QWidget* ObservationGrid::heading(const QString& text) {
    auto* cell = new HIS_LOCAL::GridCell(true, this);
    auto* shown = new QLabel(text, cell);
    shown->setObjectName(QStringLiteral("observationHeading"));
    shown->setAlignment(Qt::AlignCenter);
    // Reads theme::current() inside the callback and not before it, so each run takes the font of
    // the theme then in use.
    theme::follow(shown, [shown] {
        QFont font = theme::fontFor(theme::current(), {13, 700, 0});
        shown->setFont(font);
    });
    cell->layout()->addWidget(shown);
    return cell;
}

QWidget* ObservationGrid::label(const QString& text) {
    auto* cell = new HIS_LOCAL::GridCell(false, this);
    auto* shown = new QLabel(text, cell);
    shown->setObjectName(QStringLiteral("observationRowName"));
    shown->setAlignment(Qt::AlignCenter);
    theme::follow(shown, [shown] { shown->setFont(theme::fontFor(theme::current(), {12, 400, 0})); });
    cell->layout()->addWidget(shown);
    return cell;
}

// `row` and `column` are counted without the headings; they name the cell and are what the
// callback receives.
QWidget* ObservationGrid::input(int row, int column, const QString& value, bool enabled) {
    auto* cell = new HIS_LOCAL::GridCell(false, this);
    auto* edit = new QLineEdit(value, cell);
    edit->setObjectName(QStringLiteral("observationCell:%1:%2").arg(row).arg(column));
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setPlaceholderText(QStringLiteral("0"));
    // Up to six digits can be typed: "123456" is accepted, a seventh digit or a letter is refused.
    // Empty is valid too, so a cell can be cleared.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setEnabled(enabled);
    edit->setProperty("role", QStringLiteral("bareInput"));
    // textEdited fires for the user's typing and not for setText, so setValues() does not report
    // its own changes back.
    connect(edit, &QLineEdit::textEdited, this, [this, row, column](const QString& text) {
        if (onChanged_) onChanged_(row, column, text);
    });
    cell->layout()->addWidget(edit);
    return cell;
}

// Stops at the shorter of grid and values, so extra values are ignored and cells without one keep
// their text. Equal texts are skipped, which leaves the cursor alone.
void ObservationGrid::setValues(const std::vector<QStringList>& values) {
    for (std::size_t r = 0; r < cells_.size() && r < values.size(); ++r)
        for (std::size_t c = 0; c < cells_[r].size() && int(c) < values[r].size(); ++c) {
            QLineEdit* edit = cells_[r][c];
            if (!edit->hasFocus() && edit->text() != values[r][int(c)]) edit->setText(values[r][int(c)]);
        }
}

// Returns null outside the grid, so callers have to test the result.
QLineEdit* ObservationGrid::cell(int row, int column) const {
    if (row < 0 || row >= int(cells_.size()) || column < 0 || column >= int(cells_[std::size_t(row)].size())) return nullptr;
    return cells_[std::size_t(row)][std::size_t(column)];
}

// Does nothing when the grid has no cells or the first one is disabled.
void ObservationGrid::focusFirstCell() {
    if (QLineEdit* first = cell(0, 0); first && first->isEnabled()) first->setFocus(Qt::OtherFocusReason);
}

// Closes the frame in the pixels that the layout margins keep free.
void ObservationGrid::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor::fromRgba(theme::bloodBank::observationTableLine));
    const QRect r = rect();
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace his

#include "moc_observation_grid.cpp"
