#pragma once

// The medication administration tab of an inpatient record: the stay's planned administrations
// as a calendar, one column per prescription line and one row per day; a cell opens the day's
// details dialog.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <QCoroTask>
#include <QFrame>
#include <QStringList>
#include <QWidget>

#include "core/inpatient/medication_calendar.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppNotfound;
class CalendarLayout;

// The column header of one prescription line: the drug, dose and quantity, given, route and times.
class MedicationCalendarHeader : public QWidget {
    Q_OBJECT
public:
    MedicationCalendarHeader(const PrescriptionDetails& line, int given, int times, QWidget* parent = nullptr);
    QStringList texts() const;
};

// A cell's content inside a tap area.
class MedicationCellTap : public QFrame {
    Q_OBJECT
public:
    MedicationCellTap(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
};

class EmrMedicationTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 300;
    static constexpr int kColumnWidth = 250;

    // Starts the search at once; an empty parent visit asks nothing.
    EmrMedicationTab(std::string visitId, std::string parentVisitId, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    const MedicationCalendarModel& model() const { return model_; }
    // Each null unless shown.
    CalendarLayout* calendar() const { return calendar_; }
    AppNotfound* emptyView() const { return empty_; }
    QWidget* loadingView() const { return loadingView_; }

    QCoro::Task<void> getPrescriptions();
    // Opens the details dialog with the day's usages.
    void onTap(std::size_t day);

signals:
    void loaded();

private:
    void render();
    void clearContent();

    std::string visitId_;
    std::string parentVisitId_;
    bool loading_ = true;
    MedicationCalendarModel model_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    CalendarLayout* calendar_ = nullptr;
    AppNotfound* empty_ = nullptr;
    QWidget* loadingView_ = nullptr;
};

} // namespace his
