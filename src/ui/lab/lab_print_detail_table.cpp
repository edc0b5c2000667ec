/*
 * Loads the analysis lines of one visit, lets the confirmed ones be ticked and prints their
 * results. Ticks, the chosen line and the visit are stored in members first; render() then redraws
 * the grid, the select-all box and the parameter card from them. Choosing a line makes render()
 * create a LabConfirmMoreDetailTable, which loads its own lines, or pass new ids to the existing
 * one. Both loads check a ticket after the wait and drop the reply when it no longer holds.
 * Changes that may start in a cell are drawn one event loop turn later.
 */
#include "ui/lab/lab_print_detail_table.h"

#include <algorithm>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/base/notifier.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/lab_repo.h"
#include "core/net/reply_message.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/lab/lab_result_print.h"
#include "ui/lab/lab_status_column.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/lab_print_palette.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using D = SpecimenDetail;

const QMargins kCardPadding(16, 8, 16, 8);

// The parameter lines' status: the name in its colour, without the vocabulary's labels.
AppTableColumnMeta parameterStatusColumn() {
    AppTableColumnMeta status = recordColumn<D>("status/nameMn", "Status", [](const D& d) { return nested(d.status, &Sample::nameMn); },
                                                K::status);
    status.colors = labOrderStatusColor();
    return status;
}

// The ticked line ids travel with the id of their visit; a visit without an id is sent as an empty
// string.
CreateBodyResultWithIds resultBody(std::vector<std::string> ids, const LabVisit& visit) {
    CreateBodyResultWithIds body;
    body.ids = std::move(ids);
    body.visitId = visit.id.value_or("");
    return body;
}

QStringList textsOf(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines) texts << QString::fromStdString(line);
    return texts;
}

QLabel* badge(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QStringLiteral("labPrintBadge"));
    return label;
}

// All the lines on one page of the grid.
void showOnePage(AppTableMeta& meta, AppTable& table, const std::vector<SpecimenDetail>& lines, bool loading) {
    // The page size never falls to zero: no lines give 1, 12 lines give 12. totalCount keeps the
    // true number, 0 or 12.
    meta.itemCount = std::max<int>(1, int(lines.size()));
    meta.totalCount = int(lines.size());
    meta.totalPage = 1;
    TableRows rows;
    for (const SpecimenDetail& line : lines) rows.push_back(TableRow::of(line));
    table.setRows(std::move(rows));
    table.setLoading(loading);
}

} // namespace HIS_LOCAL
} // namespace

// ---- the parameter grid ----

