#pragma once

// The reception's service card over its cart: the catalogue tabs, the search and its results (or
// the user's packages), the chosen services by group with their performers, the total and the
// save. The package dialog uses it as a picker; the clinical record orders for its open visit.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/patient/patient.h"
#include "core/reception/lc_added_service.h"
#include "core/reception/select_service_provider.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace his {

class AppInputField;
class AppSwitch;
class AppTextButton;
class TextController;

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
    // The package dialog's picker: the laboratory and radiology tabs, no save.
    SelectServiceCard(std::vector<LcAddedService> services, OnChanged onChanged, QWidget* parent = nullptr);
    // Ordering from the record for its open visit.
    SelectServiceCard(SelectServiceCardRecordOrder order, QWidget* parent = nullptr);
    const std::optional<SelectServiceCardRecordOrder>& recordOrder() const { return recordOrder_; }
    SelectServiceProvider& cart() { return *cart_; }
    // Null in the picker; hidden while the cart is empty or busy.
    QAbstractButton* saveButton() const { return save_; }
    const std::vector<QString>& tabKeys() const { return tabKeys_; }
    AppInputField* searchField() const { return search_; }
    // The pay-separately switch, null where it is not offered.
    AppSwitch* paySeparateSwitch() const { return paySeparate_; }

    std::vector<LcAddedService> services() const { return cart_->allServices(); }
    void chooseTab(const QString& tab);
    // Adds a catalogue service as the card does (a patient is needed outside the picker).
    void addService(const Service& service);
    // Removes the entry at a position of the whole list.
    void removeService(int position);
    // Opens the performer dialog of the entry at a position of the whole list.
    void choosePerformer(int position);
    // The performer dialog last opened, while it is shown.
    QWidget* performerDialog() const { return performerDialog_; }

private:
    struct Setup {
        SelectServiceProvider::Settings settings;
        std::function<std::optional<Patient>()> patient;
        bool offerPaySeparate = false;
    };
    SelectServiceCard(Setup setup, std::optional<SelectServiceCardRecordOrder> order, QWidget* parent);
    void renderCatalogue();
    void renderCart();

    std::optional<SelectServiceCardRecordOrder> recordOrder_;
    std::function<std::optional<Patient>()> patient_;
    bool packageMode_ = false;
    SelectServiceProvider* cart_;
    std::vector<QString> tabKeys_;
    std::vector<AppTextButton*> tabs_;
    TextController* searchText_;
    AppInputField* search_;
    AppSwitch* paySeparate_ = nullptr;
    QLabel* totalCount_;
    QLabel* totalPrice_;
    QScrollArea* catalogueScroll_;
    QVBoxLayout* catalogue_;
    QVBoxLayout* lines_;
    QAbstractButton* save_ = nullptr;
    QPointer<QWidget> performerDialog_;
};

} // namespace his
