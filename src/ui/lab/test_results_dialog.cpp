/*
 * Shows laboratory results in two dialogs: a matrix of analyses by date, and the list and trend
 * chart of one analysis. The matrix dialog draws from its holder: load() or a chosen type changes
 * the holder, its changed signal runs render(), and that reloads the model, lays out the columns
 * and makes the type chips again. A click in the first column hands that row's results to the
 * second dialog, which is filled once in its constructor. Both dialogs share the table setup and
 * the delegate that draws marks.
 */
#include "ui/lab/test_results_dialog.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/app/chart/graph_card_model.h"
#include "core/base/date_extensions.h"
#include "core/store/translator.h"
#include "ui/common/chart/graph_card.h"
#include "ui/lab/lab_result_matrix_model.h"
#include "ui/theme/patient_card_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kGraphTitle = "График үзүүлэлт";
constexpr int kTrendMotionMs = 1500;
constexpr int kShares = 9;  // analysis 2, dates 5, unit 1, reference 1
constexpr int kChartGap = 10;

// A result's mark after its text.
class MarkAfterText : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base fills the option from the model first; the side of the decoration is changed
    // afterwards, or the base would overwrite it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Right;
    }
};

QTableView* plainTable(QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // This stops the user from dragging columns; moveSection() in layoutColumns() still works.
    table->horizontalHeader()->setSectionsMovable(false);
    table->setItemDelegate(new MarkAfterText(table));
    table->setIconSize(QSize(LabResultMatrixModel::kMarkSize, LabResultMatrixModel::kMarkSize));
    table->setObjectName(QStringLiteral("testResultsTable"));  // its header's ground is the stylesheet's
    return table;
}

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// A date of 7 March 2024 gives "07/03/2024"; no date gives an empty string.
QString shortDate(const std::optional<DateTime>& date) {
    return date ? QString::fromStdString(DateTimeFormatting::formatPattern(*date, "dd/MM/yyyy")) : QString();
}

GraphCardModel trendModel(std::vector<ChartData> points) {
    GraphChartSeries series;
    series.color = theme::patientCard::resultTrend;
    series.data = std::move(points);
    series.markerSettings = ChartMarker{};
    // Filled with push_back because an initializer list would copy the series together with its
    // points.
    std::vector<GraphChartSeries> all;
    all.push_back(std::move(series));
    // The full date, weekday first: "Thursday, March 7, 2024".
    return GraphCardModel(std::move(all), QString(), ChartXAxisType::date,
                          {.dateType = ChartDateType::full, .datePattern = QStringLiteral("EEEE, MMMM d, y"),
                           .animationMs = kTrendMotionMs});
}

// Makes one line per result, in the order given. The parent owns the model, and the model owns the
// items appended to it.
QStandardItemModel* trendTable(const std::vector<LabResultSimple>& results, QObject* parent) {
    auto* model = new QStandardItemModel(0, 5, parent);
    const QStringList headers{translate("Ward"), translate("Confirmed_date"), translate("Result"), translate("Units"),
                              translate("Reference_result")};
    model->setHorizontalHeaderLabels(headers);
    for (const auto& r : results) {
        QList<QStandardItem*> row;
        // The ward stays an empty shaded cell.
        auto* ward = new QStandardItem;
        ward->setBackground(QColor::fromRgba(theme::patientCard::resultHeader));
        row << ward << new QStandardItem(shortDate(r.confirmedDate));
        auto* result = new QStandardItem(LabResultMatrixModel::resultText(r));
        const QString flag = LabResultMatrixModel::flagOf(r);
        // Only H and L colour the text; any other flag leaves the table's normal colour.
        if (flag == QLatin1String("H")) result->setForeground(QColor::fromRgba(theme::patientCard::resultHigh));
        if (flag == QLatin1String("L")) result->setForeground(QColor::fromRgba(theme::patientCard::resultLow));
        // MarkAfterText draws this decoration to the right of the result's text.
        result->setData(LabResultMatrixModel::flagMark(r), Qt::DecorationRole);
        row << result << new QStandardItem(text(r.unit)) << new QStandardItem(text(r.reference));
        model->appendRow(row);
    }
    return model;
}

} // namespace HIS_LOCAL
} // namespace

// The members are initialised in their declared order: the model is given the holder, so the
// holder must be declared before it, as chips_ must be before its layout.
TestResultsDialog::TestResultsDialog(QWidget* parent, std::string patientId, std::optional<std::string> initialTypeId)
    : DivavEduvAlertDialog(parent, translate("Results Review")), holder_(std::move(patientId), std::move(initialTypeId)),
      model_(new LabResultMatrixModel(holder_, this)), table_(HIS_LOCAL::plainTable(this)), chips_(new QWidget(this)),
      chipsLayout_(new QHBoxLayout(chips_)) {
    setObjectName(QStringLiteral("testResultsDialog"));
    setBodyWidthFactor(0.8);
    chips_->setObjectName(QStringLiteral("labTypeChips"));
    chipsLayout_->setContentsMargins(0, 0, 0, 0);
    chipsLayout_->setSpacing(theme::current().space.sm);
    table_->setObjectName(QStringLiteral("labResultMatrix"));
    table_->setMinimumHeight(300);
    table_->setModel(model_);
    // layoutColumns() alone sets the widths, so the user cannot resize the columns and the last
    // one is not stretched over the width it was given.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setStretchLastSection(false);
    table_->installEventFilter(this);
    addChild(chips_);
    addChild(table_);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 0) openRow(index.row());
    });
    connect(&holder_, &TestResultsHolder::changed, this, &TestResultsDialog::render);
    // Draws the holder's starting state. The changed signal is connected before load() begins, so
    // no change made by the load is missed.
    render();
    (void)holder_.load();
}

