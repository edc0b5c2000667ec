/*
 * Builds the dialysis examination screen from generated sample data and opens its two card popups.
 * The screen's constructor first fills two lists of sample rows, then converts them to table rows
 * and hands each list to its own table widget, below a banner and a header strip. Each table
 * widget describes its grid in a shared table meta and builds the grid from it. Its add button
 * starts a coroutine that shows a card in a scrolling popup: the records table opens the treatment
 * card, the checklist opens the control card. Saving there only leads to a message that nothing
 * was recorded.
 */
#include "ui/dialysis/dialysis_examination.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/dialysis/dialysis_cards.h"
#include "ui/dialysis/dialysis_tables.h"
#include "ui/emr/vital_box.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kGap = 10;
constexpr int kCardWidth = 500;
constexpr int kCardHeight = 520;
constexpr int kSampleRows = 6;

// A row's glyph button: nothing happens when it is pressed (the examination's records are samples).
void onEdit(const TableRow&) {}

// Wraps the card in a scroll area, puts that into a titled popup and finishes when the modal does.
// The title is taken by value, so the coroutine frame owns it and can move it into the options.
QCoro::Task<void> showCard(QWidget* parent, QString title, QWidget* card, const char* name) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dialysisCardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // The card arrives without a parent, so it goes under the viewport first; setWidget then hands
    // it to the scroll area, which deletes it with itself.
    card->setParent(scroll->viewport());
    card->setFixedWidth(kCardWidth);
    scroll->setWidget(card);
    // 500 + 16 = 516 wide, which leaves room beside the fixed-width card for the vertical scroll
    // bar. A card taller than 520 scrolls.
    scroll->setFixedSize(kCardWidth + 16, kCardHeight);
    CustomPopUp::Options o;
    o.title = std::move(title);
    o.content = scroll;
    o.onClear = [](ModalSurface& popup) { popup.leave(); };
    // The lambda captures nothing, so its coroutine does not depend on the closure staying alive
    // while it is suspended.
    o.onSave = [](ModalSurface& popup) -> QCoro::Task<void> {
        // The parent is read before leave(), since the popup is not touched after it. The guarded
        // pointer turns null if the parent is destroyed, and then no message is shown.
        QPointer<QWidget> host(popup.parentWidget());
        popup.leave();
        if (host) co_await showDialysisNotRecorded(host);
    };
    auto* popup = new CustomPopUp(parent, std::move(o));
    popup->setObjectName(QString::fromLatin1(name));
    co_await showModal(popup);
}

// The line at the top of the screen that marks its content as a sample layout; it wraps when the
// window is narrow.
QWidget* sampleBanner(QWidget* parent) {
    auto* banner = new QLabel(translate("Dialysis_sample_layout"), parent);
    banner->setObjectName(QStringLiteral("dialysisSampleBanner"));
    banner->setWordWrap(true);
    // The callback reads the current tokens each time it runs, so a rerun picks up a changed font
    // or colour. The palette is copied, changed in one role and set back, which keeps its other
    // colours.
    theme::follow(banner, [banner] {
        const auto& tokens = theme::current();
        banner->setFont(theme::fontFor(tokens, {13, 600, 0}));
        QPalette palette = banner->palette();
        palette.setColor(QPalette::WindowText, tokens.mutedText);
        banner->setPalette(palette);
    });
    return banner;
}

} // namespace HIS_LOCAL
} // namespace

// Lays out three boxes with a stretch before each one but the first. That gives two stretches for
// three boxes: the outer boxes sit at the edges and the spare width is split evenly between the
// gaps.
DialysisHeader::DialysisHeader(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dialysisHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap, HIS_LOCAL::kGap);
    row->setSpacing(0);
    const std::pair<QString, const char*> boxes[] = {{translate("Active_diagnosis"), "MUPS"},
                                                     {translate("Diagnosis_date"), "2023.10.11"},
                                                     {translate("Admission_date"), "2023.10.11"}};
    bool first = true;
    for (const auto& [label, value] : boxes) {
        if (!first) row->addStretch(1);
        first = false;
        auto* box = new VitalBox(label, QString::fromLatin1(value), this);
        box->setContentsMargins(0, 0, 5, 0);
        row->addWidget(box);
    }
}

