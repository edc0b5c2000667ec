#pragma once

// The choice of who performs one cart service and when: a doctor, a device or the service's
// room, then a slot or a queue place, handed back as the performer and the booking map.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/reception/lc_added_service.h"

namespace his {

class ChoosePractitionerState : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<const Service> service;
        bool isEquipment = false;
        std::function<void(const Performer&, const FormValues&)> onSave;
    };
    explicit ChoosePractitionerState(Options options, QObject* parent = nullptr);

    // The tabs, the service's room and the first performer search.
    void start();
    QCoro::Task<void> searchPractitioner();
    QCoro::Task<void> searchEquipment();
    QCoro::Task<void> getSpecialties(std::vector<std::string> ids);
    void chooseSpecialty(const std::optional<QString>& id);
    // The performer dropdown's value: a record's JSON text, or nothing.
    void choosePerformer(const std::optional<QString>& value);
    void onTabTab(int index);
    // A slot's JSON, or a day and a queue room's JSON.
    void chooseSlot(const Json& slot);
    void chooseQueue(const DateTime& day, const Json& room);
    void setByEmd(bool checked);
    void setHasInsurance(bool insured);
    bool showEmdCheckBox() const;
    bool canSave() const { return selected_ && performerId(*selected_) && !booking_.empty(); }
    // Hands the choice over; false (nothing done) without a performer or a booking.
    bool save();

    bool isEquipment() const { return options_.isEquipment; }
    const std::vector<QString>& tabs() const { return tabs_; }
    int tabIndex() const { return tabIndex_; }
    const std::optional<Performer>& selected() const { return selected_; }
    const std::vector<DropdownItem>& performerItems() const { return performerItems_; }
    const std::vector<DropdownItem>& specialityItems() const { return specialityItems_; }
    const std::optional<std::string>& specialityId() const { return specialityId_; }
    const FormValues& booking() const { return booking_; }
    bool byEmdChecked() const { return byEmdChecked_; }
    // The selected performer as the dropdown holds it, nothing for none or a room.
    std::optional<QString> selectedValue() const;

signals:
    void changed();

private:
    void selectServiceLocation();
    void select(std::optional<Performer> performer);

    Options options_;
    std::vector<QString> tabs_;
    int tabIndex_ = 0;
    std::optional<Performer> selected_;
    std::vector<DropdownItem> performerItems_;
    std::vector<DropdownItem> specialityItems_;
    FormValues booking_;
    std::optional<std::string> specialityId_;
    bool byEmdChecked_ = false;
    bool hasInsurance_ = false;
    LoadSlot performers_{this};
    LoadSlot specialities_{this};
};

} // namespace his