QList<QAbstractButton*> TestResultsDialog::typeChips() const { return chips_->findChildren<QAbstractButton*>(); }

void TestResultsDialog::render() {
    setLoading(holder_.loading());
    // While loading, the earlier columns and chips are left as they are; the next changed signal
    // after the load draws the new ones.
    if (holder_.loading()) return;
    // The reload comes first because layoutColumns() reads the number of columns and their
    // contents from the model.
    model_->reload();
    layoutColumns();
    // takeAt() hands over the item but not its widget, so both are deleted. The closing stretch
    // has no widget, and deleting null does nothing.
    while (QLayoutItem* item = chipsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& [id, name] : holder_.types()) {
        auto* chip = new QPushButton(name.empty() ? QString::fromStdString(id) : QString::fromStdString(name), chips_);
        chip->setObjectName(QStringLiteral("labTypeChip:") + QString::fromStdString(id));
        chip->setCheckable(true);
        // With no type selected the optional is empty and equals no id, so no chip is checked.
        chip->setChecked(holder_.selectedTypeId() == id);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, id = id] {
            // Deferred: the chips are made again by the regrouping.
            QMetaObject::invokeMethod(
                this,
                [this, id] {
                    // The selection is read when the queued call runs: choosing the selected type
                    // again clears it, and another type replaces it.
                    if (holder_.selectedTypeId() == id) holder_.selectType(std::nullopt);
                    else holder_.selectType(id);
                },
                Qt::QueuedConnection);
        });
        chipsLayout_->addWidget(chip);
    }
    chipsLayout_->addStretch();
}

// Can be run any number of times. With dates in columns 3 and 4, the order 0 1 2 3 4 becomes 0 2 3
// 4 1 after the first move and 0 3 4 1 2 after the second; starting from that order, the two moves
// end in it again. Logical indexes stay the same, so the widths below are set by model column.
void TestResultsDialog::layoutColumns() {
    QHeaderView* header = table_->horizontalHeader();
    const int count = model_->columnCount();
    if (count < LabResultMatrixModel::kFixedColumns) return;
    // The unit and the reference range after the dates.
    header->moveSection(header->visualIndex(1), count - 1);
    header->moveSection(header->visualIndex(2), count - 1);
    // A viewport 900 wide gives a share of 100: 200 for the analysis, 100 each for unit and
    // reference, and 500 left for five date columns.
    const int share = table_->viewport()->width() / HIS_LOCAL::kShares;
    // Each column its share or its date, and never less than its heading and results need.
    const auto fit = [this, header](int c, int width) {
        // QTableView makes sizeHintForColumn() protected, while it is public in QAbstractItemView,
        // so it is called through the base type.
        const QAbstractItemView* view = table_;
        table_->setColumnWidth(c, std::max({width, header->sectionSizeHint(c), view->sizeHintForColumn(c)}));
    };
    fit(0, 2 * share);
    fit(1, share);
    fit(2, share);
    for (int c = LabResultMatrixModel::kFixedColumns; c < count; ++c) fit(c, kDateColumnWidth);
}

bool TestResultsDialog::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed here: it still goes on to the base filter and is not swallowed.
    if (watched == table_ && event->type() == QEvent::Resize) layoutColumns();
    return DivavEduvAlertDialog::eventFilter(watched, event);
}

void TestResultsDialog::openRow(int row) {
    // A row outside the matrix opens nothing. The negative test comes before the cast to an
    // unsigned type.
    if (row < 0 || std::size_t(row) >= holder_.matrix().rows().size()) return;
    (void)showModal(new TestResultGraphDialog(this, translate(HIS_LOCAL::kGraphTitle), holder_.rowResults(std::size_t(row))));
}

// results_ is declared first, so the chart points are computed from the member after the argument
// was moved into it, and the chart is then built from those points.
TestResultGraphDialog::TestResultGraphDialog(QWidget* parent, QString title, std::vector<LabResultSimple> results)
    : DivavEduvAlertDialog(parent, title), results_(std::move(results)), chartData_(labTrendPoints(results_)),
      chart_(new GraphCard(HIS_LOCAL::trendModel(chartData_), this)), table_(HIS_LOCAL::plainTable(this)) {
    setObjectName(QStringLiteral("testResultGraphDialog"));
    setBodyWidth(kWidth);
    // The chart alone is taller than this area, so the dialog's content scrolls.
    scrollArea()->setFixedHeight(kHeight);
    chart_->setObjectName(QStringLiteral("labTrendChart"));
    chart_->setFixedHeight(kChartHeight);
    table_->setObjectName(QStringLiteral("labTrendTable"));
    table_->setModel(HIS_LOCAL::trendTable(results_, table_));
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The whole list, the box scrolls.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Header, rows and both frame edges: a header of 30, four rows of 30 and a frame of 1 give
    // 152. With no results only the header and the frame remain.
    table_->setFixedHeight(table_->horizontalHeader()->sizeHint().height() +
                           table_->verticalHeader()->defaultSectionSize() * int(results_.size()) + 2 * table_->frameWidth());
    addChild(table_);
    auto* gap = new QWidget(this);
    gap->setFixedHeight(HIS_LOCAL::kChartGap);
    addChild(gap);
    addChild(chart_);
}

QCoro::Task<void> showTestResults(QWidget* parent, std::string patientId, std::optional<std::string> initialTypeId) {
    co_await showModal(new TestResultsDialog(parent, std::move(patientId), std::move(initialTypeId)));
}

} // namespace his

#include "moc_test_results_dialog.cpp"