// Fills the whole widget with a rounded strip of radius 10. The surface colour is read on each
// paint, so a repaint after a theme change uses the new one.
void DialysisHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(strip, theme::current().surface);
}

// The card is created without a parent; showCard places it in the popup before its first
// suspension.
QCoro::Task<void> showTreatmentCard(QWidget* parent) {
    co_await HIS_LOCAL::showCard(parent, QStringLiteral("Dialysis Treatment Card"), new TreatmentCard,
                                 "dialysisTreatmentCardPopup");
}

QCoro::Task<void> showControlCard(QWidget* parent) {
    co_await HIS_LOCAL::showCard(parent, QStringLiteral("Haemodialysis Control Card"), new ControlCard,
                                 "dialysisControlCardPopup");
}

// Fills the shared meta for one kind of list, then builds the grid from it inside a card. The rows
// must be of the model that belongs to the kind, PatientRecordsTableModel or
// DialysisChecklistTableModel, because the columns read them through member pointers of that type.
DialysisExaminationTable::DialysisExaminationTable(Kind kind, TableRows rows, QWidget* parent)
    : QWidget(parent), meta_(std::make_shared<AppTableMeta>()) {
    const bool records = kind == Kind::patientRecords;
    setObjectName(records ? QStringLiteral("patientRecordTable") : QStringLiteral("dialysisChecklistTable"));
    using K = EnumTableColumnType;
    meta_->type = EnumTableType::full;
    meta_->showSearch = true;
    meta_->showPagination = true;
    meta_->showSummary = false;
    meta_->itemCount = 10;
    meta_->rowHeight = 34;
    meta_->tableKey = records ? "dialiysis_patient_records" : "dialysis_daily_checklist";
    // Both kinds use ids 0 to 3 for their data columns, and both get the icon columns 6 to 8
    // appended below.
    if (records) {
        using R = PatientRecordsTableModel;
        meta_->columns = {
            {0, recordColumn<R>("date", "Date", &R::date, K::datetime)},
            {1, recordColumn<R>("name", "Patient Name", &R::name)},
            {2, recordColumn<R>("record", "Record", &R::record)},
            {3, recordColumn<R>("createdBy", "Created By", &R::createdBy)},
        };
    } else {
        using R = DialysisChecklistTableModel;
        meta_->columns = {
            {0, recordColumn<R>("date", "Date", &R::date, K::datetime)},
            {1, recordColumn<R>("name", "Patient Name", &R::name)},
            {2, recordColumn<R>("parameters", "Parameters", &R::parameters)},
            {3, recordColumn<R>("recordedBy", "Recorded By", &R::recordedBy)},
        };
    }
    meta_->columns.push_back({6, dialysisIconColumn(dialysis_glyph::kMenuEntry, &theme::Tokens::primaryTone, 15,
                                                    &HIS_LOCAL::onEdit)});
    meta_->columns.push_back(
        {7, dialysisIconColumn(dialysis_glyph::kEdit, &theme::Tokens::primaryTone, 15, &HIS_LOCAL::onEdit)});
    meta_->columns.push_back(
        {8, dialysisIconColumn(dialysis_glyph::kDelete, &theme::Tokens::danger, 15, &HIS_LOCAL::onEdit)});
    // The add callback is stored in the meta, which meta() shares with callers and which can
    // therefore outlive this widget; the guarded pointer makes a late tap do nothing.
    QPointer<DialysisExaminationTable> self(this);
    AppTableCellActionMeta add;
    add.width = 48;
    add.height = 48;
    add.iconSize = 24;
    add.icon = dialysis_glyph::kNew;
    // The row is ignored, as the cards open empty of row data. Casting the task to void means that
    // the handler does not wait for the popup to close.
    add.onTap = [self, records](const TableRow&) {
        if (!self) return;
        if (records)
            (void)showTreatmentCard(self);
        else
            (void)showControlCard(self);
    };
    meta_->actions = {add};
    meta_->actionsAlignment = TableAlignment::end;
    // The rows are moved into the page source here, so the parameter must not be read below.
    meta_->fetch = localPageSource(std::move(rows));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, {}, nullptr, QMargins(16, 8, 16, 8), this);
    card->setObjectName(records ? QStringLiteral("patientRecordCard") : QStringLiteral("dialysisChecklistCard"));
    AppTable::Options options;
    options.title = records ? translate("Patient Order") : translate("Dialysis_checklist");
    options.showDivider = true;
    table_ = new AppTable(meta_, std::move(options), card);
    table_->setObjectName(records ? QStringLiteral("patientRecordGrid") : QStringLiteral("dialysisChecklistGrid"));
    // As high as its rows ask.
    card->setChild(table_);
    column->addWidget(card);
    // The stretch takes the spare height, so the card stays at the top at its own height.
    column->addStretch(1);
}

