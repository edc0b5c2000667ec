/*
 * Builds the widgets that show a patient's latest vital signs, their history as chart and grid,
 * and the diagnoses. Each widget draws from a provider it owns: the provider signals changed, and
 * render reads it again and rewrites the labels or the grid. A constructor makes its labels or
 * grid before it connects the signal and calls render, because render writes to them without
 * checking that they exist. A left click opens a history dialog that nobody waits for, and the "+"
 * buttons open a form through openDialog. The strip hands the saved form back to its provider,
 * while the diagnoses box ignores the answer.
 */
#include "ui/emr/record_columns.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/templates_dialogs.h"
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
#include "ui/common/flow_layout.h"
#include "ui/emr/diagnose_history_dialog.h"
#include "ui/common/table/app_table.h"
#include "ui/emr/vital_box.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The card around the history grid is fixed to this height, so the number of readings does not
// change the dialog's layout.
constexpr int kHistoryTableHeight = 400;

// A vital value after its thin line. Where the strip wraps, a value that starts a line hides its
// line; the place stays, so the wrapping does not change.
class DividedValue final : public QWidget {
public:
    explicit DividedValue(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("vitalPair")); }
    // The divider is used at once and must not be null; a value without a line just never gets
    // this call. lineStart is the x, in the parent's coordinates, at which a wrapped line begins.
    // Keeping the size while hidden matters because a pair that shrank when its line went away
    // could fit on the line above, move there, show its line again and no longer fit.
    void setDivider(QWidget* divider, int lineStart) {
        divider_ = divider;
        lineStart_ = lineStart;
        QSizePolicy keep = divider->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        divider->setSizePolicy(keep);
    }
    QWidget* divider() const { return divider_; }

protected:
    // The layout's placing decides about the line. With a line start of 8, a pair moved to x 8
    // opens a line and hides its divider, and one moved to x 95 shows it. A pair that keeps its
    // place gets no move event and needs none, since the outcome depends on x alone.
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (divider_) divider_->setVisible(x() > lineStart_);
    }

private:
    QWidget* divider_ = nullptr;
    int lineStart_ = 0;
};
// For the "+" of the diagnoses column. The strip's own "+" is 18 px: inside PatientVitalSign the
// plain name kPlusSize means the class's constant, not this one.
constexpr int kPlusSize = 16;

// Pads with a zero to two places: 3 gives "03", 11 stays "11".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A colour of the row's own on the label itself; none: the theme's text.
void colorText(QLabel* label, const std::optional<QColor>& color) {
    theme::setDataInk(label, color);
}

// Small text in the pressure's colour.
AppTableColumnMeta pressureColumn() {
    using V = LcOpenEhrVitalSign;
    // Starts as an ordinary text column over bpFull and then gets its own cell, so key, title and
    // value stay those of the record column.
    AppTableColumnMeta column = recordColumn<V>("bpFull", "Bp", &V::bpFull);
    // A row that holds no vital-sign record gives an empty label in the default colour. The label
    // is made without a parent, so the caller of the builder has to take it over.
    column.cellBuilder = [](const TableRow& row) -> QObject* {
        const V* set = row.as<V>();
        auto* cell = new QLabel(set ? QString::fromStdString(set->bpFull) : QString());
        cell->setObjectName(QStringLiteral("vitalHistoryPressure"));
        const auto& t = theme::current();
        cell->setFont(theme::fontFor(t, t.bodySmall));
        colorText(cell, set ? bloodPressureColor(set->pressureLevel()) : std::nullopt);
        return cell;
    };
    return column;
}

