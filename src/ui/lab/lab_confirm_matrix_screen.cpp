/*
 * Draws a matrix of visits against analyses, with a fixed patient column on the left and one
 * column for each analysis name on the right. The provider holds the data and the marks: a tap
 * calls it, its changed signal reaches rebuild, and both hosts then build anew under one
 * revision_. The two sides line up only because both builders walk shownVisits in the same order
 * and use the same header and row heights. The outer scroll area moves both sides up and down, the
 * inner strip moves only the columns sideways. The lookups at the end search the widgets of the
 * current build, so their results should not be kept across a rebuild.
 */
#include "ui/lab/lab_confirm_matrix_screen.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/rebuild_host.h"
#include "ui/lab/test_results_dialog.h"
#include "ui/theme/lab_confirm_matrix_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Reads the alpha from the value too; the QColor constructor that takes an integer would drop it.
QColor argb(std::uint32_t value) { return QColor::fromRgba(value); }

QString q(const std::string& text) { return QString::fromStdString(text); }

// A box that draws a grey line along the given edges.
class EdgedBox : public QWidget {
public:
    EdgedBox(Qt::Edges edges, QWidget* parent) : QWidget(parent), edges_(edges) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(argb(theme::labConfirmMatrix::border));
        // The right edge of a QRect is left + width - 1, so the line falls on the box's last pixel
        // column. A child lying there would cover it, which is why buildPatients leaves a margin
        // of 1 on that side.
        const QRect r = rect();
        if (edges_ & Qt::RightEdge) painter.drawLine(r.topRight(), r.bottomRight());
        if (edges_ & Qt::BottomEdge) painter.drawLine(r.bottomLeft(), r.bottomRight());
    }

private:
    Qt::Edges edges_;
};

// These sizes are shared by drawing and layout: an arrow takes 8 + 16 = 24 from the tile's width,
// and a heading loses 2 + 18 = 20 to its inset and the sort button.
constexpr int kCellGap = 4;
constexpr int kCellSpacing = 8;
constexpr int kArrowSize = 16;
constexpr int kMarkSize = 14;
constexpr int kHeadingInset = 2;
constexpr int kSortWidth = 18;

// The text in at most two lines of the width, broken between words where it can and inside a
// word where it must, the second line cut with an ellipsis.
QString twoLines(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // Without a line there is nothing to measure, and the text goes back unchanged.
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    // Setting the width is what breaks the line; the start and length read below have their
    // meaning only after it.
    first.setLineWidth(width);
    layout.endLayout();
    // The index of the first character that did not fit. If "Total protein" breaks after "Total ",
    // start 0 and length 6 give 6, and the result is "Total", a line break and "protein"; trimming
    // removes the space at the break.
    const int rest = first.textStart() + first.textLength();
    if (rest >= text.size()) return text;
    return text.left(rest).trimmed() + u'\n' + metrics.elidedText(text.mid(rest).trimmed(), Qt::ElideRight, width);
}

} // namespace HIS_LOCAL
} // namespace

// ---- the cell ----

LabConfirmMatrixCell::LabConfirmMatrixCell(LaboratoryConfirmationProvider& provider, std::string visitId,
                                           std::string name, QWidget* parent)
    : QWidget(parent), provider_(&provider), visitId_(std::move(visitId)), name_(std::move(name)) {
    setObjectName(QStringLiteral("labConfirmMatrixCell"));
    setFixedHeight(LabConfirmMatrixScreen::kRowHeight);
    // The cell copies what it draws and keeps no pointer to the line, since the provider's data
    // can change while the cell exists. A visit without this analysis gives null: the cell then
    // stays an empty tile with no tooltip and no hand cursor.
    const SpecimenDetail* line = provider.getSpecimenDetail(visitId_, name_);
    hasLine_ = line != nullptr;
    if (line) {
        key_ = LaboratoryConfirmationProvider::cellKey(visitId_, *line);
        result_ = QString::fromStdString(line->result.value_or(""));
        const std::string status = line->status ? line->status->nameMn.value_or("") : std::string();
        // The status is recognised by its name, not by an id; a line without a status counts as
        // not confirmed.
        confirmed_ = status == LaboratoryConfirmationProvider::kConfirmedName;
        const std::string flag = line->flag.value_or("");
        high_ = flag == "H";
        // The flag must match exactly: "H" points up, "L" points down, and anything else, a
        // missing flag included, shows no arrow.
        arrow_ = flag == "H" ? Arrow::up : (flag == "L" ? Arrow::down : Arrow::none);
        // Retest is looked up first, so a key found in both sets shows the retest mark.
        if (provider.retestKeys().count(key_))
            mark_ = Mark::retest;
        else if (provider.confirmKeys().count(key_))
            mark_ = Mark::confirm;
        setToolTip(QString::fromStdString(line->tooltip()));
        setCursor(Qt::PointingHandCursor);
    }
}

