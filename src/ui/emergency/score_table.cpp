/*
 * Draws the score grid and turns clicks and typing into selections on a shared TewScoreProvider. A
 * cell does not mark itself chosen: it passes the click or the accepted text to changeSelection,
 * and ScoreTable::render later reads the provider's choices and calls setChosen on the cells.
 * Nothing here listens to the provider, so the owner has to call render after a change. Cells and
 * table hold the provider by reference, so it must outlive their use.
 */
#include "ui/emergency/score_table.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/emergency/tew_score.h"
#include "core/emergency/tew_score_provider.h"
#include "core/store/translator.h"
#include "ui/theme/placeholder_colour.h"
#include "ui/theme/tew_score_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

namespace palette = theme::tew_score;

// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores.
QColor argb(std::uint32_t value) { return QColor::fromRgba(value); }

constexpr int kHeaderHeight = 28;
constexpr int kTextInset = 3;
constexpr int kSmallestPixels = 9;
constexpr int kWrap = Qt::AlignCenter | Qt::TextWordWrap;

// A cell's text as it is drawn: a slash may end a line ("Stretcher/immobile").
QString breakable(QString text) { return text.replace(QLatin1Char('/'), QStringLiteral("/\u200B")); }

// The needed rectangle can come out larger than the box: wider when one word cannot be wrapped,
// taller when there are too many lines. Hence both sides are compared.
bool fits(const QFont& font, const QString& text, const QRect& box, int flags) {
    const QRect needed = QFontMetrics(font).boundingRect(box, flags, text);
    return needed.width() <= box.width() && needed.height() <= box.height();
}

// The cell's font, a pixel smaller at a time until the wrapped text fits the box whole.
QFont fitted(QFont font, const QString& text, const QRect& box) {
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize()
    // is -1. From 12 the loop tries 11, 10 and 9 and stops there; a font already at 9 or below
    // comes back unchanged.
    int pixels = QFontInfo(font).pixelSize();
    while (pixels > kSmallestPixels && !fits(font, text, box, kWrap)) font.setPixelSize(--pixels);
    // At the smallest size the text may still not fit; textFlags() handles that case.
    return font;
}


// A label of the table's name column or header row.
QLabel* headLabel(const QString& text, bool named) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // A name label is at least as high as the value cells beside it, so its fill spans the row.
    label->setMinimumHeight(named ? BuildTable::kHeight : kHeaderHeight);
    if (named) {
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, argb(palette::nameFill));
        p.setColor(QPalette::WindowText, argb(palette::onName));
        label->setPalette(p);
    }
    return label;
}

} // namespace HIS_LOCAL
} // namespace

BuildTable::BuildTable(TewScoreProvider& provider, QString parameter, int column, QString text, QWidget* parent)
    : QWidget(parent), provider_(provider), parameter_(std::move(parameter)), column_(column), text_(std::move(text)) {
    setObjectName(QStringLiteral("scoreCell"));
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    // A cell without text keeps the normal cursor, matching mouseReleaseEvent, which ignores it.
    if (!text_.isEmpty()) setCursor(Qt::PointingHandCursor);
}

void BuildTable::setChosen(bool chosen) {
    // render() calls this for each cell on each pass. Without this early return, every accepted
    // keystroke would replace the field and lose its text and cursor.
    if (chosen == isChosen()) return;
    if (!chosen) {
        // Deleting a layout leaves its widgets alive, so the field and the hint are deleted
        // separately. The layout has to go as well, because a widget takes only one and the next
        // choice installs a new one.
        delete layout();
        delete field_;
        delete numberHint_;
        // isChosen() is nothing but a test of field_, so a pointer left set would keep the cell
        // chosen.
        field_ = nullptr;
        numberHint_ = nullptr;
        update();
        return;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(HIS_LOCAL::kTextInset, 0, HIS_LOCAL::kTextInset, 2);
    layout->setSpacing(0);
    field_ = new QLineEdit(this);
    // The whole cell: its line runs along the cell's foot, under the hint drawn behind it.
    field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    field_->setObjectName(QStringLiteral("scoreCellField"));
    field_->setPlaceholderText(translate(text_));
    field_->setFrame(false);
    field_->setAlignment(Qt::AlignCenter);
    // The cell draws the hint itself, wrapped whole, where the one-line field would cut it.
    theme::setPlaceholderColor(field_, Qt::transparent);
    numberHint_ = new QLabel(translate("Must_be_a_number"), this);
    numberHint_->setObjectName(QStringLiteral("scoreCellNumberHint"));
    numberHint_->setAlignment(Qt::AlignCenter);
    QPalette hp = numberHint_->palette();
    hp.setColor(QPalette::WindowText, theme::current().danger);
    numberHint_->setPalette(hp);
    QFont small = numberHint_->font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    numberHint_->setFont(small);
    numberHint_->hide();
    layout->addWidget(field_);
    layout->addWidget(numberHint_);
    connect(field_, &QLineEdit::textChanged, this, &BuildTable::typed);
    field_->setFocus(Qt::OtherFocusReason);
    update();
}

void BuildTable::typed(const QString& typed) {
    // The hint and the validation are separate checks. Text that fails validateInput stays visible
    // in the field but is not passed on as a selection.
    numberHint_->setVisible(tew_score::needsNumber(typed, text_));
    if (provider_.validateInput(typed, text_)) provider_.changeSelection(parameter_, column_, typed);
    // paintEvent draws the large hint only while the field is empty, so the cell is repainted as
    // text comes and goes.
    update();
}

void BuildTable::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), HIS_LOCAL::argb(isChosen() ? HIS_LOCAL::palette::chosenFill : HIS_LOCAL::palette::cellFill));
    painter.setPen(HIS_LOCAL::argb(HIS_LOCAL::palette::cellBorder));
    // A one-pixel outline reaches one pixel past the rectangle's width and height. In a 72 × 50
    // cell the rectangle is 71 × 49, which keeps the right and bottom lines inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (isChosen()) {
        // The field shows the typed text itself; drawing the hint too would put one over the
        // other.
        if (!field_->text().isEmpty()) return;
        QColor hint = HIS_LOCAL::argb(HIS_LOCAL::palette::onChosen);
        hint.setAlphaF(0.75f);
        painter.setPen(hint);
    } else {
        painter.setPen(HIS_LOCAL::argb(HIS_LOCAL::palette::cellText));
    }
    painter.setFont(textFont());
    painter.drawText(textBox(), textFlags(), shownText());
}

