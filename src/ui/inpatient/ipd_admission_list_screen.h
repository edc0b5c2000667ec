#pragma once

// The inpatient stays now in the wards ("/idp-admitted-list") or discharged
// ("/idp-admitted-discharged"): one card with the ward picker, the legend and the table of
// stays, sixteen to a page. The record number is red for a patient with red flags, orange for
// one with allergies, and resting on it lists both; a double click opens the stay in a tab. The
// toolbar carries the admission report.

#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/lookup/ipd_admitted_list_provider.h"

class QLabel;

namespace his {

class AppCard;
class AppDropdown;
class AppTable;
class IpdAdmissionReportExport;
struct AppTableMeta;

// The red flags, then the allergies ("- name: comment"), all in white; empty without either.
class PatientRedFlagAndAllergy : public QWidget {
    Q_OBJECT
public:
    explicit PatientRedFlagAndAllergy(const Admission& admission, QWidget* parent = nullptr);
    // The shown lines, in order.
    QStringList lines() const { return lines_; }
    static QStringList linesOf(const Admission& admission);

private:
    QStringList lines_;
};

class IPDAdmissionListScreen : public QWidget {
    Q_OBJECT
public:
    // "ADMITTED" or "DISCHARGED".
    explicit IPDAdmissionListScreen(const QString& status, QWidget* parent = nullptr);
    ~IPDAdmissionListScreen() override;

    IPDAdmittedListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppDropdown* wardPicker() const { return wards_; }
    IpdAdmissionReportExport* reportButton() const { return report_; }
    // The route this screen is shown at.
    QString path() const;

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    QWidget* buildFilterRow(QWidget* parent);
    void showRows();

    IPDAdmittedListProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppDropdown* wards_ = nullptr;
    AppTable* table_ = nullptr;
    IpdAdmissionReportExport* report_ = nullptr;
    std::vector<DropdownItem> shownWards_;
};

} // namespace his
