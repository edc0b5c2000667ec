#pragma once

// The list of the episodes of care ("/episode-list"), newest first, with the period chooser above
// it. The chosen day is kept and shown but does not narrow the list. A double tap opens the
// episode's details in a tab.

#include <memory>

#include <QWidget>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"

namespace his {

class AppSimpleCalendar;
class AppTable;
struct AppTableMeta;

class EpisodeListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 10;
    static constexpr const char* kTableKey = "emr_tab_view_episodes_table";
    static constexpr int kGridMinimumHeight = 560;

    explicit EpisodeListScreen(QWidget* parent = nullptr);

    // The grid's first search: 100 rows, page 0, no terms, newest created first.
    static BaseFilter getFilter();
    // Keeps the start of the chosen period as the chosen day; the grid keeps its filter.
    void onChangeDate(const DateTime& start, const DateTime& end);

    const DateTime& chosenDay() const { return day_; }
    AppTable* table() const { return table_; }
    AppSimpleCalendar* calendar() const { return calendar_; }

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    DateTime day_;
    AppSimpleCalendar* calendar_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
