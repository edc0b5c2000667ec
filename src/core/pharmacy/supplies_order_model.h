#pragma once

// The state of the supplies-order dialog: the ERP drug search (one search per pause in typing,
// the latest search's answer wins), the chosen drugs with their whole-number quantities in the
// order of choosing, and the names of the chosen drugs kept across searches.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/erp/drug.h"
#include "core/net/load_slot.h"

namespace his {

class DelayTimer;

class SuppliesOrderModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kSearchLimit = 30;

    // The first search (the empty text) starts at once.
    explicit SuppliesOrderModel(QObject* parent = nullptr);
    ~SuppliesOrderModel() override;

    // A drug's ERP id: its id text read as a number and cut to a whole one; 0 when no number.
    static std::int64_t erpIdOf(const Drug& drug);
    // A typed quantity: the text read as a number and cut to a whole one; 0 when no number.
    static std::int64_t readQuantity(const QString& text);

    const QString& searchText() const { return searchText_; }
    const std::vector<Drug>& drugs() const { return drugs_; }
    bool isSelected(std::int64_t id) const { return selectedIds_.count(id) != 0; }
    bool hasSelection() const { return !selectedIds_.empty(); }
    // The chosen drugs with their quantities, in the order they were chosen.
    const std::vector<std::pair<std::int64_t, std::int64_t>>& quantities() const { return quantities_; }
    // The name of a drug the dialog has met; empty when it never has.
    QString nameOf(std::int64_t id) const;
    bool searchPending() const;
    // Counts the changes of the choice (a drug added or removed), not of the search.
    int selectionRevision() const { return selectionRevision_; }

    // The search field's text: restarts the pause after which the search runs.
    void setSearchText(const QString& text);
    QCoro::Task<void> searchDrug(QString text);
    void addService(const Drug& drug);
    void removeService(std::int64_t id);
    void setQuantity(std::int64_t id, const QString& text);

signals:
    void changed();

private:
    QString searchText_;
    std::vector<Drug> drugs_;
    std::set<std::int64_t> selectedIds_;
    std::map<std::int64_t, Drug> drugsById_;
    std::vector<std::pair<std::int64_t, std::int64_t>> quantities_;
    int selectionRevision_ = 0;
    DelayTimer* searchTimer_;
    LoadSlot search_{this};
};

} // namespace his
