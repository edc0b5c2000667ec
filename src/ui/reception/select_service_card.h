#pragma once

// The reception's service cart in its laboratory-and-radiology mode, as far as the package dialog
// needs it: a search over the services of the chosen tab, the added services with a remove
// button each, and the whole list reported after every change. A stand-in until the reception
// builds the full cart.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/patient/patient.h"
#include "core/reception/lc_added_service.h"

class QAbstractButton;
class QVBoxLayout;

namespace his {

class AppAutoCompleteAsync;
class AppTextButton;

// The cart as the clinical record's order dialog sets it up: ordering for one visit, with a save
// that the cart calls once the orders were saved.
struct SelectServiceCardRecordOrder {
    std::function<std::string()> patientId;
    std::string visitId;
    std::optional<std::string> specialityId;
    std::optional<std::string> parentId;
    std::function<std::optional<Patient>()> patient;
    bool isEmr = true;  // offers taking the payment separately where the site sells so
    std::string visitType;
    bool emd = false;
    bool isPackage = false;
    std::function<void()> onSaved;
};

class SelectServiceCard : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::vector<LcAddedService>&)>;
    SelectServiceCard(std::vector<LcAddedService> services, OnChanged onChanged, QWidget* parent = nullptr);
    // Ordering from the record: no preselected services, and a save button.
    SelectServiceCard(SelectServiceCardRecordOrder order, QWidget* parent = nullptr);
    const std::optional<SelectServiceCardRecordOrder>& recordOrder() const { return recordOrder_; }
    // Until the reception's cart lands the save only reports itself (nullptr outside the record).
    QAbstractButton* saveButton() const { return save_; }

    const std::vector<LcAddedService>& services() const { return services_; }
    // "LABORATORY" or "RADIOLOGY": the base type the search offers.
    QString tab() const { return tab_; }
    void chooseTab(const QString& tab);
    AppAutoCompleteAsync* search() const { return search_; }
    // Adds a service not in the cart yet (quantity 1); removes the line at a position.
    void addService(const Service& service);
    void removeService(int position);

private:
    void renderLines();
    void tell();

    std::vector<LcAddedService> services_;
    OnChanged onChanged_;
    std::optional<SelectServiceCardRecordOrder> recordOrder_;
    QAbstractButton* save_ = nullptr;
    QString tab_ = QStringLiteral("LABORATORY");
    std::vector<AppTextButton*> tabs_;
    AppAutoCompleteAsync* search_;
    QVBoxLayout* lines_;
};

} // namespace his