// A bare grid without search, summary or toolbar, as render puts all readings on one page. The
// item and total counts are not set here; render writes them whenever the rows change.
std::shared_ptr<AppTableMeta> historyTableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = 34;
    meta->showSearch = false;
    meta->showSummary = false;
    meta->hideToolbar = true;
    using V = LcOpenEhrVitalSign;
    // The number before a column is its own, not its place in this list: the date is written
    // second but carries 7. Numbers 0 to 7 are taken, so a new column needs another one.
    meta->columns = {
        {0, readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 40)},
        {7, recordColumn<V>("date", "Date", &V::date, EnumTableColumnType::datetime, 150)},
        {1, pressureColumn()},
        {2, recordColumn<V>("pulse", "Pulse", &V::pulse)},
        {3, recordColumn<V>("temp", "Temp", &V::temp)},
        {4, recordColumn<V>("heightFull", "Height", &V::heightFull)},
        {5, recordColumn<V>("weightFull", "Weight", &V::weightFull)},
        {6, recordColumn<V>("bmi", "BMI", &V::bmi)},
    };
    return meta;
}

// Translates the provider's names into the chart's: bpMax becomes the upper pressure and bpMin the
// lower. The two must not be swapped, and nothing here would notice it.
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

// The colours come from the theme in force at the call. The switch has no default branch, so a
// compiler that warns about unhandled enum values points here when a level is added; notMeasured
// leaves the switch and ends in no colour.
std::optional<QColor> bloodPressureColor(BloodPressureLevel level) {
    const auto& t = theme::current();
    switch (level) {
    case BloodPressureLevel::high: return t.danger;
    case BloodPressureLevel::normal: return t.brandText;
    case BloodPressureLevel::low: return t.info.accent;
    case BloodPressureLevel::notMeasured: break;
    }
    return std::nullopt;
}

// ---- vital-signs strip

PatientVitalSign::PatientVitalSign(std::string patientId, std::optional<Json> composition,
                                   std::optional<std::string> encounterId, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("patientVitalSign"));
    setCursor(Qt::PointingHandCursor);
    // As high as its lines of values, never less than the box.
    setMinimumHeight(kHeight);
    const auto& t = theme::current();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    line_ = new QWidget(this);
    line_->setObjectName(QStringLiteral("vitalSignLine"));
    line_->setAutoFillBackground(false);
    flow_ = new FlowLayout(line_, t.space.sm, t.space.xs);
    flow_->setContentsMargins(theme::margins(t.space.sm, t.space.xs));
    box->addWidget(line_);
    // The date comes first and so has no divider. Its caption starts empty because render writes
    // the year there; the label is fetched by its object name, as addItem returns only the item
    // around it.
    dateItem_ = addItem(QStringLiteral("Date"), QString(), false);
    dateLabel_ = dateItem_->findChild<QLabel*>(QStringLiteral("vitalLabel:Date"));
    // The first text is the fixed key that goes into the object names and that render and
    // valueText search by; only the second is translated. A translated key would make those
    // lookups fail in another language.
    const std::pair<const char*, QString> items[] = {{"BP", translate("BP")},     {"Pulse", translate("Pulse")},
                                                     {"Temp", translate("Temp")}, {"BMI", translate("BMI")},
                                                     {"RR", translate("RR")}};
    for (const auto& [key, label] : items) addItem(QString::fromLatin1(key), label, true);
    // The body-mass index on the light ground.
    line_->findChild<QWidget*>(QStringLiteral("vitalItem:BMI"))->setProperty("shaded", true);

    // The "+" over the date, shown while the pointer is there.
    addPanel_ = new QFrame(dateItem_);
    addPanel_->setObjectName(QStringLiteral("vitalSignAddPanel"));
    auto* panelRow = new QHBoxLayout(addPanel_);
    panelRow->setContentsMargins(0, 0, 0, 0);
    AppIconButton::Options plus;
    // The button is kPlusSize square with an icon of the same size, so no room is left around the
    // glyph.
    plus.iconSize = plus.width = plus.height = kPlusSize;
    plus.colorRole = &theme::Tokens::accent;
    auto* add = new AppIconButton(Glyph::plus, [this] { (void)showVitalSignTemplate(); }, plus, addPanel_);
    add->setObjectName(QStringLiteral("vitalSignAdd"));
    panelRow->addWidget(add, 0, Qt::AlignCenter);
    addPanel_->hide();
    // Asks Qt for hover events on the date item; the strip watches them, with enter, leave and
    // resize, in eventFilter.
    dateItem_->setAttribute(Qt::WA_Hover);
    dateItem_->installEventFilter(this);

    // Made last: a composition handed in is shown at once.
    holder_ = new PatientVitalSignProvider(std::move(patientId), std::move(composition), std::move(encounterId), this);
    connect(holder_, &PatientVitalSignProvider::changed, this, &PatientVitalSign::render);
    // A change signalled while the provider was being constructed came before the connection
    // above, so the first values are fetched by hand.
    render();
}

