#pragma once

// The record screen's header: the patient card, then a band with one wrapping flow of the visit's
// actions, its status chip, the visit controls and the encounter counter, each 24 px high. It
// rebuilds from the record state; the counter survives a rebuild until a status change raises
// the counter version.

#include <functional>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "core/emr/emr_counter_state.h"
#include "core/emr/emr_header_controls.h"
#include "core/emr/emr_header_state.h"
#include "ui/common/app_buttons.h"

class QHBoxLayout;

namespace his {

class EmrNurseInfo;
class EmrProvider;
class FlowLayout;
class SimpleProfileCard;

// "HH:MM:SS" of the counter; an empty box for record kinds other than outpatient.
class EmrCounter : public QLabel {
    Q_OBJECT
public:
    EmrCounter(EmrProvider& record, bool shown, QWidget* parent = nullptr);
    EmrCounterState& state() { return state_; }
    bool isAlert() const { return state_.isAlert(); }

private:
    void render();
    EmrCounterState state_;
    bool shown_;
};

// The red "End_visit" button: ends the visit through the header's state, over `screen`.
class EmrEndVisitBtn : public AppSolidButton {
    Q_OBJECT
public:
    EmrEndVisitBtn(EmrHeaderState& header, QWidget* screen, QWidget* parent = nullptr);
};

class EmrHeader : public QWidget {
    Q_OBJECT
public:
    EmrHeader(EmrProvider& record, std::function<void(int)> onSelectExplorerTab,
              std::vector<QPointer<QWidget>> headerActions, QWidget* parent);

    EmrHeaderState& state() { return state_; }
    EmrCounter* counter() const { return counter_; }
    SimpleProfileCard* profileCard() const { return card_; }
    EmrNurseInfo* nurseInfo() const;
    // The controls shown now, in their order, by objectName (tests).
    QStringList shownControls() const;

    void render();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* control(EmrHeaderControl c);
    QWidget* button(EmrHeaderControl c, const char* label, std::function<void()> onPressed, bool outlined = true);
    void renderCard(EMRType kind);
    EMRType kind() const;

    QPointer<EmrProvider> record_;
    std::function<void(int)> onSelectExplorerTab_;
    std::vector<QPointer<QWidget>> headerActions_;
    EmrHeaderState state_;
    SimpleProfileCard* card_ = nullptr;
    QWidget* band_ = nullptr;
    QWidget* actionArea_ = nullptr;
    FlowLayout* actions_ = nullptr;
    QWidget* visitGroup_ = nullptr;  // the status chip and the visit controls, the flow's last item
    QHBoxLayout* visitRow_ = nullptr;
    std::vector<QPointer<QWidget>> built_;
    QPointer<EmrCounter> counter_;
    int counterVersion_ = -1;
    QPointer<QWidget> sickLeave_;
    QPointer<EmrNurseInfo> nurse_;
};

} // namespace his
