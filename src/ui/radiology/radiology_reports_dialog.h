#pragma once

// The reports written on one study ("Notes"), newest first, read once when the dialog opens.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/radiology/radiology_records.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppTable;
struct BaseFilter;

class RadiologyReportsDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    RadiologyReportsDialog(QWidget* parent, std::string studyId);

    const std::vector<RadiologyStudyReport>& reports() const { return reports_; }
    AppTable* table() const { return table_; }
    // One "studyId" "eq" term, 100 a page from page 0, newest first.
    static BaseFilter reportFilter(const std::string& studyId);

    QCoro::Task<void> getReports();

signals:
    void loaded();

protected:
    void hostResized(const QSize& size) override;

private:
    void render();

    std::string studyId_;
    std::vector<RadiologyStudyReport> reports_;
    AppTable* table_ = nullptr;
};

} // namespace his
