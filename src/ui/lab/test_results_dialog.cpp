#include "ui/lab/test_results_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "core/app/chart/graph_card_model.h"
#include "core/store/translator.h"
#include "ui/common/chart/graph_card.h"
#include "ui/lab/lab_result_matrix_model.h"
#include "ui/theme/chart_palette.h"
#include "ui/theme/patient_card_palette.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr const char* kGraphTitle = "График үзүүлэлт";

QTableView* plainTable(QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumHeight(300);
    return table;
}

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

QString shortDate(const std::optional<DateTime>& date) {
    return date ? QString::asprintf("%02d/%02d/%04d", date->day(), date->month(), date->year()) : QString();
}

GraphCardModel trendModel(std::vector<ChartData> points) {
    GraphChartSeries series;
    series.name = translate(kGraphTitle);
    series.color = theme::chart::brand;
    series.data = std::move(points);
    series.markerSettings = ChartMarker{};
    std::vector<GraphChartSeries> all;
    all.push_back(std::move(series));
    return GraphCardModel(std::move(all), QString(), ChartXAxisType::date, {.dateType = ChartDateType::withName});
}

QStandardItemModel* trendTable(const std::vector<LabResultSimple>& results, QObject* parent) {
    auto* model = new QStandardItemModel(0, 5, parent);
    const QStringList headers{translate("Ward"), translate("Confirmed_date"), translate("Result"), translate("Units"),
                              translate("Reference_result")};
    model->setHorizontalHeaderLabels(headers);
    for (const auto& r : results) {
        QList<QStandardItem*> row;
        row << new QStandardItem(text(r.deviceName)) << new QStandardItem(shortDate(r.confirmedDate));
        auto* result = new QStandardItem(LabResultMatrixModel::resultText(r));
        const QString flag = LabResultMatrixModel::flagOf(r);
        if (flag == QLatin1String("H")) result->setForeground(QColor::fromRgba(theme::patientCard::resultHigh));
        if (flag == QLatin1String("L")) result->setForeground(QColor::fromRgba(theme::patientCard::resultLow));
        row << result << new QStandardItem(text(r.unit)) << new QStandardItem(text(r.reference));
        model->appendRow(row);
    }
    return model;
}

} // namespace HIS_LOCAL
} // namespace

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
    table_->setModel(model_);
    addChild(chips_);
    addChild(table_);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 0) openRow(index.row());
    });
    connect(&holder_, &TestResultsHolder::changed, this, &TestResultsDialog::render);
    render();
    (void)holder_.load();
}

QList<QAbstractButton*> TestResultsDialog::typeChips() const { return chips_->findChildren<QAbstractButton*>(); }

void TestResultsDialog::render() {
    setLoading(holder_.loading());
    if (holder_.loading()) return;
    model_->reload();
    table_->resizeColumnsToContents();
    while (QLayoutItem* item = chipsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& [id, name] : holder_.types()) {
        auto* chip = new QPushButton(name.empty() ? QString::fromStdString(id) : QString::fromStdString(name), chips_);
        chip->setObjectName(QStringLiteral("labTypeChip:") + QString::fromStdString(id));
        chip->setCheckable(true);
        chip->setChecked(holder_.selectedTypeId() == id);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, id = id] {
            // Deferred: the chips are made again by the regrouping.
            QMetaObject::invokeMethod(
                this,
                [this, id] {
                    if (holder_.selectedTypeId() == id) holder_.selectType(std::nullopt);
                    else holder_.selectType(id);
                },
                Qt::QueuedConnection);
        });
        chipsLayout_->addWidget(chip);
    }
    chipsLayout_->addStretch();
}

void TestResultsDialog::openRow(int row) {
    if (row < 0 || std::size_t(row) >= holder_.matrix().rows().size()) return;
    (void)showModal(new TestResultGraphDialog(this, translate(HIS_LOCAL::kGraphTitle), holder_.rowResults(std::size_t(row))));
}

TestResultGraphDialog::TestResultGraphDialog(QWidget* parent, QString title, std::vector<LabResultSimple> results)
    : DivavEduvAlertDialog(parent, title), results_(std::move(results)), chartData_(labTrendPoints(results_)),
      chart_(new GraphCard(HIS_LOCAL::trendModel(chartData_), this)), table_(HIS_LOCAL::plainTable(this)) {
    setObjectName(QStringLiteral("testResultGraphDialog"));
    setBodyWidthFactor(0.6);
    chart_->setObjectName(QStringLiteral("labTrendChart"));
    chart_->setMinimumHeight(280);
    table_->setObjectName(QStringLiteral("labTrendTable"));
    table_->setModel(HIS_LOCAL::trendTable(results_, table_));
    addChild(chart_);
    addChild(table_);
}

QCoro::Task<void> showTestResults(QWidget* parent, std::string patientId, std::optional<std::string> initialTypeId) {
    co_await showModal(new TestResultsDialog(parent, std::move(patientId), std::move(initialTypeId)));
}

} // namespace his

#include "moc_test_results_dialog.cpp"
