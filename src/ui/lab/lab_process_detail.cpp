/*
 * Shows one specimen as a card of centred label and value lines and a grid of its detail lines.
 * The header computes its text once, in the constructor, so another specimen needs a new
 * LabProcessDetail, while the grid's widget is kept and given a new id. Each id starts a coroutine
 * that requests the lines; a generation counter decides whether its reply still counts, and
 * showRows() then moves the result into the grid and its pager.
 */
#include "ui/lab/lab_process_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/base/clock.h"
#include "core/lab/lab_endpoints.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/theme/lab_reception_palette.h"

namespace his {

QLabel* labHeaderText(const QString& text, bool isValue, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(isValue ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     QColor::fromRgba(isValue ? theme::labReception::headerValue : theme::labReception::headerLabel));
    label->setPalette(palette);
    return label;
}

// Equal stretches at both ends centre the pairs. Two pairs are laid out as stretch, label, 10,
// value, 16, label, 10, value, 16, stretch.
LabHeaderItemRow::LabHeaderItemRow(const SpecimenHeaderLine& items, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("labHeaderItemRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    for (const SpecimenHeaderItem& item : items) {
        auto* label = labHeaderText(item.label, false, this);
        label->setObjectName(QStringLiteral("labHeaderLabel"));
        row->addWidget(label);
        row->addSpacing(10);
        auto* value = labHeaderText(item.value, true, this);
        value->setObjectName(QStringLiteral("labHeaderValue"));
        row->addWidget(value);
        row->addSpacing(16);
    }
    row->addStretch(1);
}

// The clock is read once here, so any text that depends on the present time stays as it was when
// the header was built. Empty lines remain in lines_ but get no row, which would otherwise add a
// blank gap.
LabProcessDetail::LabProcessDetail(const Specimen& specimen, QWidget* parent)
    : QWidget(parent), lines_(specimenHeaderLines(specimen, Clock::now())) {
    setObjectName(QStringLiteral("labProcessDetail"));
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    for (const SpecimenHeaderLine& line : lines_)
        if (!line.empty()) column->addWidget(new LabHeaderItemRow(line, inner));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    // With the vertical bar switched off, a squeezed card would hide lines without a hint, so the
    // content's own height is the minimum: a hint of 60 gives 64. The rows must already be in the
    // column for the hint to count them.
    scroll->setMinimumHeight(inner->sizeHint().height() + 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppCard(scroll, {}, nullptr, QMargins(16, 8, 16, 8), this));
}

// meta_ stays shared with the grid, which is how showRows() can change the totals later. The first
// request comes last because getDetails() uses table_ at once.
LabProcessDetailTable::LabProcessDetailTable(std::string specimenId, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), specimenId_(std::move(specimenId)), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("labProcessDetailTable"));
    meta_ = std::make_shared<AppTableMeta>();
    meta_->type = EnumTableType::full;
    meta_->tableKey = "lab_process_detail_table";
    meta_->rowHeight = 34;
    meta_->showSearch = true;
    meta_->showPagination = true;
    meta_->showSummary = false;
    meta_->onDoubleTap = [](const TableRow&) {};
    using D = SpecimenDetail;
    meta_->columns = {
        {0, recordColumn<D>("code", "Code", &D::code)},
        {1, recordColumn<D>("nameMn", "Lab_test", &D::nameMn)},
    };
    AppTableCellActionMeta close;
    close.width = 48;
    close.height = 48;
    close.iconSize = 24;
    close.icon = Glyph::clear;
    QPointer<LabProcessDetailTable> self(this);
    // The table does not remove itself; it passes the tap to its owner, and an empty onClose_
    // makes the button do nothing.
    close.onTap = [self](const TableRow&) {
        if (self && self->onClose_) self->onClose_();
    };
    meta_->actions = {close};
    meta_->actionsAlignment = TableAlignment::end;
    table_ = new AppTable(meta_, {}, this);
    table_->setObjectName(QStringLiteral("labProcessDetailGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    (void)getDetails();
}

void LabProcessDetailTable::setSpecimenId(std::string specimenId) {
    if (specimenId == specimenId_) return;
    specimenId_ = std::move(specimenId);
    (void)getDetails();
}

// Only the newest request may deliver. If "7" is asked as generation 1 and "9" as generation 2, a
// late reply for "7" finds 1 != 2 and is dropped, and the grid stays in its loading state until
// the reply for "9".
QCoro::Task<void> LabProcessDetailTable::getDetails() {
    if (specimenId_.empty()) co_return;
    QPointer<LabProcessDetailTable> self(this);
    const unsigned generation = ++generation_;
    loading_ = true;
    table_->setLoading(true);
    const ResponseHelper<ListResponse<SpecimenDetail>> found = co_await PmsApi::specimenDetail(specimenId_);
    // The order of the two tests matters: generation_ is a member, and the widget may have been
    // destroyed during the wait.
    if (!self || generation != generation_) co_return;
    if (found.isSuccess && found.result) details_ = found.result->data;
    loading_ = false;
    showRows();
}

// All lines go on a single page. 40 lines give a page size of 40, a total of 40 and one page; no
// lines give a total of 0 but a page size of 1, so the size is never zero.
void LabProcessDetailTable::showRows() {
    meta_->itemCount = std::max<int>(1, int(details_.size()));
    meta_->totalCount = int(details_.size());
    meta_->totalPage = 1;
    TableRows rows;
    for (const SpecimenDetail& line : details_) rows.push_back(TableRow::of(line));
    table_->setRows(std::move(rows));
    table_->setLoading(false);
    // The pager follows the holder's notices only; these totals are the screen's own.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_lab_process_detail.cpp"
