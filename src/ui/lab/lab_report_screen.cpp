/*
 * Shows a report page with a period chooser, a notice and a grid whose rows are built into the
 * code. The provider supplies only the period and the loading state: a new period goes to it, and
 * its changed signal makes render() switch between the loader and the page. The grid's rows are
 * made once, in the table's constructor, and are paged locally, so neither a period change nor a
 * page change alters the data. The table's width is capped from the window's width on each resize.
 */
#include "ui/lab/lab_report_screen.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kWindowMargin = 100;
// A page of rows of 34 with the header, its search row, the summary and the toolbar.
constexpr int kGridHeight = LabReportTable::kRowsPerPage * 34 + 170;

// Holds only what differs between the rows; the values common to all of them are filled in by
// sampleRows(). Plain character pointers let the whole array be constexpr.
struct SampleRow {
    const char* medrecName;
    const char* subsidiaryName;
    const char* typeName;
    std::int64_t amount;
    std::int64_t total;
};

// The built-in rows; total and amount to pay are equal in each.
constexpr SampleRow kSampleRows[] = {
    {"CA-125 ӨНДГӨВЧНИЙ МАРКЕР", "Амбулатори", "Шинжилгээ", 1, 25000},
    {"HIV", "ЭРТ ИЛРҮҮЛЭГ", "Шинжилгээ", 13, 143000},
    {"Алат", "Төв салбар", "Биохими", 2, 12000},
    {"Алат", "ЭРТ ИЛРҮҮЛЭГ", "Шинжилгээ", 28, 168000},
    {"Креатинин", "Төв салбар", "Биохими", 2, 14000},
    {"Төмөр", "Төв салбар", "Биохими", 3, 25500},
    {"Шууд билирубин", "ЭРТ ИЛРҮҮЛЭГ", "Шинжилгээ", 28, 168000},
    {"Ca", "ЭРТ ИЛРҮҮЛЭГ", "Шинжилгээ", 28, 0},
    {"HbA1c", "Төв салбар", "Иммунологи", 1, 25000},
    {"Кали", "Төв салбар", "Биохими", 3, 25500},
    {"Кальци", "Төв салбар", "Биохими", 3, 25500},
    {"Магни", "Төв салбар", "Биохими", 3, 25500},
    {"Магни", "Амбулатори", "Шинжилгээ", 11, 93500},
    {"Натри", "Амбулатори", "Шинжилгээ", 11, 55000},
    {"Нийт уураг", "ЭРТ ИЛРҮҮЛЭГ", "Шинжилгээ", 15, 300000},
    {"Өтгөнд далд цус илрүүлэх", "ЭРТ ИЛРҮҮЛЭГ", "Шинжилгээ", 28, 168000},
    {"Триглицерид", "Амбулатори", "Шинжилгээ", 11, 66000},
};

// Describes the grid and gives it the rows as a local source, so turning a page cuts a piece out
// of these rows and needs no request.
std::shared_ptr<AppTableMeta> reportMeta(const std::vector<LabReport>& rows) {
    using T = LabReport;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->tableKey = "lab_receive_table";
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = true;
    // Must match the 34 in kGridHeight. Raised to 40 here alone, ten rows would need 60 pixels
    // more than the grid reserves.
    meta->rowHeight = 34;
    meta->itemCount = LabReportTable::kRowsPerPage;
    TableRows tableRows;
    for (const LabReport& row : rows) tableRows.push_back(TableRow::of(row));
    meta->fetch = localPageSource(std::move(tableRows));
    // Numbers 7 to 11 are free. The contract number and referral columns show the defaults of
    // LabReport, because sampleRows() does not set those fields.
    meta->columns = {
        {1, recordColumn<T>("reportId", "Id", &T::reportId)},
        {2, recordColumn<T>("date", "Date", &T::date)},
        {3, recordColumn<T>("subsidiaryName", "Department", &T::subsidiaryName)},
        {4, recordColumn<T>("contractId", "Contract_number", &T::contractId)},
        {5, recordColumn<T>("referralName", "referralName", &T::referralName)},
        {6, recordColumn<T>("typeId", "typeId", &T::typeId)},
        {12, recordColumn<T>("typeName", "Type", &T::typeName)},
        {14, recordColumn<T>("medrecName", "medrecName", &T::medrecName)},
        {13, recordColumn<T>("amount", "Amount", &T::amount)},
        {15, recordColumn<T>("total", "Total", &T::total)},
        {16, recordColumn<T>("discount", "discount", &T::discount)},
        {17, recordColumn<T>("toPay", "Pay", &T::toPay)},
    };
    return meta;
}

} // namespace HIS_LOCAL
} // namespace

