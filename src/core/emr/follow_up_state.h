#pragma once

// The state of the follow-up visit dialog: the signed-in practitioner's services, the chosen
// service and time, and the registration of the follow-up visit with its one order line.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/app/form/form_values.h"
#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/directory/service.h"
#include "core/net/load_slot.h"

namespace his {

class EmrProvider;
struct CreateBodyMultipleOrder;

// What the state needs of its dialog.
class FollowUpView {
public:
    virtual ~FollowUpView() = default;
    // Closes the dialog after the visit was created.
    virtual void closeCreated() = 0;
};

class FollowUpState : public QObject {
    Q_OBJECT
public:
    static constexpr int kServicePageSize = 100;
    enum Tab { location = 0, doctor = 1 };

    struct Inputs {
        std::string patientId;
        std::optional<std::string> specialityId;
        bool emd = false;
        // The record's holder: its visit id and loaded visit give the parent and the episode.
        QPointer<EmrProvider> record;
        // Runs after the visit was created, also when the dialog has been closed meanwhile.
        std::function<void()> onCreated;
    };

    FollowUpState(Inputs inputs, FollowUpView* view, QObject* parent = nullptr);

    // The services search: "id" EQ the signed-in practitioner over "practitioners", 100 a page.
    static BaseFilter servicesFilter(const std::string& practitionerId);

    const std::vector<Service>& services() const { return services_; }
    const std::optional<Service>& selectedService() const { return selectedService_; }
    // {"type": "slot", the slot's keys...} or {"type": "queue", "date", the room's keys...}; empty
    // when no time is chosen.
    const FormValues& selectedTime() const { return selectedTime_; }
    bool isSaving() const { return isSaving_; }
    bool servicesLoading() const { return servicesLoading_; }
    int tab() const { return tab_; }
    // What the picker is made for: a new value restarts it.
    std::string pickerIdentity() const;

    QCoro::Task<void> loadServices();
    // A dropdown value (a service's JSON text); none clears the choice.
    void chooseService(const std::optional<QString>& value);
    void setTab(int tab);
    void chooseSlot(const Json& slot);
    void chooseQueue(const DateTime& date, const Json& room);
    // The picker started again or took its choice back.
    void clearTime();

    // The body Save sends; nothing without a service.
    std::optional<CreateBodyMultipleOrder> body() const;
    QCoro::Task<void> save();

signals:
    void changed();

private:
    Inputs inputs_;
    FollowUpView* view_;
    std::vector<Service> services_;
    std::optional<Service> selectedService_;
    FormValues selectedTime_;
    bool isSaving_ = false;
    bool servicesLoading_ = false;
    int tab_ = location;
    LoadSlot services_slot_{this};
    LoadSlot saving_{this};
};

} // namespace his