LabConfirmMoreDetailTable::LabConfirmMoreDetailTable(std::string visitId, std::string lineId, QWidget* parent)
    : QWidget(parent), visitId_(std::move(visitId)), lineId_(std::move(lineId)) {
    setObjectName(QStringLiteral("labConfirmMoreDetailTable"));
    meta_ = std::make_shared<AppTableMeta>();
    meta_->type = EnumTableType::full;
    meta_->tableKey = "lab_confirm_detail_more_table";
    meta_->rowHeight = 34;
    meta_->showSearch = true;
    meta_->showPagination = false;
    meta_->showSummary = false;
    meta_->columns = {
        {1, recordColumn<SpecimenDetail>("nameMn", "Parameter", &SpecimenDetail::nameMn)},
        {2, recordColumn<SpecimenDetail>("result", "Result", &SpecimenDetail::result)},
        {3, recordColumn<SpecimenDetail>("reference", "Reference_result", &SpecimenDetail::reference)},
        {4, recordColumn<SpecimenDetail>("unit", "Units", &SpecimenDetail::unit)},
        {5, recordColumn<SpecimenDetail>("flag", "Flag", &SpecimenDetail::flag)},
        {6, HIS_LOCAL::parameterStatusColumn()},
    };
    table_ = new AppTable(meta_, {}, this);
    table_->setObjectName(QStringLiteral("labConfirmMoreDetailGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    // The grid is drawn once before the load, so it has a defined state even when an id is empty
    // and getDetails returns at once. The returned task is dropped on purpose: the coroutine runs
    // on by itself.
    render();
    (void)getDetails();
}

void LabConfirmMoreDetailTable::setIds(std::string visitId, std::string lineId) {
    // The panel calls this on each of its renders while a line is chosen. Without this test every
    // tick or redraw would ask the server for the same parameter lines again.
    if (visitId == visitId_ && lineId == lineId_) return;
    visitId_ = std::move(visitId);
    lineId_ = std::move(lineId);
    (void)getDetails();
}

QCoro::Task<void> LabConfirmMoreDetailTable::getDetails() {
    if (visitId_.empty() || lineId_.empty()) co_return;
    const LoadSlot::Ticket ticket = load_.begin();
    loading_ = true;
    render();
    // Copied into the coroutine's frame, because setIds can replace the members while the request
    // is pending.
    const std::string visitId = visitId_;
    const std::string lineId = lineId_;
    const ResponseHelper<ListResponse<SpecimenDetail>> found = co_await PmsApi::analyzeVisitDetail(visitId, lineId);
    // Has to come before any member is touched: a reply whose ticket no longer holds must not
    // overwrite lines_ or end the loading state.
    if (!ticket) co_return;
    if (found.isSuccess && found.result) lines_ = found.result->data;
    loading_ = false;
    render();
}

void LabConfirmMoreDetailTable::render() {
    HIS_LOCAL::showOnePage(*meta_, *table_, lines_, loading_);
}

// ---- the panel ----

LabPrintDetailTable::LabPrintDetailTable(std::function<void()> onClose, LabVisit visit, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose)), visit_(std::move(visit)) {
    setObjectName(QStringLiteral("labPrintDetailTable"));
    // Lets the panel itself take the focus by click or Tab, so its keys work without one of its
    // children being focused.
    setFocusPolicy(Qt::StrongFocus);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    auto* card = new AppCard(nullptr, {}, nullptr, HIS_LOCAL::kCardPadding, this);
    card->setObjectName(QStringLiteral("labPrintDetailCard"));
    meta_ = tableMeta();
    AppTable::Options options;
    // buildToolRow also sets toggleBox_, which render() uses without a null check, so it has to
    // run before the render at the end of this constructor.
    options.toolbar = buildToolRow();
    table_ = new AppTable(meta_, std::move(options), card);
    table_->setObjectName(QStringLiteral("labPrintDetailGrid"));
    card->setChild(table_);
    column_->addWidget(card);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("labPrintDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column_->addWidget(divider);
    // This stretch has to stay the last item: render() places the parameter card by counting back
    // from it.
    column_->addStretch(1);

    // Single keys while the panel holds the focus; a held key fires once. A text field takes
    // its printable keys first (ShortcutOverride), so typing there never prints.
    const auto bind = [this](Qt::Key key, bool repeat, std::function<void()> run) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(repeat);
        connect(shortcut, &QShortcut::activated, this, std::move(run));
    };
    bind(Qt::Key_S, false, [this] { toggle(); });
    bind(Qt::Key_P, false, [this] { (void)getResultWithIds(); });
    bind(Qt::Key_Escape, false, [this] { close(); });
    // Draws the empty panel only. The lines are asked for by showEvent, so a panel that is never
    // shown sends no request.
    render();
}

QWidget* LabPrintDetailTable::buildToolRow() {
    QPointer<LabPrintDetailTable> self(this);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("labPrintToolRow"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(4);
    // The value passed by the box is ignored. toggle() works from the ticks and the lines, and the
    // next render sets the box from the result, so the S key and a click take the same path.
    toggleBox_ = new AppCheckbox(false, [self](bool) {
        if (self) self->toggle();
    }, {}, bar);
    toggleBox_->setObjectName(QStringLiteral("labPrintToggle"));
    toggleBox_->setToolTip(translate("Toggle"));
    row->addWidget(toggleBox_);
    row->addWidget(HIS_LOCAL::badge("(S)", bar));
    AppIconButton::Options look;
    look.color = QColor::fromRgba(theme::labPrint::toolButton);
    look.iconSize = 24;
    look.width = 40;
    look.height = 48;
    printButton_ = new AppIconButton(Glyph::print, [self] {
        if (self) (void)self->getResultWithIds();
    }, look, bar);
    printButton_->setObjectName(QStringLiteral("labPrintPrint"));
    row->addWidget(printButton_);
    row->addWidget(HIS_LOCAL::badge("(P)", bar));
    cancelButton_ = new AppIconButton(Glyph::clear, [self] {
        if (self) self->close();
    }, look, bar);
    cancelButton_->setObjectName(QStringLiteral("labPrintCancel"));
    row->addWidget(cancelButton_);
    row->addWidget(HIS_LOCAL::badge("(Esc)", bar));
    row->addStretch(1);
    return bar;
}

std::shared_ptr<AppTableMeta> LabPrintDetailTable::tableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = "lab_confirm_detail_table";
    meta->rowHeight = 34;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    QPointer<LabPrintDetailTable> self(this);
    meta->onTap = onRow<SpecimenDetail>([self](const SpecimenDetail& line) {
        if (self) self->chooseLine(line);
    });
    AppTableColumnMeta tick = readOnlyColumn("id", "", EnumTableColumnType::string, 50);
    tick.disableSearch = true;
    tick.cellBuilder = [self](const TableRow& row) -> QObject* {
        const SpecimenDetail* line = row.as<SpecimenDetail>();
        // A line that is not confirmed gets no box, so the grid offers no way to tick it.
        if (!self || !line || !LabPrintTicks::isConfirmed(*line)) return nullptr;
        const std::string id = line->id.value_or("");
        // The box takes its state from ticks_ when the cell is built, so ticks survive the
        // rebuilding of the rows. The callback keeps a copy of the id, not the line pointer,
        // because a later render replaces the row.
        auto* box = new AppCheckbox(self->ticks_.isTicked(id), [self, id](bool ticked) {
            if (self) self->setTick(id, ticked);
        });
        box->setObjectName(QStringLiteral("labPrintTick:") + QString::fromStdString(id));
        return box;
    };
    AppTableColumnMeta ordered = recordColumn<SpecimenDetail>("dateCreated", "Order_date", &SpecimenDetail::dateCreated, EnumTableColumnType::datetime);
    AppTableColumnMeta status = labLineStatusColumn();
    status.searchObj = "";
    status.searchKey = "statusId";
    meta->columns = {
        {0, std::move(tick)},
        {1, recordColumn<SpecimenDetail>("nameMn", "Lab_test", &SpecimenDetail::nameMn)},
        {7, std::move(ordered)},
        {2, recordColumn<SpecimenDetail>("type", "Category", &SpecimenDetail::type)},
        {3, std::move(status)},
        {4, recordColumn<SpecimenDetail>("barcode", "Barcode", &SpecimenDetail::barcode)},
        {5, recordColumn<SpecimenDetail>("specimen", "Specimen", &SpecimenDetail::specimen)},
        {6, recordColumn<SpecimenDetail>("deviceName", "Device", &SpecimenDetail::deviceName)},
    };
    return meta;
}

void LabPrintDetailTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show loads; hiding and showing the panel again keeps its lines and ticks.
    if (started_) return;
    started_ = true;
    QPointer<LabPrintDetailTable> self(this);
    // getDetails renders before its first wait, so it is started one event loop turn later instead
    // of inside the show event.
    QTimer::singleShot(0, this, [self] {
        if (self) (void)self->getDetails();
    });
}

