#pragma once

// The bed board of one ward: the ward's rooms in board order with their beds, every bed tag, the
// counter of each status and the chosen status tab; a bed's status and tag change and the
// admission started from a free bed.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/directory/location.h"
#include "core/inpatient/bed_board.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

class ErBedManagementProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    // Loads the ward's rooms and beds and every tag at once (nothing without a ward).
    ErBedManagementProvider(std::optional<Location> ward, BedListType type, QObject* parent = nullptr);

    const std::optional<Location>& ward() const { return ward_; }
    BedListType type() const { return type_; }
    bool isLoading() const { return isLoading_; }
    const std::vector<BedTag>& bedTags() const { return bedTags_; }
    const std::vector<Location>& rooms() const { return rooms_; }
    const std::vector<BedsWithLocation>& roomBeds() const { return roomBeds_; }
    // In the order of kBedTabStatuses.
    const BedStatusCounts& statusCounts() const { return statusCounts_; }
    int tab() const { return tab_; }
    void selectTab(int tab);

    QCoro::Task<void> searchLocation();
    QCoro::Task<void> searchBedTag();

    // Sends the bed's new status; on success the bed, the counters and the tab filter change and
    // the success toast shows, on failure the server's message shows and nothing changes. True on
    // success.
    QCoro::Task<bool> changeBedStatus(std::string bedId, std::string status);
    // Sends the bed's new tag; the board keeps the chosen tag (nothing is reloaded). True on success.
    QCoro::Task<bool> changeBedTag(std::string bedId, std::string tagId);
    // Looks up the service of the bed's room and opens the admission dialog for the bed; a room
    // without a service shows "No location service found for this bed" and opens nothing.
    QCoro::Task<void> admit(std::string bedId);

    // The bed of that id on the board, or null.
    const BedPatient* bed(const std::string& bedId) const;

signals:
    void changed();

private:
    QCoro::Task<bool> searchBedPatients(LoadSlot::Ticket ticket);
    // Sends the change; a failure shows the server's message. True on success.
    QCoro::Task<bool> sendBedUpdate(std::string bedId, UpdateBodyBed body);
    BedPatient* findBed(const std::string& bedId);

    std::optional<Location> ward_;
    BedListType type_;
    bool isLoading_ = false;
    std::vector<BedTag> bedTags_;
    std::vector<Location> rooms_;
    std::vector<BedsWithLocation> roomBeds_;
    BedStatusCounts statusCounts_{};
    int tab_ = 0;
    LoadSlot load_{this};
    LoadSlot tags_{this};
};

} // namespace his