// The width at which nothing wraps: both side margins, every pair, and a gap before each pair but
// the first. With margins of 8, a gap of 8 and pairs of 40, 50 and 30 that is 16 + 40 + 58 + 38 =
// 152. The gap has to match the one given to the flow layout in the constructor.
QSize PatientVitalSign::sizeHint() const {
    const QMargins m = flow_->contentsMargins();
    int width = m.left() + m.right();
    for (int i = 0; i < flow_->count(); ++i)
        width += (i ? theme::current().space.sm : 0) + flow_->itemAt(i)->sizeHint().width();
    return {width, kHeight};
}

QSize PatientVitalSign::minimumSizeHint() const { return {flow_->minimumSize().width(), kHeight}; }

// A value with its thin line before it; the line shows only where the value does not start a line.
QWidget* PatientVitalSign::addItem(const QString& key, const QString& label, bool divided) {
    const auto& t = theme::current();
    // The pair is what the flow layout moves and wraps, so divider and value stay together. The
    // method returns the inner item instead, which covers caption and value without the divider;
    // that is why the "+" panel over the date fits it exactly.
    auto* pair = new HIS_LOCAL::DividedValue(line_);
    auto* pairRow = new QHBoxLayout(pair);
    pairRow->setContentsMargins(0, 0, 0, 0);
    pairRow->setSpacing(t.space.sm);
    // Pairs are children of line_, so their x counts from its left edge, and the first pair of
    // each line stands at the layout's left margin. That margin is therefore the line start to
    // compare with.
    if (divided) pair->setDivider(new VitalSplitter(pair), flow_->contentsMargins().left());
    pair->setMinimumHeight(VitalSplitter::kHeight);
    auto* item = new QWidget(pair);
    item->setObjectName(QStringLiteral("vitalItem:") + key);
    item->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(theme::margins(t.space.xs, 0));
    column->setSpacing(t.space.xs);
    auto* caption = new QLabel(label, item);
    caption->setObjectName(QStringLiteral("vitalLabel:") + key);
    caption->setFont(theme::fontFor(t, {t.bodyMedium.size, 600, 0}));
    auto* value = new QLabel(item);
    value->setObjectName(QStringLiteral("vitalValue:") + key);
    value->setFont(theme::fontFor(t, {t.bodySmall.size, 700, 0}));
    // With no text interaction the label leaves mouse events alone, and a click on a value reaches
    // the strip and opens the history.
    value->setTextInteractionFlags(Qt::NoTextInteraction);
    column->addWidget(caption);
    column->addWidget(value);
    if (pair->divider()) pairRow->addWidget(pair->divider(), 0, Qt::AlignVCenter);
    pairRow->addWidget(item, 0, Qt::AlignVCenter);
    flow_->addWidget(pair);
    return item;
}

// An item name that does not exist gives an empty text, the same as a value that is not there.
QString PatientVitalSign::valueText(const QString& item) const {
    const auto* value = findChild<QLabel*>(QStringLiteral("vitalValue:") + item);
    return value ? value->text() : QString();
}

QString PatientVitalSign::dateLabel() const { return dateLabel_->text(); }

