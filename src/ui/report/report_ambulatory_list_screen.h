#pragma once

// The outpatient report: the period and the speciality and doctor choices above one paged grid of
// the period's appointments and queue entries, with each visit's clinical facts and claim line.
// The toolbar opens the insurance patient information; a row's menu its encounter's history.

#include <memory>

#include <QWidget>

#include "core/lookup/report_ambulatory_provider.h"

namespace his {

class AppAutoCompleteAsync;
class AppSimpleCalendar;
class AppTable;
struct AppTableMeta;

class ReportAmbulatoryListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportAmbulatoryListScreen(QWidget* parent = nullptr);
    ~ReportAmbulatoryListScreen() override;

    ReportAmbulatoryProvider& provider() { return provider_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    AppAutoCompleteAsync* specialityField() const { return speciality_; }
    AppAutoCompleteAsync* doctorField() const { return doctor_; }
    AppTable* table() const { return table_; }

    // The audit path of the row's encounter history.
    static std::string encounterHistoryPath(const std::string& visitId);

private:
    QWidget* buildFilterCard(QWidget* parent);
    QWidget* buildToolbar(QWidget* parent);
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    ReportAmbulatoryProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    QWidget* tableCard_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    AppAutoCompleteAsync* speciality_ = nullptr;
    AppAutoCompleteAsync* doctor_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
