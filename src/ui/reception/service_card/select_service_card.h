#pragma once

// The service card: the catalogue on the left (tabs, search, paged results or the user's
// packages) and the cart on the right (the chosen services by group, each with its performer and
// booking, a date for all, the total and the save). It owns one cart made from its settings; the
// reception's visit creation screen, the clinical record's order dialog and the practitioner
// package dialog embed it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/patient/patient.h"
#include "core/reception/lc_added_service.h"
#include "core/reception/select_service_provider.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QTabBar;
class QVBoxLayout;

namespace his {

class AppCheckbox;
class AppDatePicker;
class AppInputField;
class AppSwitch;
class ServiceEntryTile;
class TextController;

struct SelectServiceCardSettings {
    std::function<void(const std::vector<LcAddedService>&)> onChanged;
    std::function<void(const std::string& visitId, const SelectServiceProvider::SavedLists&)> onSave;
    std::function<std::string()> getPatientId;
    std::function<std::optional<Patient>()> getPatient;
    std::optional<std::string> visitId;
    std::optional<std::string> specialityId;
    std::optional<std::string> parentId;
    std::optional<std::string> fromBaseType;
    bool isOrder = false;
    bool emd = false;
    bool packageMode = false;
    std::vector<LcAddedService> services;
    // Told when the save button is pressed, before the cart saves.
    std::function<void()> onSaveStarted;
};

class SelectServiceCard : public QWidget {
    Q_OBJECT
public:
    using Settings = SelectServiceCardSettings;
    explicit SelectServiceCard(Settings settings, QWidget* parent = nullptr);

    const Settings& settings() const { return settings_; }
    SelectServiceProvider& cart() { return *cart_; }
    const std::vector<QString>& tabKeys() const { return tabKeys_; }
    QTabBar* tabBar() const { return tabBar_; }
    AppInputField* searchField() const { return search_; }
    // The pay-separately switch, null where it is not offered.
    AppSwitch* paySeparateSwitch() const { return paySeparate_; }
    AppDatePicker* dateField() const { return date_; }
    // Null in package mode; shown while the cart holds services and is not busy.
    QAbstractButton* saveButton() const { return save_; }
    // Stands in the save button's place while the cart is busy.
    QWidget* busyMark() const { return busy_; }
    // The catalogue rows and the tiles of the cart, as shown now.
    QList<QWidget*> catalogueRows() const;
    QList<ServiceEntryTile*> tiles() const;
    // The star of the entry at a position of the whole list (null without a performer).
    QAbstractButton* starAt(int position) const;
    // The laboratory group's check-all box, null without laboratory entries.
    AppCheckbox* labAllBox() const { return labAll_; }

    std::vector<LcAddedService> services() const { return cart_->allServices(); }
    void chooseTab(const QString& tab);
    // Adds a catalogue service as a tap on its row does (a laboratory test waits for its
    // definition and, for a pathology test, its request form).
    void addService(const Service& service);
    QCoro::Task<void> add(Service service);
    // Removes the entry at a position of the whole list.
    void removeService(int position);
    // Opens the performer dialog for the entry at a position of the whole list.
    void choosePerformer(int position);
    // The performer dialog last opened, while it is shown.
    QWidget* performerDialog() const { return performerDialog_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTabRow(QVBoxLayout* column);
    QWidget* buildCatalogueCard();
    QWidget* buildCartCard();
    void fitSizes();
    void render();
    void renderCatalogue();
    void renderCart();
    QWidget* catalogueRow(QWidget* parent, const Service& service);
    ServiceEntryTile* tileFor(QWidget* parent, const std::string& group, int index, const LcAddedService& entry);
    void choosePerformerFor(const LcAddedService& entry);
    std::optional<Patient> patient() const;

    Settings settings_;
    SelectServiceProvider* cart_;
    std::vector<QString> tabKeys_;
    QTabBar* tabBar_ = nullptr;
    AppSwitch* paySeparate_ = nullptr;
    TextController* searchText_ = nullptr;
    AppInputField* search_ = nullptr;
    QLabel* totalCount_ = nullptr;
    QLabel* typeHeader_ = nullptr;
    QScrollArea* catalogueScroll_ = nullptr;
    QVBoxLayout* catalogue_ = nullptr;
    QString catalogueShown_;
    AppDatePicker* date_ = nullptr;
    QLabel* totalPrice_ = nullptr;
    QVBoxLayout* groups_ = nullptr;
    std::vector<std::pair<std::string, const Service*>> cartShown_;
    std::size_t examsShown_ = 0;
    std::vector<ServiceEntryTile*> tiles_;
    std::vector<QAbstractButton*> stars_;
    std::vector<QLabel*> groupTitles_;
    AppCheckbox* labAll_ = nullptr;
    QAbstractButton* save_ = nullptr;
    QWidget* busy_ = nullptr;
    QPointer<QWidget> performerDialog_;
};

} // namespace his
