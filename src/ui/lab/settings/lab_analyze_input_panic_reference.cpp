/*
 * Reads the panic limits of one analysis into two fields and stores what is typed there. The text
 * controllers are the shared state: load() writes the fetched limits into them and save() reads
 * them back. save() creates a record each time and does not change an existing one, so load() has
 * to pick the newest by creation date.
 */
#include "ui/lab/settings/lab_analyze_input_panic_reference.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/app/ui_ports.h"
#include "core/base/base_filter.h"
#include "core/base/json_text.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_repo.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Digits with at most one decimal point; other input is refused.
InputFormatter decimalFormatter() {
    // Unfinished input such as "" or "5." must pass, or a number could not be typed step by step.
    // A second point, a comma or a minus sign is refused: "12.5." falls back to "12.5".
    return [](const QString& before, const QString& after) {
        static const QRegularExpression pattern(QStringLiteral("^\\d*\\.?\\d*$"));
        return pattern.match(after).hasMatch() ? after : before;
    };
}

// Tests whether a limit is present, not its value, so a limit of 0 is shown as a number and only a
// missing one leaves the field empty.
QString limitText(const std::optional<double>& value) {
    return value ? QString::fromStdString(decimalText(*value)) : QString();
}

// The typed limit, or none when empty or no number.
std::optional<double> limitOf(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace HIS_LOCAL
} // namespace

LabAnalyzeInputPanicReference::LabAnalyzeInputPanicReference(LabAnalyze analyze, OnCreated onCreated, QWidget* parent)
    : QWidget(parent), analyze_(std::move(analyze)), onCreated_(std::move(onCreated)) {
    setObjectName(QStringLiteral("labAnalyzeInputPanicReference"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The controllers must exist before field() hands them to the form fields.
    highText_ = new TextController(QString(), this);
    lowText_ = new TextController(QString(), this);
    const auto field = [this](const char* label, const char* name, TextController* controller) {
        AppFormField::Options options;
        options.label = translate(label);
        options.controller = controller;
        options.inputFormatters = {HIS_LOCAL::decimalFormatter()};
        auto* f = new AppFormField(std::move(options), nullptr, this);
        f->setObjectName(QString::fromLatin1(name));
        return f;
    };
    high_ = field("Danger_high", "panicHigh", highText_);
    column->addWidget(high_);
    low_ = field("Danger_low", "panicLow", lowText_);
    column->addWidget(low_);
    QPointer<LabAnalyzeInputPanicReference> self(this);
    save_ = new AppSolidButton(QStringLiteral("Save"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->save();
    }, this);
    save_->setObjectName(QStringLiteral("panicSave"));
    column->addWidget(save_, 0, Qt::AlignLeft);
    column->addStretch(1);
    (void)load();
}

// Started at the end of the constructor, when both controllers exist. Without any record, or on a
// failed reply, the fields keep their text.
QCoro::Task<void> LabAnalyzeInputPanicReference::load() {
    const LoadSlot::Ticket ticket = loading_.begin();
    BaseFilter filter;
    filter.setFilterAnd("analyzeId", "EQ", Json(analyze_.id.value_or("")));
    // data.front() below is taken as the newest record and depends on this order.
    filter.setSort(false, "dateCreated");
    filter.setRange(1, 0);
    auto reply = co_await LabRepoImpl::instance().searchLabTestAnalyzePanic(filter);
    if (!ticket) co_return;
    // Set before the reply is examined, so hasLoaded() means that an answer arrived, not that
    // limits were found.
    loaded_ = true;
    if (!reply.isSuccess || !reply.result || reply.result->data.empty()) co_return;
    const LabAnalyzeReference& newest = reply.result->data.front();
    highText_->setText(HIS_LOCAL::limitText(newest.panicHighCriteria));
    lowText_->setText(HIS_LOCAL::limitText(newest.panicLowCriteria));
}

QCoro::Task<void> LabAnalyzeInputPanicReference::save() {
    const std::optional<double> low = HIS_LOCAL::limitOf(lowText_->text());
    const std::optional<double> high = HIS_LOCAL::limitOf(highText_->text());
    // Stops before any request is made. High "6.5" with an empty low ends here, while a low of "0"
    // counts as given.
    if (!low || !high) {
        co_await Ports::popup().error(QStringLiteral("Please_enter_both_limits"));
        co_return;
    }
    const LoadSlot::Ticket ticket = saving_.begin();
    CreateBodyLabAnalyzePanic body;
    body.analyzeId = analyze_.id;
    body.panicLowCriteria = *low;
    body.panicHighCriteria = *high;
    auto reply = co_await LabRepoImpl::instance().createLabTestAnalyzePanic(body);
    if (!ticket) co_return;
    if (!reply.isSuccess) {
        // "Failed" is the fallback text for a reply without a message of its own.
        const QString text = replyMessageOr(reply, QStringLiteral("Failed"));
        co_await Ports::popup().error(text);
        co_return;
    }
    // Called before the message is awaited, so the owner hears of the new record without waiting
    // for the popup.
    if (onCreated_ && reply.result) onCreated_(*reply.result);
    co_await Ports::popup().success(QStringLiteral("Created"));
}

} // namespace his

#include "moc_lab_analyze_input_panic_reference.cpp"
