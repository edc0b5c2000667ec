#pragma once

// The radiology department's work list ("/radiology-list"): the studies created in a chosen
// period, with the daily actions on each study in its row menu. The grid is built anew (a new
// grid and holder, 16 rows a page, on the page last shown) after a period change and after a
// status change.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/radiology/radiology_records.h"

namespace his {

class AppSimpleCalendar;
class AppTable;
class RebuildHost;

class RadiologyOrderListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 16;
    static constexpr int kHeightMargin = 200;

    explicit RadiologyOrderListScreen(QWidget* parent = nullptr);
    ~RadiologyOrderListScreen() override;

    AppTable* table() const;
    AppSimpleCalendar* calendar() const { return calendar_; }
    RebuildHost* gridHost() const { return host_; }
    int reloadCount() const { return reload_; }
    int page() const { return page_; }

    // One "dateCreated" "BET" term over the period's whole days, the stored page, newest first.
    BaseFilter getFilter() const;
    void onChangeDateValue(const DateTime& start, const DateTime& end);

    QCoro::Task<void> changeStatus(RadiologyStudy study, std::string status);
    QCoro::Task<void> writeReport(RadiologyStudy study);
    QCoro::Task<void> report(RadiologyStudy study, QString text);
    QCoro::Task<void> showReportsDialog(std::string studyId);
    void viewImage(const RadiologyStudy& study);
    void download(const RadiologyStudy& study);
    QCoro::Task<void> print(RadiologyStudy study);
    QCoro::Task<void> navigate(RadiologyStudy study);
    QCoro::Task<std::optional<std::string>> getSpecialtyName(std::string specialityId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGrid(QWidget* parent);
    void reload();
    void applyHeight();

    DateTime start_;
    DateTime end_;
    int reload_ = 0;
    int page_ = 0;
    AppSimpleCalendar* calendar_ = nullptr;
    RebuildHost* host_ = nullptr;
};

} // namespace his
