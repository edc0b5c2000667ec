#pragma once

// The bed bookings of one ward: the period chooser and the list/calendar switch, a tab per room,
// and the chosen room's beds either as a table (the latest booking of each bed) or as a calendar
// with one column per date of the window and the bookings drawn over their bed's row.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QTabBar>
#include <QWidget>

#include "core/directory/location.h"
#include "core/inpatient/ipd_bed_book_provider.h"

namespace his {

class AppOutlinedButton;
class AppTable;
class FrozenGridView;
class RebuildHost;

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
