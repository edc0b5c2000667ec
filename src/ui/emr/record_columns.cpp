#include "ui/emr/record_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/emr/encounter_repo.h"
#include "core/lookup/record_column_providers.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/chart/graph_card.h"
#include "ui/common/chart/graph_factory.h"
#include "ui/emr/diagnose_history_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kHistoryTableHeight = 400;
constexpr int kPlusSize = 16;

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QColor pressureColor(const LcOpenEhrVitalSign& v) {
    const auto& t = theme::current();
    switch (bloodPressureLevel(v.bpMax, v.bpMin)) {
    case BloodPressureLevel::high: return t.danger;
    case BloodPressureLevel::normal: return t.primaryTone;
    case BloodPressureLevel::low: break;
    }
    return t.info.accent;
}

// Set on the label itself so that the application's stylesheet does not override it.
void colorText(QLabel* label, const std::optional<QColor>& color) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color.value_or(theme::current().text))));
}

std::shared_ptr<AppTableMeta> historyTableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->showSearch = false;
    meta->showSummary = false;
    meta->hideToolbar = true;
    using V = LcOpenEhrVitalSign;
    meta->columns = {
        {0, readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 40)},
        {7, recordColumn<V>("date", "Date", &V::date, EnumTableColumnType::datetime, 150)},
        {1, recordColumn<V>("bpFull", "Bp", &V::bpFull)},
        {2, recordColumn<V>("pulse", "Pulse", &V::pulse)},
        {3, recordColumn<V>("temp", "Temp", &V::temp)},
        {4, recordColumn<V>("heightFull", "Height", &V::heightFull)},
        {5, recordColumn<V>("weightFull", "Weight", &V::weightFull)},
        {6, recordColumn<V>("bmi", "BMI", &V::bmi)},
    };
    return meta;
}

GraphFactory::VitalSignPoints chartPoints(const VitalSignSeries& s) {
    GraphFactory::VitalSignPoints p;
    p.upperBloodPressure = s.bpMax;
    p.lowerBloodPressure = s.bpMin;
    p.heartRate = s.heartRate;
    p.height = s.height;
    p.pulse = s.pulse;
    p.respiratoryRate = s.respiratoryRate;
    p.temperature = s.temperature;
    p.weight = s.weight;
    return p;
}

} // namespace HIS_LOCAL
} // namespace

// ---- vital-signs strip

PatientVitalSign::PatientVitalSign(std::string patientId, std::optional<Json> composition,
                                   std::optional<std::string> encounterId, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("patientVitalSign"));
    setCursor(Qt::PointingHandCursor);
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme::margins(t.space.sm));
    row->setSpacing(t.space.lg);
    dateLabel_ = addItem(QStringLiteral("Date"), QString());
    addItem(QStringLiteral("BP"), translate("BP"));
    addItem(QStringLiteral("Pulse"), translate("Pulse"));
    addItem(QStringLiteral("Temp"), translate("Temp"));
    addItem(QStringLiteral("BMI"), translate("BMI"));
    addItem(QStringLiteral("RR"), translate("RR"));
    row->addStretch();
    theme::follow(this, [this] {
        setStyleSheet(QStringLiteral("QFrame#patientVitalSign { background: %1; border-radius: %2px; }")
                          .arg(theme::css(theme::current().card))
                          .arg(theme::current().radius.lg));
    });
    // Made last: a composition handed in is shown at once.
    holder_ = new PatientVitalSignProvider(std::move(patientId), std::move(composition), std::move(encounterId), this);
    connect(holder_, &PatientVitalSignProvider::changed, this, &PatientVitalSign::render);
    render();
}

QLabel* PatientVitalSign::addItem(const QString& key, const QString& label) {
    const auto& t = theme::current();
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("vitalItem:") + key);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xs);
    auto* caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("vitalLabel:") + key);
    caption->setFont(theme::fontFor(t, {t.bodyMedium.size, 600, 0}));
    auto* value = new QLabel;
    value->setObjectName(QStringLiteral("vitalValue:") + key);
    value->setFont(theme::fontFor(t, {t.bodySmall.size, 700, 0}));
    value->setTextInteractionFlags(Qt::NoTextInteraction);
    column->addWidget(caption);
    column->addWidget(value);
    static_cast<QHBoxLayout*>(layout())->addWidget(item);
    return caption;
}

QString PatientVitalSign::valueText(const QString& item) const {
    const auto* value = findChild<QLabel*>(QStringLiteral("vitalValue:") + item);
    return value ? value->text() : QString();
}

QString PatientVitalSign::dateLabel() const { return dateLabel_->text(); }

void PatientVitalSign::render() {
    const auto& reading = holder_->vitalSign();
    const auto value = [this](const char* key) { return findChild<QLabel*>(QStringLiteral("vitalValue:") + QLatin1String(key)); };
    const auto text = [&](std::string LcOpenEhrVitalSign::*field) {
        return reading ? QString::fromStdString((*reading).*field) : QString();
    };
    const std::optional<DateTime>& date = reading ? reading->date : std::nullopt;
    dateLabel_->setText(date ? QString::number(date->year()) : QString());
    value("Date")->setText(date ? HIS_LOCAL::twoDigits(date->month()) + QLatin1Char('.') + HIS_LOCAL::twoDigits(date->day())
                                : QStringLiteral("."));
    value("BP")->setText(text(&LcOpenEhrVitalSign::bpFull));
    value("Pulse")->setText(text(&LcOpenEhrVitalSign::pulse));
    value("Temp")->setText(text(&LcOpenEhrVitalSign::temp));
    value("BMI")->setText(text(&LcOpenEhrVitalSign::bmi));
    value("RR")->setText(text(&LcOpenEhrVitalSign::respiratoryRate));
    HIS_LOCAL::colorText(value("BP"), reading ? std::optional(HIS_LOCAL::pressureColor(*reading)) : std::nullopt);
    HIS_LOCAL::colorText(value("Pulse"), theme::current().success);
}