// Builds the page from top to bottom: banner, header, then the two tables side by side.
DialysisExamination::DialysisExamination(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dialysisExamination"));
    // This must come before the tables are built: their rows are made from records_ and checklist_
    // below, and empty lists would give empty tables.
    onInitAsync();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dialysisExaminationScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll->viewport());
    content->setObjectName(QStringLiteral("dialysisExaminationContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(HIS_LOCAL::kGap);
    column->addWidget(HIS_LOCAL::sampleBanner(content));
    column->addWidget(new DialysisHeader(content));
    auto* tables = new QWidget(content);
    auto* row = new QHBoxLayout(tables);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(HIS_LOCAL::kGap);
    TableRows recordRows, checkRows;
    for (const auto& r : records_) recordRows.push_back(TableRow::of(r));
    for (const auto& r : checklist_) checkRows.push_back(TableRow::of(r));
    recordTable_ = new DialysisExaminationTable(DialysisExaminationTable::Kind::patientRecords, std::move(recordRows), tables);
    checklistTable_ = new DialysisExaminationTable(DialysisExaminationTable::Kind::checklist, std::move(checkRows), tables);
    // Equal stretch factors give both tables the same share of the width.
    row->addWidget(recordTable_, 1);
    row->addWidget(checklistTable_, 1);
    column->addWidget(tables);
    column->addStretch(1);
    // The content is handed over last because QScrollArea expects the widget's layout to be in
    // place by then.
    scroll->setWidget(content);
}

// Runs to its end before returning, despite its name. It appends without clearing, so it is meant
// for one call: a second would leave 12 rows in each list instead of 6.
void DialysisExamination::onInitAsync() {
    for (int n = 1; n <= HIS_LOCAL::kSampleRows; ++n) {
        const QString number = QString::number(n);
        PatientRecordsTableModel row;
        row.id = number.toStdString();
        row.date = Clock::now();
        row.name = translate("Sample_patient_name").arg(number).toStdString();
        row.record = translate("Sample_record").arg(number).toStdString();
        row.createdBy = translate("Sample_doctor_name").arg(number).toStdString();
        records_.push_back(std::move(row));
    }
    // Uses the same numbers and patient name text as the first list, so row 3 names the same
    // sample patient in both tables.
    for (int n = 1; n <= HIS_LOCAL::kSampleRows; ++n) {
        const QString number = QString::number(n);
        DialysisChecklistTableModel row;
        row.id = number.toStdString();
        row.date = Clock::now();
        row.name = translate("Sample_patient_name").arg(number).toStdString();
        row.parameters = translate("Sample_parameters").arg(number).toStdString();
        row.recordedBy = translate("Sample_doctor_name").arg(number).toStdString();
        checklist_.push_back(std::move(row));
    }
}

} // namespace his

#include "moc_dialysis_examination.cpp"
