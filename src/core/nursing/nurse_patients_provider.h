#pragma once

// The nurse's patient lists: the chosen period and its whole-day "BET" text, and the outpatient
// tab's server-paged appointments of the period with each visit's clinical values, the arrival
// of a booked patient, the row shown in the side panel and that panel's width.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/appointment/appointment.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/net/load_slot.h"

namespace his {

class NursePatientsProvider : public QObject {
    Q_OBJECT
public:
    // Today to today.
    explicit NursePatientsProvider(QObject* parent = nullptr);

    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // "yyyy-MM-dd 00:00:00 - yyyy-MM-dd 23:59:59" of the two days.
    const std::string& periodText() const { return periodText_; }

    void onChangeDate(DateTime start, DateTime end);

signals:
    void changed();

private:
    DateTime startDate_;
    DateTime endDate_;
    std::string periodText_;
};

class NurseOpdAppointmentsProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;
    static constexpr double kPanelWidth = 400;
    // The side panel is never this narrow or narrower, nor within this much of the screen's width.
    static constexpr double kPanelMinWidth = 300;
    static constexpr double kPanelScreenMargin = 150;

    // Visit ids in row order ("" for a row without one) to each visit's clinical values.
    using OpenEhrLookup = std::function<QCoro::Task<Json>(std::vector<std::string>)>;

    // Searches nothing until `searchAppointments` or a new period.
    NurseOpdAppointmentsProvider(std::string periodText, OpenEhrLookup openEhrLookup, QObject* parent = nullptr);

    const std::string& periodText() const { return periodText_; }
    const std::vector<Appointment>& appointments() const { return appointments_; }
    int totalPage() const { return totalPage_; }
    int totalCount() const { return totalCount_; }
    int page() const { return page_; }
    bool loading() const { return loading_; }
    const BaseFilter& filter() const { return filter_; }
    // Visit id to its clinical values.
    const Json& openEhrData() const { return openEhrData_; }
    const std::optional<Appointment>& selected() const { return selected_; }
    double panelWidth() const { return panelWidth_; }

    // The visit's values when there are any: what the "V" cell shows.
    std::optional<Json> vitalSignsOf(const Appointment& appointment) const;
    // One value of the visit's clinical values as text; "" when none.
    std::string openEhrValue(const Appointment& appointment, const char* key) const;

    // The page of the period: "dateTime" BET the period, 16 rows, newest first, with the table's
    // own terms. A failed search keeps the rows; an overtaken one changes nothing.
    QCoro::Task<void> searchAppointments();
    // The search body of the current state.
    BaseFilter searchFilter() const;
    // The clinical values of the rows' visits; a page without rows asks nothing.
    QCoro::Task<void> getOpenEhrData();
    // A different period searches again, on the same page.
    void setPeriodText(std::string periodText);
    void onChangePage(int page);
    // The table's whole filter replaces this one; the page stays.
    void onChangeFilter(BaseFilter filter);
    // Marks a booked patient as arrived and searches again; a failure shows the server's message
    // (or "Error"). True when the server took it.
    QCoro::Task<bool> confirmArrived(Appointment appointment);

    void select(Appointment appointment);
    void clearSelection();
    // Adds the drag to the panel's width; taken only when above the minimum and below the screen
    // width less the margin. True when the width changed.
    bool onUpdateListWidth(double drag, double screenWidth);

signals:
    void changed();

private:
    void notify() { emit changed(); }

    std::string periodText_;
    OpenEhrLookup openEhrLookup_;
    std::vector<Appointment> appointments_;
    int totalPage_ = 0;
    int totalCount_ = 0;
    int page_ = 0;
    bool loading_ = false;
    BaseFilter filter_;
    Json openEhrData_ = Json::object();
    std::optional<Appointment> selected_;
    double panelWidth_ = kPanelWidth;
    LoadSlot search_{this};
    LoadSlot openEhr_{this};
    LoadSlot arrival_{this};
};

} // namespace his
