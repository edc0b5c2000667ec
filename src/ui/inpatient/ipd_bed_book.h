#pragma once

// The bed bookings of one ward: the period chooser and the list/calendar switch, a tab per room,
// and the chosen room's beds either as a table (the latest booking of each bed) or as a calendar
// with one column per date of the window and the bookings drawn over their bed's row.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include "core/directory/location.h"
#include "core/inpatient/bed_book_dialog_provider.h"
#include "core/inpatient/ipd_bed_book_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QMenu;

namespace his {

class AppFormGenerator;
class AppOutlinedButton;
class AppSolidButton;
class AppTable;
class FrozenGridView;
class RebuildHost;

// Where a right-click menu of the calendar opens: 200 px left of the pointer, at its height.
QPoint bedBookMenuPoint(QPoint pointer);

// One row of day cells, 70 wide each: the header row (50 high, "MM.dd\n EEE") or a bed's row
// (30 high). Saturdays and Sundays are tinted. A right-click on a bed's row offers "Book", which
// reports the bed and the cell's date-time.
class CalendarSlots : public QWidget {
    Q_OBJECT
public:
    using OnBook = std::function<void(const Bed& bed, const DateTime& day)>;
    CalendarSlots(std::vector<DateTime> days, std::optional<Bed> bed, OnBook onBook, QWidget* parent = nullptr);

    bool isHeader() const { return !bed_; }
    // The header text of a day.
    static QString dayText(const DateTime& day);
    // The last menu opened, while it is shown.
    QMenu* menu() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void openMenu(QPoint local, QPoint global);

    std::vector<DateTime> days_;
    std::optional<Bed> bed_;
    OnBook onBook_;
    QPointer<QMenu> menu_;
};

// A booking over its bed's row: "name (N days)" centred, in its status's colour. Its menu offers
// Confirm, Edit and Cancel, which the server cannot do yet: they are shown disabled.
class SlotPatientCard : public QWidget {
    Q_OBJECT
public:
    SlotPatientCard(const BedPatientAssignmentMap& booking, int width, QWidget* parent = nullptr);
    const QString& shownText() const { return text_; }
    bed_book::BookingTone tone() const { return tone_; }
    QMenu* menu() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void openMenu(QPoint global);

    bed_book::BookingTone tone_;
    QString text_;
    QPointer<QMenu> menu_;
};

// A new booking of a bed: patient, length of stay and start date. Closes with true once stored.
class BedBookDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    BedBookDialog(QWidget* parent, DialogType mode, std::optional<BedPatientAssignmentMap> booking, Bed bed, DateTime day);

    BedBookDialogProvider& provider() { return provider_; }
    AppFormGenerator* form() const;
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* bookButton() const { return book_; }
    // What the solid button runs.
    QCoro::Task<void> book();

    static QCoro::Task<std::optional<bool>> open(QWidget* parent, DialogType mode, std::optional<BedPatientAssignmentMap> booking,
                                                 Bed bed, DateTime day);

private:
    QWidget* buildForm(QWidget* parent);
    void render();

    BedBookDialogProvider provider_;
    RebuildHost* form_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppSolidButton* book_ = nullptr;
};

// One tab per room, labelled with its name; a tap chooses the room's id. The tabs are made once,
// for the rooms first given, with the first chosen.
class BedRoomTabBar : public QTabBar {
    Q_OBJECT
public:
    BedRoomTabBar(std::function<void(std::string roomId)> onChange, QWidget* parent = nullptr);
    void setRooms(const std::vector<Location>& rooms);

private:
    std::function<void(std::string)> onChange_;
    std::vector<std::string> ids_;
    bool made_ = false;
};

class IPDBedBook : public QWidget {
    Q_OBJECT
public:
    explicit IPDBedBook(std::optional<Location> ward, QWidget* parent = nullptr);
    ~IPDBedBook() override;

    IPDBedBookProvider& provider() { return provider_; }
    BedRoomTabBar* roomTabs() const { return roomTabs_; }
    AppOutlinedButton* viewSwitch() const { return switch_; }
    // The calendar or the table now shown.
    FrozenGridView* calendar() const;
    AppTable* table() const;

    // "Book" on a bed's row: the booking dialog, then the beds searched again once it stored one.
    QCoro::Task<void> book(Bed bed, DateTime day);

private:
    void render();
    QWidget* buildContent(QWidget* parent);
    QWidget* buildCalendar(QWidget* parent);
    QWidget* buildTable(QWidget* parent);

    IPDBedBookProvider provider_;
    AppOutlinedButton* switch_ = nullptr;
    BedRoomTabBar* roomTabs_ = nullptr;
    RebuildHost* content_ = nullptr;
    int revision_ = 0;
};

} // namespace his
