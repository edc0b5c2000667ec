#pragma once

// The order panels of a visit: one search field for laboratory or imaging services; a choice
// opens the order form, whose values are sent as a new order of the visit.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/app/form/form_values.h"
#include "core/directory/service.h"
#include "core/lookup/order_entry.h"

namespace his {

class AppAutoCompleteAsync;
class ServiceOrderDialog;
struct AutocompleteItem;

struct OrderPanelInputs {
    std::string patientId;
    std::string visitId;
    std::function<void()> onCreated;  // after an order was created
};

// What the two panels share: the chosen service, the search field rebuilt empty after each
// order, and the send with its toast and error popup.
class ServiceOrderPanel : public QWidget {
    Q_OBJECT
public:
    const std::shared_ptr<const Service>& chosenService() const { return chosen_; }
    int resetCounter() const { return resetCounter_; }
    AppAutoCompleteAsync* searchField() const { return field_; }
    // Sends the dialog's values as an order of the chosen service; nothing without a service or
    // a signed-in practitioner.
    QCoro::Task<void> createOrder(FormValues values);

protected:
    struct Outcome {
        bool ok = false;
        std::optional<std::string> message;
    };
    ServiceOrderPanel(OrderPanelInputs inputs, std::string baseType, bool forgetOnEmpty, QWidget* parent);
    virtual ServiceOrderDialog* makeDialog(std::shared_ptr<const Service> service) = 0;
    virtual QCoro::Task<Outcome> send(OrderEntryParties parties, FormValues values, std::string serviceId) = 0;
    const OrderPanelInputs& inputs() const { return inputs_; }

private:
    void buildField();
    void choose(const AutocompleteItem& item);
    void forget();

    OrderPanelInputs inputs_;
    std::string baseType_;
    bool forgetOnEmpty_;
    std::shared_ptr<const Service> chosen_;
    int resetCounter_ = 0;
    QPointer<AppAutoCompleteAsync> field_;
};

class LabOrderCreate : public ServiceOrderPanel {
    Q_OBJECT
public:
    explicit LabOrderCreate(OrderPanelInputs inputs, QWidget* parent = nullptr);

protected:
    ServiceOrderDialog* makeDialog(std::shared_ptr<const Service> service) override;
    QCoro::Task<Outcome> send(OrderEntryParties parties, FormValues values, std::string serviceId) override;
};

// Emptying its field keeps the chosen service; only a choice replaces it.
class RadiologyOrderCreate : public ServiceOrderPanel {
    Q_OBJECT
public:
    explicit RadiologyOrderCreate(OrderPanelInputs inputs, QWidget* parent = nullptr);

protected:
    ServiceOrderDialog* makeDialog(std::shared_ptr<const Service> service) override;
    QCoro::Task<Outcome> send(OrderEntryParties parties, FormValues values, std::string serviceId) override;
};

} // namespace his