// Expands each short entry to a full report line. The HIV entry, for instance, becomes amount 13,
// total 143000, discount 0 and 143000 to pay.
std::vector<LabReport> LabReportTable::sampleRows() {
    std::vector<LabReport> rows;
    for (const HIS_LOCAL::SampleRow& sample : HIS_LOCAL::kSampleRows) {
        LabReport row;
        row.reportId = "1";
        row.date = "2/3/2025";
        row.subsidiaryName = sample.subsidiaryName;
        row.typeId = "1";
        row.typeName = sample.typeName;
        row.medrecName = sample.medrecName;
        row.amount = sample.amount;
        row.total = sample.total;
        row.discount = 0;
        // Right only while the discount above is 0; a different discount would have to be taken
        // off here as well.
        row.toPay = sample.total;
        rows.push_back(std::move(row));
    }
    return rows;
}

// rows_ is filled in the initializer list because the grid's description is built from it in the
// body.
LabReportTable::LabReportTable(QWidget* parent) : QWidget(parent), rows_(sampleRows()) {
    setObjectName(QStringLiteral("labReportTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    AppTable::Options options;
    options.height = HIS_LOCAL::kGridHeight;
    table_ = new AppTable(HIS_LOCAL::reportMeta(rows_), std::move(options), this);
    table_->setObjectName(QStringLiteral("labReportGrid"));
    // The same height is also set as the minimum, so a low window makes the surrounding scroll
    // area scroll instead of squeezing the grid.
    table_->setMinimumHeight(HIS_LOCAL::kGridHeight);
    column->addWidget(table_);
}

// The loader is added before the scroll area, which fixes the indices 0 and 1 that render() relies
// on. The signal is connected after the stack exists, and the closing render() sets the first page
// without a signal.
LabReportScreen::LabReportScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("labReportScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("labReportBody"));
    auto* loading = new QWidget(stack_);
    loading->setObjectName(QStringLiteral("labReportLoading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new AppLoadingAnimation(200, 200, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(QStringLiteral("labReportScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildPage(scroll->viewport()));
    stack_->addWidget(scroll);
    layout->addWidget(stack_);
    connect(&provider_, &LaboratoryProvider::changed, this, &LabReportScreen::render);
    render();
}

// Builds the content from top to bottom. Both cards start without a child because the calendar and
// the table take their card as parent, so the card has to exist first.
QWidget* LabReportScreen::buildPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("labReportPage"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(t.space.lg, t.space.lg, t.space.lg, t.space.lg);
    column->setSpacing(t.space.md);
    auto* periodCard = new AppCard(nullptr, QString(), nullptr, theme::cardPadding(), page);
    QPointer<LabReportScreen> self(this);
    calendar_ = new AppSimpleCalendar(provider_.startDate(), std::nullopt,
                                      [self](const DateTime& start, const DateTime& end) {
                                          if (!self) return;
                                          self->provider_.onChangeDate(start, end);
                                          // Also reached through the changed signal; the repeat
                                          // does no harm, since render() merely derives the index
                                          // from the loading state.
                                          self->render();
                                      },
                                      periodCard);
    periodCard->setChild(calendar_);
    column->addWidget(periodCard);
    notice_ = new QLabel(translate("Sample_data"), page);
    notice_->setObjectName(QStringLiteral("labReportSampleNotice"));
    notice_->setWordWrap(true);
    // Runs again on a theme switch, so it reads the current theme itself instead of using `t`,
    // which was fetched when the page was built.
    theme::follow(notice_, [label = notice_] {
        const auto& tokens = theme::current();
        label->setFont(theme::fontFor(tokens, {13, 600, 0}));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, tokens.mutedText);
        label->setPalette(palette);
    });
    column->addWidget(notice_);
    auto* reportCard = new AppCard(nullptr, QString(), nullptr, theme::cardPadding(), page);
    report_ = new LabReportTable(reportCard);
    reportCard->setChild(report_);
    column->addWidget(reportCard);
    // Takes up the spare height, so the cards stay at the top when the view is taller than they
    // are.
    column->addStretch(1);
    return page;
}

void LabReportScreen::render() {
    stack_->setCurrentIndex(provider_.isLoading() ? 0 : 1);
}

// Caps the table by the width of the top-level window, not of this screen: a window of 1280 allows
// 1180. A window of 80 would give -20, which the lower bound turns into 0, as a widget's maximum
// width must not be negative. This is only an upper limit, and the layout may still give the table
// less.
void LabReportScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QWidget* shown = window();
    if (report_) report_->setMaximumWidth(std::max(0, (shown ? shown->width() : width()) - HIS_LOCAL::kWindowMargin));
}

} // namespace his

#include "moc_lab_report_screen.cpp"