void LabPrintDetailTable::setVisit(LabVisit visit) {
    if (visit.id == visit_.id) return;
    visit_ = std::move(visit);
    ticks_.clear();
    chosenLine_.reset();
    lines_.clear();
    // A load still running belongs to the former visit. Once cancelled it returns before its own
    // reset of loading_, so the flag is cleared here.
    linesLoad_.cancel();
    loading_ = false;
    render();
    // Before the first show, showEvent has yet to start the load and will use the visit set here;
    // asking now as well would send the request twice.
    if (started_) (void)getDetails();
}

QCoro::Task<void> LabPrintDetailTable::getDetails() {
    // A visit without an id has no lines to ask for: no request is sent and the loading state is
    // not entered.
    if (!visit_.id || visit_.id->empty()) co_return;
    const LoadSlot::Ticket ticket = linesLoad_.begin();
    loading_ = true;
    render();
    // setVisit may replace visit_ during the wait, so the request works on its own copy of the id.
    const std::string id = *visit_.id;
    const ResponseHelper<ListResponse<SpecimenDetail>> found = co_await PmsApi::analyzeDetail(id);
    if (!ticket) co_return;
    // A failed request keeps the lines shown.
    if (found.isSuccess && found.result) lines_ = found.result->data;
    loading_ = false;
    render();
}

void LabPrintDetailTable::toggle() {
    ticks_.toggle(lines_);
    // The redraw also brings the select-all box into line with the ticks, whichever way the toggle
    // was started.
    renderLater();
}

void LabPrintDetailTable::setTick(const std::string& lineId, bool ticked) {
    ticks_.set(lineId, ticked);
    renderLater();
}

void LabPrintDetailTable::chooseLine(const SpecimenDetail& line) {
    // Stored as a copy, because the coming render replaces the grid's rows and the reference may
    // point into one of them.
    chosenLine_ = line;
    renderLater();
}