// The tile's area, used both to draw it and to test taps, so a tap on the arrow beside it does
// nothing. A cell of 100 by 40 gives a tile 99 wide without an arrow and 100 - 24 - 1 = 75 with
// one; its height is 40 - 8 - 1 = 31, starting at 4. The width never falls below 0.
QRect LabConfirmMatrixCell::tileRect() const {
    using namespace HIS_LOCAL;
    const int arrowRoom = arrow_ == Arrow::none ? 0 : kCellSpacing + kArrowSize;
    return QRect(0, kCellGap, std::max(0, width() - arrowRoom - 1), height() - 2 * kCellGap - 1);
}

void LabConfirmMatrixCell::paintEvent(QPaintEvent*) {
    using namespace HIS_LOCAL;
    namespace c = theme::labConfirmMatrix;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(argb(c::border));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    const QRectF tile = QRectF(tileRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(tile, 6, 6);
    if (confirmed_) painter.fillPath(path, argb(c::confirmedFill));
    painter.setPen(QPen(argb(confirmed_ ? c::confirmedBorder : c::border), 1));
    painter.drawPath(path);
    // Without a line, the row's bottom line and the tile's outline are all there is to draw.
    if (!hasLine_) return;
    const auto& t = theme::current();
    theme::TextStyle style = t.bodySmall;
    // Only a high result is set bold and in its own colour; a low one is told by its arrow alone.
    style.weight = high_ ? 700 : 400;
    painter.setFont(theme::fontFor(t, style));
    painter.setPen(argb(high_ ? c::high : c::result));
    // The font is set before this, so the text is measured with the font that draws it. Taking 4
    // off the width leaves about 2 free on each side of the centred text.
    painter.drawText(tile, Qt::AlignCenter, painter.fontMetrics().elidedText(result_, Qt::ElideRight, int(tile.width()) - 4));
    // The mark sits in the tile's top right corner and is painted after the text, so it lies above
    // a long result.
    const QRectF corner(tile.right() - kMarkSize, tile.top(), kMarkSize, kMarkSize);
    if (mark_ == Mark::retest)
        Glyph::paint(painter, corner, Glyph::refresh, argb(c::retestMark));
    else if (mark_ == Mark::confirm)
        Glyph::paint(painter, corner, Glyph::checkCircle, argb(c::confirmMark));
    if (arrow_ != Arrow::none) {
        // The arrow stands at the cell's right edge, in the room tileRect left free: in a cell 100
        // wide it starts at 84, while the tile ends before 75.
        const QRectF box(width() - kArrowSize, (height() - kArrowSize) / 2.0, kArrowSize, kArrowSize);
        if (arrow_ == Arrow::up)
            Glyph::paint(painter, box, Glyph::arrowUpward, argb(c::high));
        else
            Glyph::paint(painter, box, Glyph::arrowDownward, argb(c::low));
    }
}

void LabConfirmMatrixCell::mouseReleaseEvent(QMouseEvent* event) {
    // The release decides, so a press that is dragged off the tile before letting go does nothing.
    if (event->button() != Qt::LeftButton || !tileRect().contains(event->position().toPoint())) return;
    if (!provider_ || !hasLine_) return;
    // The holder's current line; the call may rebuild the matrix, so nothing follows it.
    provider_->onTapDetail(visitId_, provider_->getSpecimenDetail(visitId_, name_));
}

// ---- the patient row ----

LabConfirmPatientRow::LabConfirmPatientRow(const LabVisit& visit, std::function<void()> onTap,
                                           std::function<void()> onLongPress, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), onLongPress_(std::move(onLongPress)), hold_(new DelayTimer(this)) {
    setObjectName(QStringLiteral("labConfirmPatientRow"));
    setFixedHeight(LabConfirmMatrixScreen::kRowHeight);
    setCursor(Qt::PointingHandCursor);
    const std::string code = visit.patient ? visit.patient->code.value_or("") : std::string();
    const std::string shortName = visit.patient ? visit.patient->nameSm() : std::string();
    const std::string fullName = visit.patient ? visit.patient->fullName() : std::string();
    // The label shows the short name and the tooltip the full one, each with the code; a missing
    // patient or code becomes empty text.
    text_ = QString::fromStdString(shortName + " (" + code + ")");
    setToolTip(QString::fromStdString(fullName + " (" + code + ")"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the label off the line that paintEvent draws along the lower
    // edge.
    row->setContentsMargins(8, 0, 8, 1);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("labConfirmPatientName"));
    const auto& t = theme::current();
    label_->setFont(theme::fontFor(t, t.titleSmall));
    // The 17 are the row's side margins, 8 + 8, and the 1 the column keeps for its edge line. The
    // column's width is fixed, so cutting the text once is enough.
    label_->setText(QFontMetrics(label_->font()).elidedText(text_, Qt::ElideRight, LabConfirmMatrixScreen::kPatientWidth - 17));
    row->addWidget(label_, 1);
    hold_->setSingleShot(true);
    hold_->setInterval(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
    // A timeout that comes after the release is ignored. The flag is set before the callback runs,
    // so the release that ends the hold is not taken for a tap as well.
    connect(hold_, &DelayTimer::timeout, this, [this] {
        if (!pressed_) return;
        longPressed_ = true;
        if (onLongPress_) onLongPress_();
    });
}

void LabConfirmPatientRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(HIS_LOCAL::argb(theme::labConfirmMatrix::border));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

// Starts both gestures at once: the timer running out makes it a long press, an earlier release a
// tap. Clearing longPressed_ drops what a hold left behind if its release never arrived here.
void LabConfirmPatientRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    longPressed_ = false;
    pressedAt_ = event->position().toPoint();
    hold_->start();
}

void LabConfirmPatientRow::mouseMoveEvent(QMouseEvent* event) {
    // A pointer that wanders is not holding, so the timer stops, but pressed_ stays and a release
    // inside the row still counts as a tap. With a drag distance of 10, a move by 6 and 5 gives 11
    // and stops it; 5 and 5 does not.
    if (pressed_ && (event->position().toPoint() - pressedAt_).manhattanLength() > QGuiApplication::styleHints()->startDragDistance())
        hold_->stop();
}

void LabConfirmPatientRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // The row's own state is settled before the callback, which comes last because it hands
    // control to the provider.
    pressed_ = false;
    hold_->stop();
    if (std::exchange(longPressed_, false)) return;  // the hold was the gesture
    if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

// ---- the matrix ----

namespace {
namespace HIS_LOCAL {

// The result area: as wide as the matrix leaves it, scrolling its columns sideways, as high as
// its columns and its scroll bar (the matrix box scrolls the rows).
class ResultStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return {0, contentHeight()}; }
    // The width of 0 lets the strip become narrower than its columns and scroll them; the height
    // equals the size hint, so the layout cannot squeeze the rows.
    QSize minimumSizeHint() const override { return {0, contentHeight()}; }

private:
    int contentHeight() const {
        // The scroll bar's height is counted even while the bar is hidden, so it does not cover
        // the totals when it appears. Columns 400 high with a bar of 14 and no frame give 414.
        // Before a widget is set, the columns count as 0.
        const int columns = widget() ? widget()->sizeHint().height() : 0;
        return columns + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
    }
};

} // namespace HIS_LOCAL
} // namespace

