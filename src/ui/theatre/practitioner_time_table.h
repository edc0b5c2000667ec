#pragma once

// The staff time table: a names column and, scrolling sideways, one column per hour of the span
// with a framed box per booking labelled with its theatre.

#include <vector>

#include <QString>

#include "core/base/date_time.h"
#include "core/theatre/theatre_records.h"
#include "core/theatre/time_table_geometry.h"
#include "ui/common/app_widgets.h"

class QLabel;
class QScrollArea;

namespace his {

// The hour header and the staff rows with their bookings, painted.
class TimeTableCanvas : public QWidget {
    Q_OBJECT
public:
    TimeTableCanvas(const PractitionerTimeTableProvider& hours, QWidget* parent = nullptr);
    void setStaff(const std::vector<OtDashboardPractitioner>& staff);
    // The boxes of each row, in row order.
    const std::vector<std::vector<TimeTableBox>>& rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const PractitionerTimeTableProvider& hours_;
    std::vector<std::vector<TimeTableBox>> rows_;
};

// The names column: the header cell, then one framed cell per member of staff.
class TimeTableNames : public QWidget {
    Q_OBJECT
public:
    explicit TimeTableNames(QWidget* parent = nullptr);
    void setNames(QString header, std::vector<QString> names);
    const std::vector<QString>& names() const { return names_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString header_;
    std::vector<QString> names_;
};

class PractitionerTimeTable : public AppCard {
    Q_OBJECT
public:
    PractitionerTimeTable(DateTime start, DateTime end, QString title, QWidget* parent = nullptr);

    void setStaff(const std::vector<OtDashboardPractitioner>& staff);
    void setTitle(QString title);
    const PractitionerTimeTableProvider& provider() const { return provider_; }
    TimeTableCanvas* canvas() const { return canvas_; }
    TimeTableNames* names() const { return names_; }
    QScrollArea* scroll() const { return scroll_; }

private:
    PractitionerTimeTableProvider provider_;
    QString title_;
    std::vector<OtDashboardPractitioner> staff_;
    QLabel* titleLabel_ = nullptr;
    TimeTableNames* names_ = nullptr;
    TimeTableCanvas* canvas_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace his