QCoro::Task<void> LabPrintDetailTable::getResultWithIds() {
    // A second P or click while a print is under way is ignored; printing_ stays set until the
    // result is printed or the error is shown.
    if (printing_) co_return;
    std::vector<std::string> ids = ticks_.idsToPrint();
    if (ids.empty()) {
        Notifier::warning(translate("Please_choose_analysis"));
        co_return;
    }
    // The panel can be closed during either wait below. After each one this pointer is tested
    // before any member is used, since the coroutine goes on without its panel.
    QPointer<LabPrintDetailTable> self(this);
    printing_ = true;
    loading_ = true;
    render();
    // The ids were taken for this visit, so its copy is kept for the request and the patient. If
    // another visit is chosen during the wait, the document still carries the patient the lines
    // belong to.
    const LabVisit visit = visit_;
    const CreateBodyResultWithIds body = HIS_LOCAL::resultBody(std::move(ids), visit);
    const ResponseHelper<LabOrderResult> found = co_await LabRepoImpl::instance().getResultWithIds(body);
    if (!self) co_return;
    if (found.isSuccess && found.result) {
        const LabOrderResult result = *found.result;
        const std::optional<Patient> patient = visit.patient;
        (void)co_await print::printLabResult(result, patient);
        if (!self) co_return;
    } else {
        // When the reply brings no message of its own, the translated "Error" stands in for it;
        // the validation texts are passed along as separate lines.
        const QString message = replyMessageOr(found, translate("Error"));
        Notifier::error(message, HIS_LOCAL::textsOf(found.validations()));
    }
    // Success and failure both come through here. The returns above skip it only when the panel,
    // and its flags with it, is gone.
    printing_ = false;
    loading_ = false;
    render();
}

void LabPrintDetailTable::renderLater() {
    // A tick box's own click may start this: its cell is rebuilt once the click is over.
    if (renderQueued_) return;
    // Several changes in one turn share a single redraw: a tick followed by a chosen line queues
    // one timer, and render() then shows both.
    renderQueued_ = true;
    QPointer<LabPrintDetailTable> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the render, so a change made while it runs can queue another one.
        self->renderQueued_ = false;
        self->render();
    });
}

void LabPrintDetailTable::render() {
    HIS_LOCAL::showOnePage(*meta_, *table_, lines_, loading_);
    // Worked out afresh on each render, so unticking a single line also updates the select-all
    // box.
    toggleBox_->setValue(ticks_.allShownTicked(lines_));

    if (chosenLine_) {
        const std::string visitId = visit_.id.value_or("");
        const std::string lineId = chosenLine_->id.value_or("");
        if (more_) {
            // The existing grid is kept and compares the ids itself: choosing another line loads
            // that line's parameters, while a redraw for a tick changes nothing in it.
            more_->setIds(visitId, lineId);
        } else {
            moreCard_ = new AppCard(nullptr, {}, nullptr, HIS_LOCAL::kCardPadding, this);
            moreCard_->setObjectName(QStringLiteral("labPrintMoreCard"));
            more_ = new LabConfirmMoreDetailTable(visitId, lineId, moreCard_);
            moreCard_->setChild(more_);
            // The first time, the layout holds the card, the divider and the stretch, so count()
            // is 3 and the new card goes in at index 2, under the divider and above the stretch.
            column_->insertWidget(column_->count() - 1, moreCard_);
        }
    } else if (moreCard_) {
        column_->removeWidget(moreCard_);
        // deleteLater frees the card only on a later turn, so it is hidden now to vanish at once.
        // Both pointers are cleared with it, as the parameter grid is the card's child, and the
        // next chosen line builds a new pair.
        moreCard_->hide();
        moreCard_->deleteLater();
        moreCard_ = nullptr;
        more_ = nullptr;
    }

    // The panel takes the focus after each build, so its keys work; text typed into one of its
    // fields keeps its place.
    QWidget* focused = QApplication::focusWidget();
    // Only a line edit inside the panel keeps the focus. A tick box that was just clicked gives it
    // up to the panel, which matters because the render has replaced the rows it stood in.
    const bool typing = focused && isAncestorOf(focused) && qobject_cast<QLineEdit*>(focused);
    // A hidden panel takes no focus, so the render in the constructor leaves the focus where it
    // is.
    if (!typing && isVisible()) setFocus(Qt::OtherFocusReason);
}

void LabPrintDetailTable::close() {
    // The panel neither hides nor deletes itself. The owner's callback does the removal, so
    // without a callback Escape and the cancel button have no effect.
    if (onClose_) onClose_();
}

} // namespace his

#include "moc_lab_print_detail_table.cpp"