void PatientVitalSign::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // Not awaited: the dialog runs on its own and answers nothing.
    (void)showModal(new PatientVitalSignHistory(window(), holder_->patientId()));
}

// ---- vital-sign history

PatientVitalSignHistory::PatientVitalSignHistory(QWidget* parent, std::string patientId)
    : DivavEduvAlertDialog(parent, translate("Vital_sign_history")),
      holder_(new PatientVitalSignHistoryProvider(std::move(patientId), this)),
      chartSlot_(new QVBoxLayout) {
    setObjectName(QStringLiteral("patientVitalSignHistory"));
    setBodyWidthFactor(0.7);
    setLoading(false);
    auto* chartBox = new QWidget;
    chartBox->setObjectName(QStringLiteral("vitalSignHistoryChart"));
    chartBox->setLayout(chartSlot_);
    chartSlot_->setContentsMargins(0, 0, 0, 0);
    addChild(chartBox);
    const auto& t = theme::current();
    bodyLayout()->addSpacing(t.space.lg);

    AppTable::Options options;
    options.isLoading = true;
    table_ = new AppTable(HIS_LOCAL::historyTableMeta(), std::move(options));
    table_->setObjectName(QStringLiteral("vitalSignHistoryTable"));
    auto* card = new AppCard(table_, {}, nullptr, QMargins());
    card->setObjectName(QStringLiteral("vitalSignHistoryCard"));
    card->setFixedHeight(HIS_LOCAL::kHistoryTableHeight);
    addChild(card);

    connect(holder_, &PatientVitalSignHistoryProvider::changed, this, &PatientVitalSignHistory::render);
    render();
}

void PatientVitalSignHistory::render() {
    TableRows rows;
    for (const auto& row : holder_->rows()) rows.push_back(TableRow::of(row));
    // One page of every row.
    AppTableMeta& meta = *table_->holder().sharedMeta();
    meta.itemCount = std::max<int>(1, static_cast<int>(rows.size()));
    meta.totalCount = static_cast<int>(rows.size());
    table_->setRows(std::move(rows));
    table_->setLoading(holder_->isLoading());
    if (chart_ || holder_->isLoading() || holder_->rows().empty()) return;
    chart_ = GraphFactory::vitalSignHistory(HIS_LOCAL::chartPoints(holder_->series()));
    chart_->setObjectName(QStringLiteral("vitalSignHistoryGraph"));
    chartSlot_->addWidget(chart_);
}

// ---- diagnoses column

PatientDiagnose::PatientDiagnose(std::string patientId, std::string visitId, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("patientDiagnose"));
    setCursor(Qt::PointingHandCursor);
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::margins(t.space.sm));
    column->setSpacing(t.space.sm);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(translate("Diagnoses"));
    title->setObjectName(QStringLiteral("patientDiagnoseTitle"));
    title->setFont(theme::fontFor(t, t.titleMedium));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    AppIconButton::Options plus;
    plus.iconSize = plus.width = plus.height = HIS_LOCAL::kPlusSize;
    add_ = new AppIconButton(Glyph::plus, [this] { (void)showVitalSignTemplate(); }, plus);
    add_->setObjectName(QStringLiteral("patientDiagnoseAdd"));
    titleRow->addWidget(add_);
    column->addLayout(titleRow);
    column->addWidget(new AppDivider);
    value_ = new ColorCard(QString(), theme::withAlpha(t.info.accent, 51), t.info.accent);
    value_->setObjectName(QStringLiteral("patientDiagnoseValue"));
    value_->setWordWrap(true);
    column->addWidget(value_);
    theme::follow(this, [this] {
        setStyleSheet(QStringLiteral("QFrame#patientDiagnose { background: %1; }").arg(theme::css(theme::current().card)));
    });
    holder_ = new PatientDiagnoseProvider(std::move(patientId), std::move(visitId), this);
    connect(holder_, &PatientDiagnoseProvider::changed, this, &PatientDiagnose::render);
    render();
}

QString PatientDiagnose::valueText() const { return value_->text(); }

QWidget* PatientDiagnose::addButton() const { return add_; }

void PatientDiagnose::render() { value_->setText(QString::fromStdString(holder_->value().value_or(""))); }

void PatientDiagnose::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    showFullHistoryDialog();
}

QCoro::Task<void> PatientDiagnose::showVitalSignTemplate() {
    Json arguments = Json::object();
    arguments["mode"] = "create";
    arguments["isDialog"] = true;
    arguments["showLibrary"] = true;
    arguments["showButtons"] = true;
    arguments["patientId"] = holder_->patientId();
    arguments["visitId"] = holder_->visitId();
    arguments["templateId"] = diagnosisTemplateId();
    // The box is not reloaded after a save: the answer is not read.
    (void)co_await Ports::dialogs().open(kTemplateFormDialogName, arguments);
}

void PatientDiagnose::showFullHistoryDialog() {
    (void)showModal(new PatientDiagnoseHistoryDialog(window(), holder_->patientId()));
}

} // namespace his

#include "moc_record_columns.cpp"