void PatientVitalSign::render() {
    const auto& reading = holder_->vitalSign();
    const auto value = [this](const char* key) { return findChild<QLabel*>(QStringLiteral("vitalValue:") + QLatin1String(key)); };
    // Picks a text field of the reading by member pointer; without a reading every such value is
    // emptied, so nothing of an earlier one stays on screen.
    const auto text = [&](std::string LcOpenEhrVitalSign::*field) {
        return reading ? QString::fromStdString((*reading).*field) : QString();
    };
    // The conditional yields a copy of the date, not a view into the reading; binding it to a
    // const reference keeps that copy alive to the end of the method.
    const std::optional<DateTime>& date = reading ? reading->date : std::nullopt;
    dateLabel_->setText(date ? QString::number(date->year()) : QString());
    // The year stands in the caption and month and day below it: 7 March 2024 shows "2024" over
    // "03.07". Without a date the caption is empty and a lone dot remains.
    value("Date")->setText(date ? HIS_LOCAL::twoDigits(date->month()) + QLatin1Char('.') + HIS_LOCAL::twoDigits(date->day())
                                : QStringLiteral("."));
    // Nothing measured shows nothing, not "0.0/0.0".
    const bool measured = reading && reading->pressureLevel() != BloodPressureLevel::notMeasured;
    value("BP")->setText(measured ? text(&LcOpenEhrVitalSign::bpFull) : QString());
    value("Pulse")->setText(text(&LcOpenEhrVitalSign::pulse));
    value("Temp")->setText(text(&LcOpenEhrVitalSign::temp));
    value("BMI")->setText(text(&LcOpenEhrVitalSign::bmi));
    value("RR")->setText(text(&LcOpenEhrVitalSign::respiratoryRate));
    HIS_LOCAL::colorText(value("BP"), reading ? bloodPressureColor(reading->pressureLevel()) : std::nullopt);
    // The pulse has one fixed colour; unlike the pressure it is not graded by its value.
    HIS_LOCAL::colorText(value("Pulse"), theme::current().success);
}

// One crossing of the pointer can arrive both as Enter and as HoverEnter, so a repeated state
// returns early. The panel is fitted to the date before it is shown and raised above the labels it
// covers.
void PatientVitalSign::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    addPanel_->setGeometry(dateItem_->rect());
    addPanel_->setVisible(hovered);
    if (hovered) addPanel_->raise();
}

// The panel is a child of the date item, so moving onto the "+" does not count as leaving the date
// and the panel stays. The base class's answer is returned, so the date item still gets its
// events.
bool PatientVitalSign::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dateItem_) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) setHovered(true);
        else if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave) setHovered(false);
        else if (event->type() == QEvent::Resize) addPanel_->setGeometry(dateItem_->rect());
    }
    return QFrame::eventFilter(watched, event);
}

void PatientVitalSign::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    showFullHistoryDialog();
}

// The dialog hangs on the top-level window, not on the strip, so it does not go away when the
// strip is rebuilt. It is given the patient only, not the visit.
void PatientVitalSign::showFullHistoryDialog() {
    // Not awaited: the dialog runs on its own and answers nothing.
    (void)showModal(new PatientVitalSignHistory(window(), holder_->patientId()));
}

QCoro::Task<void> PatientVitalSign::showVitalSignTemplate() {
    Json arguments = Json::object();
    arguments["mode"] = "create";
    arguments["isDialog"] = true;
    arguments["showLibrary"] = true;
    arguments["showButtons"] = true;
    arguments["patientId"] = holder_->patientId();
    // Without an encounter the key is still sent, with a JSON null as its value.
    arguments["visitId"] = holder_->encounterId() ? Json(*holder_->encounterId()) : Json();
    arguments["templateId"] = PatientVitalSignProvider::templateId();
    // The strip can be destroyed while the form is open. The guard is taken before the wait, and
    // after it no member may be touched until the guard has been tested.
    const QPointer<PatientVitalSign> self(this);
    const std::optional<Json> saved = co_await openDialog(templates_dialogs::kFormTemplate, arguments);
    // The form answers its saved values; shown only while the strip is still there.
    if (!self || !saved || !saved->is_object()) co_return;
    holder_->setData(*saved);
}

