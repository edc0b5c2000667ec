#pragma once

// The admission report's toolbar button: until its settings dialog comes, a tap asks where to
// save and exports the last ninety days by doctor in every age band.

#include <QCoroTask>
#include <QWidget>

#include "core/inpatient/admission_report_export.h"

namespace his {

class AppIconButton;

class IpdAdmissionReportExport : public QWidget {
    Q_OBJECT
public:
    // Ninety days, in seconds.
    static constexpr std::int64_t kPeriod = 7776000;

    explicit IpdAdmissionReportExport(QWidget* parent = nullptr);

    AppIconButton* button() const { return button_; }
    AdmissionReportExport& report() { return report_; }
    // The choice a tap exports: doctors, the last ninety days, every age band.
    static AdmissionReportChoice defaultChoice();
    QCoro::Task<void> exportSheet();

private:
    AdmissionReportExport report_;
    AppIconButton* button_ = nullptr;
};

} // namespace his
