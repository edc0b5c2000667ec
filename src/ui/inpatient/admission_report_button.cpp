#include "ui/inpatient/admission_report_button.h"

#include <optional>

#include <QHBoxLayout>
#include <QPointer>

#include "core/base/clock.h"
#include "core/base/notifier.h"
#include "core/store/option_lists.h"
#include "core/store/translator.h"
#include "core/store/xlsx.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/platform_choosers.h"
#include "ui/theme/theme.h"

namespace his {

IpdAdmissionReportExport::IpdAdmissionReportExport(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ipdAdmissionReportExport"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppIconButton::Options options;
    options.colorRole = &theme::Tokens::primaryTone;
    options.tooltip = translate("Export");
    button_ = new AppIconButton(Glyph::fileOutline, [this] { (void)exportSheet(); }, options, this);
    button_->setObjectName(QStringLiteral("ipdAdmissionReportExportButton"));
    layout->addWidget(button_);
    // One export at a time.
    connect(&report_, &AdmissionReportExport::changed, this, [this] { button_->setEnabled(!report_.busy()); });
}

AdmissionReportChoice IpdAdmissionReportExport::defaultChoice() {
    AdmissionReportChoice choice;
    choice.endDate = Clock::now();
    choice.startDate = choice.endDate.addSeconds(-kPeriod);
    choice.ageBands = constAges();
    return choice;
}

QCoro::Task<void> IpdAdmissionReportExport::exportSheet() {
    if (report_.busy()) co_return;
    QPointer<IpdAdmissionReportExport> self(this);
    const std::optional<QString> picked = co_await filePicker().pickSavePath(this, QStringLiteral("admissions.xlsx"));
    if (!self || !picked || picked->isEmpty()) co_return;
    const QString path = xlsxPath(*picked);
    // The holder tells a failure and an empty period itself.
    const AdmissionReportOutcome outcome = co_await report_.exportTo(defaultChoice(), path);
    if (self && outcome.kind == AdmissionReportOutcome::Kind::Written)
        Notifier::success(translate("Exported_to") + QLatin1Char(' ') + path);
}

} // namespace his

#include "moc_admission_report_button.cpp"
