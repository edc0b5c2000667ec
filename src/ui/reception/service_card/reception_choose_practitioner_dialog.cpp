/*
 * Lets the user pick who performs one service and when, and hands the result back through state_.
 * The constructor lays out the fixed boxes once, then render() fills them. Each dropdown, tab,
 * picker or checkbox edit goes to state_, whose changed signal runs render() again, so widgets
 * follow the state and not each other. The dropdown row is rebuilt on each pass, while the picker
 * and the service summary stay until the key they were built for changes.
 */
#include "ui/reception/service_card/reception_choose_practitioner_dialog.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/appointment/appointment_slot.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/appointment/booking/appointment_time.h"
#include "ui/appointment/booking/appointment_time_slots.h"
#include "ui/appointment/booking/booking_patient_tile.h"
#include "ui/appointment/booking/selected_info.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Taking an item out of the layout makes this loop its owner, hence the delete. The widget goes by
// deleteLater() because a render can start from that widget's own callback, which must be able to
// finish.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

// Fills just the field that matches the alternative held. The last branch uses std::get, which
// throws for anything but a Location, so a new kind of performer needs its own branch.
AppointmentTimeOwner ownerOf(const Performer& performer) {
    AppointmentTimeOwner owner;
    if (const auto* p = std::get_if<Practitioner>(&performer)) owner.practitioner = *p;
    else if (const auto* e = std::get_if<Equipment>(&performer)) owner.equipment = *e;
    else owner.location = std::get<Location>(performer);
    return owner;
}

} // namespace HIS_LOCAL
} // namespace

// Member order matters here: state_ is declared before service_, so it copies the pointer before
// service_ moves it away. A null service becomes an empty Service, which lets the code below
// dereference service_ unchecked.
ReceptionChoosePractitionerDialog::ReceptionChoosePractitionerDialog(QWidget* parent, std::shared_ptr<const Service> service,
                                                                     OnSave onSave, std::optional<Patient> patient,
                                                                     bool isEquipment)
    : DivavEduvAlertDialog(parent, translate("Choose")),
      state_({service, isEquipment, std::move(onSave)}, nullptr),
      service_(service ? std::move(service) : std::make_shared<const Service>()) {
    setObjectName(QStringLiteral("receptionChoosePractitionerDialog"));
    setBarrierDismissible(true);
    auto* content = new QWidget(body());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // Started before the tabs are read and before changed is connected, so a signal sent during
    // start() cannot reach render() while its boxes are still missing.
    state_.start();
    if (!state_.tabs().empty()) {
        tabBar_ = new QTabBar(content);
        tabBar_->setObjectName(QStringLiteral("choosePractitionerTabs"));
        for (const QString& tab : state_.tabs()) tabBar_->addTab(translate(tab));
        tabBar_->setCurrentIndex(state_.tabIndex());
        // Connected after the first index is set, so that selection is not passed to state_ as a
        // tap.
        connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) { state_.onTabTab(index); });
        column->addWidget(tabBar_);
    }
    row_ = new QWidget(content);
    rowLayout_ = new QVBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row_);
    pickerBox_ = new QWidget(content);
    auto* pickerLayout = new QVBoxLayout(pickerBox_);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pickerBox_);
    infoBox_ = new QWidget(content);
    auto* infoLayout = new QVBoxLayout(infoBox_);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(infoBox_);
    // An unset emd counts as false. These cards are built once, outside render().
    if (service_->emd == std::optional<bool>(true)) {
        const std::optional<std::string> nationalityId = patient ? patient->nationalityId : std::nullopt;
        column->addWidget(new InsuranceInfoCard(nationalityId, [this](bool insured) { state_.setHasInsurance(insured); }, content));
        column->addWidget(new EmdInfoCard(patient, content));
    }
    addChild(content);

    auto* cancel = new AppSolidButton(translate("Cancel"), [this]() -> QCoro::Task<void> {
        leave();
        co_return;
    }, this);
    cancel->setObjectName(QStringLiteral("choosePractitionerCancel"));
    auto* save = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        // When save() returns false the dialog stays open.
        if (state_.save()) leave();
        co_return;
    }, this);
    save->setObjectName(QStringLiteral("choosePractitionerSave"));
    cancel_ = cancel;
    save_ = save;
    setActions({cancel, save});
    // Connected last, since render() uses the boxes, both layouts and save_ without null checks.
    connect(&state_, &ChoosePractitionerState::changed, this, &ReceptionChoosePractitionerDialog::render);
    render();
}

