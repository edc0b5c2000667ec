#pragma once

// The reception's service cart: the catalogue search by tab, the chosen services grouped by kind
// with their performers and extra fields, the total, and the save that registers a visit (then
// waits until all its lines are booked) or adds lines to an open visit.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/base/money.h"
#include "core/net/load_slot.h"
#include "core/orders/emd_records.h"
#include "core/orders/order_bodies.h"
#include "core/reception/lc_added_service.h"

namespace his {

class DelayTimer;

class SelectServiceProvider : public QObject {
    Q_OBJECT
public:
    using SavedLists = std::map<std::string, std::vector<Json>>;
    struct Settings {
        std::function<std::string()> getPatientId;
        std::optional<std::string> visitId;
        std::optional<std::string> specialityId;
        std::optional<std::string> parentId;
        std::optional<std::string> fromBaseType;
        bool isOrder = false;
        bool emd = false;
        bool packageMode = false;
        std::function<void(const std::vector<LcAddedService>&)> onChanged;
        std::function<void(const std::string& visitId, const SavedLists&)> onSave;
        std::vector<LcAddedService> services;
        // The logged user's practitioner, for the "My_packages" tab.
        std::function<std::optional<std::string>()> loggedPractitionerId;
        std::chrono::milliseconds pollInterval{1000};
        int maxAnswers = 30;
    };
    using Groups = std::vector<std::pair<std::string, std::vector<LcAddedService>>>;

    static constexpr const char* kProductGroup = "Product";
    static constexpr const char* kPackagesTab = "My_packages";
    static constexpr int kPageSize = 20;

    explicit SelectServiceProvider(Settings settings, QObject* parent = nullptr);
    ~SelectServiceProvider() override;
    const Settings& settings() const { return settings_; }

    // Catalogue.
    const std::vector<Service>& services() const { return services_; }
    const std::vector<PractitionerPackageService>& packages() const { return packages_; }
    bool isLoading() const { return isLoading_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    const std::string& serviceBaseType() const { return serviceBaseType_; }
    int page() const { return page_; }
    int totalCount() const { return totalCount_; }
    const QString& searchText() const { return searchText_; }
    // Every change of the text searches 500 ms after the last one.
    void setSearchText(const QString& text);
    // The newest search wins; a further page is asked only while nothing loads.
    QCoro::Task<void> searchServices(QString text, bool loadMore = false);
    void setServiceBaseType(const std::string& tab);
    QCoro::Task<void> searchServicePackages();
    // The filter of a catalogue search (text, tab, page).
    static BaseFilter catalogueFilter(const QString& text, const std::string& tab, int page);

    // Cart.
    const Groups& addedServices() const { return groups_; }
    bool isAdded(const std::optional<std::string>& serviceId) const;
    std::vector<LcAddedService> allServices() const;
    void addService(LcAddedService entry);
    // Every service of the package, one entry of quantity 1 each.
    void addPackage(const PractitionerPackageService& package);
    void removeService(int index, const std::string& groupKey, const std::optional<std::string>& serviceId);
    Money getTotal() const;
    void updatePerformer(const LcAddedService& entry, Performer performer, FormValues body);
    const std::optional<std::string>& mainAppointmentServiceId() const { return mainServiceId_; }
    void updateMainAppointmentServiceId(const std::optional<std::string>& id);
    bool paySeparate() const { return paySeparate_; }
    void togglePaySeparate(std::optional<bool> value);
    const DateTime& scheduledDate() const { return scheduledDate_; }
    void onChangeAllScheduledDate(const DateTime& date);
    bool labAllAsap() const;
    void labAllAsapChange(std::optional<bool> value);
    void onChangeLabPriority(int index, bool urgent);
    void onChangeLabAdditional(int index, const FormValues& values);
    void onChangeRadiologyAdditional(int index, const FormValues& values);
    void onChangedQuantity(int index, int quantity);
    const EmdHicsExam* getEmdHicsExam(const std::string& code) const;
    const std::map<std::string, EmdHicsExam>& emdHicsExams() const { return emdHicsExams_; }

    // Saving.
    const std::optional<std::string>& visitId() const { return visitId_; }
    int pollTriesLeft() const { return pollTriesLeft_; }
    // The body of a save, or nothing with the refusal's key.
    std::pair<std::optional<CreateBodyMultipleOrder>, QString> saveBody() const;
    QCoro::Task<void> save();
    void clearAll();

    // The group a service goes into.
    static std::string groupKey(const Service& service);

signals:
    void changed();

private:
    QCoro::Task<void> getEmdHicsExams();
    QCoro::Task<void> poll(std::string visitId, Json sent, LoadSlot::Ticket ticket);
    QCoro::Task<void> onError(std::optional<std::string> message, QStringList messages);
    std::vector<LcAddedService>* group(const std::string& key);
    bool addToGroup(const std::string& key, LcAddedService entry);
    void returnServices() const;
    OrderDetailComplete line(const LcAddedService& entry) const;
    void resetVisit();

    Settings settings_;
    std::vector<Service> services_;
    std::vector<PractitionerPackageService> packages_;
    QString searchText_;
    DelayTimer* debounce_;
    bool isLoading_ = false;
    bool isLoadingMore_ = false;
    bool saving_ = false;
    std::string serviceBaseType_;
    std::set<std::string> addedServiceIds_;
    int page_ = 0;
    int totalCount_ = 0;
    Groups groups_;
    std::optional<std::string> mainServiceId_;
    int pollTriesLeft_;
    bool paySeparate_ = false;
    DateTime scheduledDate_;
    std::map<std::string, EmdHicsExam> emdHicsExams_;
    std::optional<std::string> visitId_;
    // A registered visit whose booking timed out, with the body it was registered for.
    std::optional<std::pair<std::string, Json>> keptVisit_;
    LoadSlot search_{this};
    LoadSlot packagesSlot_{this};
    LoadSlot saveSlot_{this};
};

} // namespace his
