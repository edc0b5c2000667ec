#pragma once

// The choice of a free bed in a room of the same ward: the sibling rooms of the current room,
// the first available bed of each, the room suggestions and the chosen bed.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/directory/location.h"
#include "core/inpatient/inpatient_records.h"

namespace his {

class BedTransferState : public QObject {
    Q_OBJECT
public:
    // The room the patient lies in now; its parent is the ward searched.
    explicit BedTransferState(std::optional<Location> room, QObject* parent = nullptr);

    // False when the current room has no parent: no room can be offered.
    bool hasWard() const;
    // Searches the ward's rooms and, without waiting, each room's available beds.
    QCoro::Task<void> searchLocation();
    QCoro::Task<void> searchBed(Location room);

    // The rooms with a free bed, in the order their beds were found, labelled with the room's
    // name and holding the room's id; only labels containing the text as typed.
    std::vector<AutocompleteItem> fetchSuggestions(const QString& text) const;
    // A room was chosen: its free bed becomes the result. None clears it.
    void onSelectLocation(const std::optional<AutocompleteItem>& item);
    const std::optional<std::string>& chosenBedId() const { return chosenBedId_; }

    const std::vector<std::pair<std::string, Location>>& rooms() const { return rooms_; }
    const std::vector<std::pair<std::string, Bed>>& freeBeds() const { return freeBeds_; }

signals:
    void changed();

private:
    std::optional<Location> room_;
    std::vector<std::pair<std::string, Location>> rooms_;  // by room id, in reply order
    std::vector<std::pair<std::string, Bed>> freeBeds_;    // by room id, in arrival order
    std::optional<std::string> chosenBedId_;
};

} // namespace his