// May be null: the row exists only for equipment or on tab 1, and the QPointer empties itself once
// the old dropdown is really deleted.
AppDropdown* ReceptionChoosePractitionerDialog::performerDropdown() const { return performer_; }
AppDropdown* ReceptionChoosePractitionerDialog::specialityDropdown() const { return speciality_; }
AppointmentTime* ReceptionChoosePractitionerDialog::picker() const { return picker_; }
SelectedServiceInfo* ReceptionChoosePractitionerDialog::serviceInfo() const { return info_; }

void ReceptionChoosePractitionerDialog::render() {
    // The performer and speciality dropdowns.
    HIS_LOCAL::clear(rowLayout_);
    if (state_.isEquipment() || state_.tabIndex() == 1) {
        auto* line = new QWidget(row_);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        AppDropdown::Options po;
        po.label = translate(state_.isEquipment() ? "Equipment" : "Doctor");
        po.selectedValue = state_.selectedValue();
        po.width = 250;
        performer_ = new AppDropdown(state_.performerItems(),
                                     [this](const std::optional<QString>& v) { state_.choosePerformer(v); }, po, nullptr, line);
        performer_->setObjectName(QStringLiteral("choosePractitionerPerformer"));
        AppDropdown::Options so;
        so.label = translate("Search_specialty");
        so.required = true;
        so.selectedValue = state_.specialityId() ? std::optional<QString>(QString::fromStdString(*state_.specialityId()))
                                                 : std::nullopt;
        so.enabled = state_.specialityItems().size() >= 2;
        so.width = 250;
        speciality_ = new AppDropdown(state_.specialityItems(),
                                      [this](const std::optional<QString>& v) { state_.chooseSpecialty(v); }, so, nullptr, line);
        speciality_->setObjectName(QStringLiteral("choosePractitionerSpeciality"));
        speciality_->setEnabled(so.enabled);
        h->addWidget(performer_);
        h->addWidget(speciality_);
        h->addStretch(1);
        rowLayout_->addWidget(line);
    }
    // The state can differ from the bar. Signals are blocked so that following it does not call
    // onTabTab() again.
    if (tabBar_ && tabBar_->currentIndex() != state_.tabIndex()) {
        const QSignalBlocker block(tabBar_);
        tabBar_->setCurrentIndex(state_.tabIndex());
    }

    // The picker, made afresh for each performer.
    const std::optional<Performer>& selected = state_.selected();
    // The key joins the kind's variant index and the id, so two kinds sharing id 7 stay apart as
    // "0:7" and "1:7". A performer without an id gives no key and so no picker.
    const std::optional<std::string> id = selected ? performerId(*selected) : std::nullopt;
    const std::optional<std::string> kindAndId =
        id ? std::optional<std::string>(std::to_string(selected->index()) + ":" + *id) : std::nullopt;
    if (kindAndId != pickerFor_) {
        pickerFor_ = kindAndId;
        HIS_LOCAL::clear(pickerBox_->layout());
        // Reset by hand, as clear() only schedules the deletion and picker() would go on returning
        // the outgoing widget.
        picker_ = nullptr;
        if (kindAndId) {
            AppointmentTimeState::Options o;
            o.owner = HIS_LOCAL::ownerOf(*selected);
            o.showSlot = true;
            o.showQueue = !std::holds_alternative<Location>(*selected);
            o.queueBaseType = "OUTPATIENT";
            o.onSelectedSlot = [this](const AppointmentSlot& slot) { state_.chooseSlot(slot.toJson()); };
            o.onSelectedQueue = [this](const DateTime& day, const QueueRoom& room) { state_.chooseQueue(day, room.toJson()); };
            picker_ = new AppointmentTime(std::move(o), true, pickerBox_);
            picker_->setObjectName(QStringLiteral("choosePractitionerPicker"));
            pickerBox_->layout()->addWidget(picker_);
        }
    }

    // The service summary, rebuilt when its EMD box changes.
    const std::optional<bool> emd = state_.showEmdCheckBox() ? std::optional<bool>(state_.byEmdChecked()) : std::nullopt;
    // No value means no checkbox, otherwise its tick, so ticking turns false into true and
    // rebuilds. The info_ test covers the first pass, when a hidden checkbox equals the initial
    // infoEmd_.
    if (!info_ || emd != infoEmd_) {
        infoEmd_ = emd;
        HIS_LOCAL::clear(infoBox_->layout());
        SelectedServiceInfo::Options o;
        o.service = *service_;
        o.emd = state_.byEmdChecked();
        if (state_.showEmdCheckBox()) o.onChangeEmd = [this](bool checked) { state_.setByEmd(checked); };
        info_ = new SelectedServiceInfo(std::move(o), infoBox_);
        info_->setObjectName(QStringLiteral("choosePractitionerService"));
        infoBox_->layout()->addWidget(info_);
    }
    save_->setEnabled(state_.canSave());
}

} // namespace his

#include "moc_reception_choose_practitioner_dialog.cpp"