int BuildTable::textFlags() const {
    // A word longer than the cell even at the smallest size breaks inside itself.
    return HIS_LOCAL::fits(textFont(), shownText(), textBox(), HIS_LOCAL::kWrap) ? HIS_LOCAL::kWrap
                                                                                 : Qt::AlignCenter | Qt::TextWrapAnywhere;
}

QString BuildTable::shownText() const {
    return text_.isEmpty() ? QStringLiteral(" ") : HIS_LOCAL::breakable(translate(text_));
}

// The inset keeps text off the border: a 72 × 50 cell leaves a box of 66 × 46.
QRect BuildTable::textBox() const { return rect().adjusted(HIS_LOCAL::kTextInset, 2, -HIS_LOCAL::kTextInset, -2); }

QFont BuildTable::textFont() const { return HIS_LOCAL::fitted(font(), shownText(), textBox()); }

void BuildTable::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The release must land inside the cell, so dragging out before letting go cancels the click.
    if (event->button() != Qt::LeftButton || text_.isEmpty() || !rect().contains(event->position().toPoint())) return;
    provider_.changeSelection(parameter_, column_, text_);
}

ScoreTable::ScoreTable(TewScoreProvider& provider, QWidget* parent) : QWidget(parent), provider_(provider) {
    setObjectName(QStringLiteral("scoreTable"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    const QStringList& headers = provider_.headers();
    for (int i = 0; i < headers.size(); ++i) {
        grid_->addWidget(HIS_LOCAL::headLabel(headers[i], false), 0, i);
        grid_->setColumnStretch(i, 1);
    }
    // Builds the rows at once if the provider already has them; otherwise only the header row
    // stands.
    render();
}

BuildTable* ScoreTable::cell(int row, int column) const {
    // Row and column count value cells only: cell(0, 0) lies at grid row 1, column 1, past the
    // header and the name.
    if (row < 0 || row >= rowCount() || column < 0 || column >= tew_score::kValueColumns) return nullptr;
    return rows_[std::size_t(row)][std::size_t(column)];
}

void ScoreTable::rebuild() {
    // Starts at 1 to keep the header row. A grid's rowCount() does not shrink when widgets go, so
    // positions may be empty and are tested. Deleting a widget also takes its item out of the
    // grid.
    for (int row = 1; row < grid_->rowCount(); ++row)
        for (int column = 0; column < grid_->columnCount(); ++column)
            if (QLayoutItem* item = grid_->itemAtPosition(row, column)) delete item->widget();
    shown_ = provider_.rows();
    rows_.clear();
    int row = 1;
    for (const auto& [name, cells] : shown_) {
        grid_->addWidget(HIS_LOCAL::headLabel(translate(name), true), row, 0);
        std::vector<BuildTable*> line;
        for (int column = 0; column < tew_score::kValueColumns; ++column) {
            // A parameter with fewer texts than columns is filled up with empty cells, which
            // cannot be chosen, so each line in rows_ has kValueColumns entries, as cell() relies
            // on.
            auto* value = new BuildTable(provider_, name, column, column < cells.size() ? cells[column] : QString());
            grid_->addWidget(value, row, column + 1);
            line.push_back(value);
        }
        rows_.push_back(std::move(line));
        ++row;
    }
}

void ScoreTable::render() {
    // Must come before the loop: rebuilt cells start unchosen and get their choice back below, and
    // shown_ and rows_ have to share the same index.
    if (provider_.rows() != shown_) rebuild();
    const auto& choices = provider_.choices();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto choice = choices.find(shown_[i].first);
        for (BuildTable* value : rows_[i]) value->setChosen(choice != choices.end() && choice->second.column == value->column());
    }
}

} // namespace his

#include "moc_score_table.cpp"
