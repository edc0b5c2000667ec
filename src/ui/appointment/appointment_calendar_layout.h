#pragma once

// The appointment calendar: the filter row (specialty, doctor, room) and the resource tabs over
// the time grid of a period, one column per practitioner, device or room. The columns share the
// grid's width, none narrower than 170 px (more scroll sideways inside the grid). Its holder
// keeps the grid while another view is shown; a new period reloads it.

#include <optional>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/appointment/appointment_calendar_model.h"

class QLabel;
class QStackedWidget;
class QTabBar;

namespace his {

class AppAutoCompleteAsync;
class AppCircleAvatar;
class AppLoadingAnimation;
class AppNotfound;
class AppointmentProvider;
class CalendarLayout;
class RebuildHost;
class StatusCard;

// A column's head: the owner's round picture (when it has one), its short name with the code as
// tooltip, the kind chip and a practitioner's specialities.
class CalendarLayoutHeader : public QWidget {
    Q_OBJECT
public:
    explicit CalendarLayoutHeader(const AppointmentCalendarColumn& column, QWidget* parent = nullptr);
    // Null when the owner has no picture to show.
    AppCircleAvatar* avatar() const { return avatar_; }
    QLabel* nameLabel() const { return name_; }
    StatusCard* kindChip() const { return kind_; }
    // Null without specialities.
    QLabel* specialitiesLabel() const { return specialities_; }

    // "Practitioner", "Equipment", "Location" or "Unknown", as shown.
    static QString kindText(CalendarOwnerKind kind);

private:
    AppCircleAvatar* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    StatusCard* kind_ = nullptr;
    QLabel* specialities_ = nullptr;
};

class AppointmentCalendarLayout : public QWidget {
    Q_OBJECT
public:
    // The provider's period when one is given, else start to end. Loads at once.
    AppointmentCalendarLayout(AppointmentProvider* provider, DateTime start, DateTime end, QWidget* parent = nullptr);
    AppointmentCalendarLayout(DateTime start, DateTime end, QWidget* parent = nullptr);

    AppointmentCalendarModel& model() { return model_; }
    // The given dates changed: a reload unless they are the same.
    void setPeriod(DateTime start, DateTime end);

    QTabBar* tabs() const { return tabs_; }
    QStackedWidget* pages() const { return pages_; }
    AppLoadingAnimation* loadingView() const { return loading_; }
    AppNotfound* emptyView() const { return empty_; }
    QWidget* gridBox() const { return gridBox_; }
    CalendarLayout* calendar() const { return calendar_; }
    // The filter fields; null while their tab is not chosen.
    AppAutoCompleteAsync* specialtyField() const;
    AppAutoCompleteAsync* doctorField() const;
    AppAutoCompleteAsync* locationField() const;

    // What the cells' actions do: book a free cell's slot, book a chip's slot, take a changed slot.
    QCoro::Task<void> book(AppointmentSlot slot);
    QCoro::Task<void> bookChip(AppointmentSlot slot);
    void slotChanged(const AppointmentSlot& slot);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The width each column gets: the grid's share, at least the calendar's 170 px.
    int fittedColumnWidth() const;
    // Builds the grid again when its width gives the columns another share.
    void refit();
    void buildFilterRow();
    QWidget* buildSpecialtyField(QWidget* parent);
    QWidget* buildDoctorField(QWidget* parent);
    QWidget* buildLocationField(QWidget* parent);
    void buildPages();
    void render();
    void renderGrid();
    QWidget* buildCell(const AppointmentCalendarCell& cell, QWidget* parent);
    // A drawer's answer: true reloads.
    QCoro::Task<void> reloadAfter(QCoro::Task<std::optional<bool>> drawer);

    AppointmentCalendarModel model_;
    QTabBar* tabs_ = nullptr;
    RebuildHost* specialtyHost_ = nullptr;
    RebuildHost* doctorHost_ = nullptr;
    RebuildHost* locationHost_ = nullptr;
    int fieldsKey_ = 0;
    int doctorKey_ = 0;
    QStackedWidget* pages_ = nullptr;
    AppLoadingAnimation* loading_ = nullptr;
    QWidget* gridBox_ = nullptr;
    AppNotfound* empty_ = nullptr;
    CalendarLayout* calendar_ = nullptr;
    int shownKey_ = -1;
    int columnWidth_ = 0;
    int shownTab_ = 0;
    std::optional<std::string> shownSpecialty_;
};

} // namespace his
