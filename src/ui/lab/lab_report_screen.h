#pragma once

// The laboratory report: a period chooser over the screen's own specimen work list, and a grid of
// built-in sample rows (services with their quantities and amounts per branch), marked as such.

#include <vector>

#include <QWidget>

#include "core/lab/lab_records.h"
#include "core/lab/laboratory_provider.h"

class QLabel;
class QStackedWidget;

namespace his {

class AppSimpleCalendar;
class AppTable;

// The report grid over the sample rows, 15 a page unless the stored settings say otherwise.
class LabReportTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 15;

    explicit LabReportTable(QWidget* parent = nullptr);
    // The 17 built-in rows, in order.
    static std::vector<LabReport> sampleRows();
    AppTable* table() const { return table_; }

private:
    std::vector<LabReport> rows_;
    AppTable* table_;
};

class LabReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit LabReportScreen(QWidget* parent = nullptr);

    LaboratoryProvider& provider() { return provider_; }
    QStackedWidget* body() const { return stack_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    QLabel* notice() const { return notice_; }
    LabReportTable* reportTable() const { return report_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildPage(QWidget* parent);
    void render();

    LaboratoryProvider provider_;
    QStackedWidget* stack_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    QLabel* notice_ = nullptr;
    LabReportTable* report_ = nullptr;
};

} // namespace his