// ---- vital-sign history

PatientVitalSignHistory::PatientVitalSignHistory(QWidget* parent, std::string patientId)
    : DivavEduvAlertDialog(parent, translate("Vital_sign_history")),
      holder_(new PatientVitalSignHistoryProvider(std::move(patientId), this)),
      chartSlot_(new QVBoxLayout) {
    setObjectName(QStringLiteral("patientVitalSignHistory"));
    setBodyWidthFactor(0.7);
    // The dialog body is shown from the start; waiting for the data is shown by the grid's own
    // loading state.
    setLoading(false);
    auto* chartBox = new QWidget;
    chartBox->setObjectName(QStringLiteral("vitalSignHistoryChart"));
    // chartSlot_ was made without a parent in the initializer list; from here the box owns it. It
    // stays empty until render has data for a chart, which keeps the chart's place above the grid.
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
    // Brings the grid's loading state in line with the provider at once, without waiting for a
    // first signal.
    render();
}

void PatientVitalSignHistory::render() {
    TableRows rows;
    for (const auto& row : holder_->rows()) rows.push_back(TableRow::of(row));
    // One page of every row.
    AppTableMeta& meta = *table_->holder().sharedMeta();
    // The page size follows the number of readings but never drops to 0: 37 readings give a page
    // of 37 and a total of 37, none give a page of 1 and a total of 0.
    meta.itemCount = std::max<int>(1, static_cast<int>(rows.size()));
    meta.totalCount = static_cast<int>(rows.size());
    // The rows are moved away here, so both counts have to be taken before this line.
    table_->setRows(std::move(rows));
    table_->setLoading(holder_->isLoading());
    // The chart is made once, by the first call that finds the loading finished and at least one
    // reading. Later calls renew the grid and stop here, so no second chart is added to the slot.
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
    // Despite the method's name, this button opens the diagnosis form: the two classes share the
    // name, but each sends its own template id.
    add_ = new AppIconButton(Glyph::plus, [this] { (void)showVitalSignTemplate(); }, plus);
    add_->setObjectName(QStringLiteral("patientDiagnoseAdd"));
    titleRow->addWidget(add_);
    column->addLayout(titleRow);
    column->addWidget(new AppDivider);
    value_ = new ColorCard(QString(), theme::withAlpha(t.info.accent, 51), t.info.accent);
    value_->setObjectName(QStringLiteral("patientDiagnoseValue"));
    // A long diagnosis grows downwards instead of forcing the column wider.
    value_->setWordWrap(true);
    column->addWidget(value_);
    holder_ = new PatientDiagnoseProvider(std::move(patientId), std::move(visitId), this);
    connect(holder_, &PatientDiagnoseProvider::changed, this, &PatientDiagnose::render);
    render();
}

QString PatientDiagnose::valueText() const { return value_->text(); }

QWidget* PatientDiagnose::addButton() const { return add_; }

// No value and an empty value look the same: the box stays in place without text.
void PatientDiagnose::render() { value_->setText(QString::fromStdString(holder_->value().value_or(""))); }

void PatientDiagnose::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    showFullHistoryDialog();
}

// Needs no guard against the box being destroyed, because everything it reads from the provider is
// read before the wait and no member is used after it. Code added after the wait would need the
// QPointer test that the strip has.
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
    (void)co_await openDialog(templates_dialogs::kFormTemplate, arguments);
}

// Passes the patient's id without the visit's, although this box itself belongs to one visit.
void PatientDiagnose::showFullHistoryDialog() {
    (void)showModal(new PatientDiagnoseHistoryDialog(window(), holder_->patientId()));
}

} // namespace his

#include "moc_record_columns.cpp"