// Nests two scroll areas with one direction each: the outer one has its horizontal bar off, the
// strip its vertical one. Both hosts are aligned to the top of the shared row, so their headers
// start at the same height.
LabConfirmMatrixScreen::LabConfirmMatrixScreen(LaboratoryConfirmationProvider& provider, QWidget* parent)
    : QWidget(parent), provider_(&provider) {
    setObjectName(QStringLiteral("labConfirmMatrix"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("labConfirmMatrixCard"));
    // The box fills the rest of the page; its rows scroll inside it.
    box_ = new QWidget(card);
    box_->setObjectName(QStringLiteral("labConfirmMatrixBox"));
    box_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* boxLayout = new QVBoxLayout(box_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(box_);
    scroll_->setObjectName(QStringLiteral("labConfirmMatrixScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    boxLayout->addWidget(scroll_);
    auto* row = new QWidget(scroll_->viewport());
    row->setObjectName(QStringLiteral("labConfirmMatrixRow"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);

    patients_ = new RebuildHost([this](QWidget* host) { return buildPatients(host); }, revision_, row);
    patients_->setObjectName(QStringLiteral("labConfirmMatrixPatients"));
    patients_->setFixedWidth(kPatientWidth);
    rowLayout->addWidget(patients_, 0, Qt::AlignTop);

    resultScroll_ = new HIS_LOCAL::ResultStrip(row);
    resultScroll_->setObjectName(QStringLiteral("labConfirmMatrixResults"));
    resultScroll_->setFrameShape(QFrame::NoFrame);
    resultScroll_->setWidgetResizable(true);
    resultScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed policy holds the strip to the height of its size hint, which follows the columns.
    resultScroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    columns_ = new RebuildHost([this](QWidget* host) { return buildColumns(host); }, revision_,
                               resultScroll_->viewport());
    columns_->setObjectName(QStringLiteral("labConfirmMatrixColumns"));
    resultScroll_->setWidget(columns_);
    rowLayout->addWidget(resultScroll_, 1, Qt::AlignTop);
    scroll_->setWidget(row);
    card->setChild(box_);
    outer->addWidget(card, 1);

    connect(provider_.data(), &LaboratoryConfirmationProvider::changed, this, &LabConfirmMatrixScreen::rebuild);
}

void LabConfirmMatrixScreen::rebuild() {
    // A burst of notices (a row's marks flip one by one) builds the matrix once.
    if (rebuildPending_) return;
    // The flag is cleared before the build, so a notice that arrives during it plans another one.
    // The zero timer also lets the handler of the clicked cell, row or button finish before its
    // widget is replaced. Both hosts get the same revision and thus show the same state of the
    // provider.
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        ++revision_;
        patients_->setRevision(revision_);
        columns_->setRevision(revision_);
        // The strip is as high as its new columns.
        resultScroll_->updateGeometry();
    });
}

QWidget* LabConfirmMatrixScreen::buildPatients(QWidget* parent) {
    using namespace HIS_LOCAL;
    auto* column = new EdgedBox(Qt::RightEdge, parent);
    column->setObjectName(QStringLiteral("labConfirmPatientColumn"));
    auto* layout = new QVBoxLayout(column);
    // The right margin of 1 leaves the edge line of the box uncovered.
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(column);
    header->setFixedHeight(kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 0, 8, 0);
    auto* title = new QLabel(translate("Patients"), header);
    title->setObjectName(QStringLiteral("labConfirmPatientsTitle"));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    auto* all = new QCheckBox(header);
    all->setObjectName(QStringLiteral("labConfirmAll"));
    QPointer<LaboratoryConfirmationProvider> state(provider_);
    // The box works as a button: its tick is taken back without a signal, and the provider decides
    // what the click means for the shown visits.
    connect(all, &QCheckBox::clicked, all, [all, state](bool) {
        {
            const QSignalBlocker blocker(all);
            all->setChecked(false);
        }
        if (state) state->toggleAll();
    });
    headerRow->addWidget(all);
    layout->addWidget(header);
    layout->addWidget(new AppDivider(1, column));
    if (provider_) {
        QPointer<LabConfirmMatrixScreen> self(this);
        for (const LabVisit& visit : *provider_->shownVisits()) {
            // The ids are copied into the handlers, since the visit belongs to the provider's list
            // and may be gone by the time of a tap. A tap goes to the provider by visit id, a long
            // press opens the results by patient id.
            const std::string id = visit.id.value_or("");
            const std::string patientId = visit.patient ? visit.patient->id.value_or("") : std::string();
            layout->addWidget(new LabConfirmPatientRow(
                visit,
                [state, id] {
                    if (state) state->toggleAllByVisitId(id);
                },
                [self, patientId] {
                    if (self) self->onTestResult(patientId, "");
                },
                column));
        }
    }
    // The stretch takes up any spare height at the bottom; without it the rows would spread and
    // lose their match with the cells.
    layout->addStretch(1);
    return column;
}

// Builds one column for each entry of detailByName, in that order: heading with sort button, one
// cell for each shown visit, then the total. Without a provider the area stays empty.
QWidget* LabConfirmMatrixScreen::buildColumns(QWidget* parent) {
    using namespace HIS_LOCAL;
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("labConfirmColumnArea"));
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!provider_) return area;
    const auto& t = theme::current();
    QPointer<LaboratoryConfirmationProvider> state(provider_);
    bool first = true;
    for (const auto& entry : provider_->detailByName()) {
        const std::string name = entry.first;
        // Dividers go between columns only, so 3 columns get 2.
        if (!first) layout->addWidget(new AppVerticalDivider(0, area));
        first = false;
        auto* column = new QWidget(area);
        column->setObjectName(QStringLiteral("labConfirmColumn"));
        // The property keeps the full name for columnOf and columnNames; the heading cannot serve
        // for that, as it may hold a line break or an ellipsis.
        column->setProperty("analysis", q(name));
        column->setFixedWidth(kColumnWidth);
        auto* body = new QVBoxLayout(column);
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(0);
        auto* header = new QWidget(column);
        header->setFixedHeight(kHeaderHeight);
        header->setToolTip(q(name));
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(kHeadingInset, 0, 0, 0);
        headerRow->setSpacing(0);
        auto* label = new QLabel(header);
        label->setObjectName(QStringLiteral("labConfirmColumnName"));
        label->setFont(theme::fontFor(t, t.titleSmall));
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        // The heading's room beside the sort icon is fixed: the name is laid into it once, at
        // most two lines, the rest cut with an ellipsis (a word wider than the column breaks).
        label->setText(twoLines(q(name), label->font(), kColumnWidth - kHeadingInset - kSortWidth));
        // The text was already fitted to a fixed width, so the label's own width hint is ignored
        // and cannot push the sort button aside. A column 120 wide would leave the name 120 - 2 -
        // 18 = 100.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        headerRow->addWidget(label, 1);
        AppIconButton::Options icon;
        icon.color = argb(theme::labConfirmMatrix::sortIcon);
        icon.iconSize = 14;
        icon.width = kSortWidth;
        icon.height = kSortWidth;
        auto* sort = new AppIconButton(Glyph::arrowDownward, [state, name] {
            if (state) state->sortByDetail(name);
        }, icon, header);
        sort->setObjectName(QStringLiteral("labConfirmSort"));
        headerRow->addWidget(sort);
        body->addWidget(header);
        body->addWidget(new AppDivider(1, column));
        // A visit without this analysis still gets a cell; leaving it out would move the later
        // cells up, beside the wrong patients.
        for (const LabVisit& visit : *provider_->shownVisits())
            body->addWidget(new LabConfirmMatrixCell(*provider_, visit.id.value_or(""), name, column));
        auto* footer = new QLabel(translate("Total") + QStringLiteral(": ") + QString::number(provider_->countOf(name)), column);
        footer->setObjectName(QStringLiteral("labConfirmColumnTotal"));
        theme::TextStyle small = t.bodySmall;
        small.weight = 600;
        footer->setFont(theme::fontFor(t, small));
        footer->setAlignment(Qt::AlignCenter);
        body->addWidget(footer);
        // Spare height goes below the total, so the cells keep to the rows of the patient column.
        body->addStretch(1);
        layout->addWidget(column);
    }
    return area;
}

void LabConfirmMatrixScreen::onTestResult(const std::string& patientId, const std::string& testType) {
    // An empty test type is passed on as no value, which is what a long press on a patient row
    // asks for.
    std::optional<std::string> type;
    if (!testType.empty()) type = testType;
    (void)showTestResults(this, patientId, type);
}

QCheckBox* LabConfirmMatrixScreen::allBox() const {
    // Gives null as long as the host has no built content.
    return patients_->child() ? patients_->child()->findChild<QCheckBox*>(QStringLiteral("labConfirmAll")) : nullptr;
}

std::vector<LabConfirmPatientRow*> LabConfirmMatrixScreen::patientRows() const {
    std::vector<LabConfirmPatientRow*> rows;
    if (!patients_->child()) return rows;
    // The rows are direct children of the column box and come in the order they were created,
    // which is that of the shown visits.
    for (auto* r : patients_->child()->findChildren<LabConfirmPatientRow*>(Qt::FindDirectChildrenOnly)) rows.push_back(r);
    return rows;
}

namespace {
namespace HIS_LOCAL {
// Finds the column by the full name in its property and gives null if the host is still empty or
// no column has that name.
QWidget* columnOf(RebuildHost* host, const std::string& name) {
    if (!host->child()) return nullptr;
    for (QWidget* c : host->child()->findChildren<QWidget*>(QStringLiteral("labConfirmColumn"), Qt::FindDirectChildrenOnly))
        if (c->property("analysis").toString() == QString::fromStdString(name)) return c;
    return nullptr;
}
} // namespace HIS_LOCAL
} // namespace

// An unknown name gives an empty list; otherwise the cells come from top to bottom, one for each
// visit shown when the column was built.
std::vector<LabConfirmMatrixCell*> LabConfirmMatrixScreen::cells(const std::string& name) const {
    std::vector<LabConfirmMatrixCell*> out;
    if (QWidget* column = HIS_LOCAL::columnOf(columns_, name))
        for (auto* c : column->findChildren<LabConfirmMatrixCell*>(Qt::FindDirectChildrenOnly)) out.push_back(c);
    return out;
}

QWidget* LabConfirmMatrixScreen::sortButton(const std::string& name) const {
    QWidget* column = HIS_LOCAL::columnOf(columns_, name);
    // The button lies inside the heading, one level deeper than the cells, so this search is not
    // limited to direct children.
    return column ? column->findChild<QWidget*>(QStringLiteral("labConfirmSort")) : nullptr;
}

QLabel* LabConfirmMatrixScreen::footer(const std::string& name) const {
    QWidget* column = HIS_LOCAL::columnOf(columns_, name);
    return column ? column->findChild<QLabel*>(QStringLiteral("labConfirmColumnTotal")) : nullptr;
}

std::vector<std::string> LabConfirmMatrixScreen::columnNames() const {
    std::vector<std::string> names;
    if (!columns_->child()) return names;
    // The object name leaves out the dividers, which are children of the same area, and the names
    // come in the order the columns were built, from left to right.
    for (QWidget* c : columns_->child()->findChildren<QWidget*>(QStringLiteral("labConfirmColumn"), Qt::FindDirectChildrenOnly))
        names.push_back(c->property("analysis").toString().toStdString());
    return names;
}

} // namespace his

#include "moc_lab_confirm_matrix_screen.cpp"
