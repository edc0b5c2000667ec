#pragma once

// The state of the prescription order dialog: the drug search, the order lines with their
// groups, the template library, and the sending of a prescription or a template.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/app/form/form_values.h"
#include "core/base/string_extensions.h"
#include "core/net/load_slot.h"
#include "core/orders/order_bodies.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/store/app_enums.h"

namespace his {

class DelayTimer;

// What the holder needs of its dialog.
class PrescriptionOrderView {
public:
    virtual ~PrescriptionOrderView() = default;
    // Closes the dialog with its result.
    virtual void closeWithResult(bool result) = 0;
};

class PrescriptionOrderDialogProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 500;
    static constexpr int kSearchLimit = 20;
    static constexpr int kPackagePageSize = 100;

    // Starts the first search with the empty text and the library read, then takes in the
    // prescription's lines.
    PrescriptionOrderDialogProvider(std::optional<Prescription> prescription, std::function<void()> onSaved,
                                    DialogType type, QString patientId, QString visitId,
                                    std::optional<QString> baseType, std::optional<QString> admissionId,
                                    PrescriptionOrderView* view, QObject* parent = nullptr);
    ~PrescriptionOrderDialogProvider() override;

    DialogType type = DialogType::create;

    const std::optional<Prescription>& prescription() const { return prescription_; }
    const QString& searchText() const { return searchText_; }
    const std::vector<Drug>& drugs() const { return drugs_; }
    const std::set<std::string>& selectedDrugIds() const { return selectedDrugIds_; }
    bool isLoading() const { return isLoading_; }
    bool searchPending() const;
    const std::vector<FormValues>& orderItems() const { return orderItems_; }
    const std::vector<PrescriptionPackage>& packages() const { return packages_; }
    const std::optional<PrescriptionPackage>& selectedPackage() const { return selectedPackage_; }
    const std::vector<std::vector<int>>& drugGroups() const { return drugGroups_; }
    std::optional<int> pendingGroupIndex() const { return pendingGroupIndex_; }

    // The search field's text; restarts the delayed search.
    void setSearchText(const QString& text);
    void debounceSearch();
    QCoro::Task<void> searchDrug(QString text);
    QCoro::Task<void> getPrescriptionPackages();

    void addMoreOrderItem(const Drug& drug);
    void updateOrderItem(int position, FormValues line);
    void removeOrderItem(int position);
    bool hasFilledRequiredFields(int position) const;
    // The decoded drug of a line; nothing when its "drug" is absent or does not read.
    std::shared_ptr<const Drug> drugOf(int position) const;

    void onSelectItem(int position);
    void removeItemFromGroup(int position);
    std::optional<Argb> getGroupColor(int position) const;
    // The number of the first group that holds the position.
    std::optional<int> groupOf(int position) const;

    // The lines to send; empty when a line stops the sending (its toast shown) or there is none.
    std::vector<PrescriptionDrug> preparePrescriptionDrugs();
    QCoro::Task<void> save();
    QCoro::Task<void> saveAsTemplate(QString name, QString description);
    QCoro::Task<void> loadPackage(std::optional<std::string> packageId);

signals:
    void changed();

private:
    void initPrescription();
    void printGroups(const char* prefix);

    std::optional<Prescription> prescription_;
    std::function<void()> onSaved_;
    QString patientId_;
    QString visitId_;
    QString searchText_;
    std::optional<QString> baseType_;
    std::optional<QString> admissionId_;
    PrescriptionOrderView* view_;
    std::vector<Drug> drugs_;
    std::set<std::string> selectedDrugIds_;
    DelayTimer* debounceTimer_;
    bool isLoading_ = false;
    std::vector<FormValues> orderItems_;
    mutable std::vector<std::optional<std::shared_ptr<const Drug>>> drugCache_;  // by line
    std::vector<PrescriptionPackage> packages_;
    std::optional<PrescriptionPackage> selectedPackage_;
    std::vector<std::vector<int>> drugGroups_;
    std::optional<int> pendingGroupIndex_;

    LoadSlot search_{this};
    LoadSlot library_{this};
    LoadSlot package_{this};
    LoadSlot sending_{this};
};

} // namespace his
