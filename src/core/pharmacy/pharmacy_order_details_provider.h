#pragma once

// One ward drug-order collection as the pharmacy works it: loaded by its id, its lines' drug
// names and its prescription lines' patients looked up once, and the next workflow step by its
// status (REQUESTED → confirm, CONFIRMED → prepare, PREPARED → deliver). Each step's reply
// replaces the collection and moves the table version on; a failed step leaves both alone.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/base/wire_enum.h"
#include "core/net/load_slot.h"
#include "core/patient/patient.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

enum class OrderCollectionStatus { Unknown, Requested, Confirmed, Prepared, Delivered };
HIS_WIRE_ENUM(OrderCollectionStatus, {OrderCollectionStatus::Requested, "REQUESTED"},
              {OrderCollectionStatus::Confirmed, "CONFIRMED"}, {OrderCollectionStatus::Prepared, "PREPARED"},
              {OrderCollectionStatus::Delivered, "DELIVERED"});

class PharmacyOrderDetailsProvider : public QObject {
    Q_OBJECT
public:
    enum class Step { None, Confirm, Prepare, Deliver };

    // Loads the collection at once; an empty id asks nothing and is not found.
    explicit PharmacyOrderDetailsProvider(std::string id, QObject* parent = nullptr);

    const std::string& id() const { return id_; }
    const std::optional<PharmacyOrderCollection>& collection() const { return collection_; }
    // The collection's lines; none while nothing is loaded.
    const std::vector<PharmacyOrderCollectionDetail>& lines() const;
    int tableVersion() const { return tableVersion_; }
    // No id, or the collection could not be loaded.
    bool notFound() const { return notFound_; }
    bool stepRunning() const { return stepRunning_; }

    // The step the collection's status offers, and the translation key of its button.
    Step nextStep() const;
    static const char* stepTextKey(Step step);
    // The line's drug name from the entity map ("" until known).
    QString drugName(const PharmacyOrderCollectionDetail& line) const;
    // One drug label per prescription line, each with that line's patient when it is known.
    std::vector<std::pair<std::optional<Patient>, PrescriptionDetails>> labels() const;

    QCoro::Task<void> getOrderCollection();
    // Runs the step the status offers; nothing while one runs or when none is offered.
    QCoro::Task<void> runNextStep();

signals:
    void changed();

private:
    QCoro::Task<void> getDrugs();
    QCoro::Task<void> getPatients();

    std::string id_;
    std::optional<PharmacyOrderCollection> collection_;
    int tableVersion_ = 0;
    bool notFound_ = false;
    bool stepRunning_ = false;
    std::unordered_map<std::string, Json> services_, patients_;
    LoadSlot loadSlot_{this};
    LoadSlot drugsSlot_{this};
    LoadSlot patientsSlot_{this};
    LoadSlot stepSlot_{this};
};

} // namespace his
