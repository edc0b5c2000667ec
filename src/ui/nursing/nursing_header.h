#pragma once

// The top of the nursing workspace: the patient card (unless hidden) and the panel of twelve
// bedside actions. The header saves nothing: each action opens a dialog that does its own
// saving. The ids each action passes are read from the workspace at the moment of the press.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/nursing/bedside_assessment.h"
#include "core/nursing/nursing_provider.h"

namespace his {

class AppCard;
class AppOutlinedButton;
class SimpleProfileCard;

class NursingHeader : public QWidget {
    Q_OBJECT
public:
    NursingHeader(NursingProvider* provider, bool hideProfile, QWidget* parent = nullptr);

    // None when the profile is hidden.
    SimpleProfileCard* profileCard() const { return profile_; }
    AppCard* panel() const { return panel_; }
    // The buttons in panel order.
    const std::vector<AppOutlinedButton*>& buttons() const { return buttons_; }

    // Opens what the action names over the workspace.
    QCoro::Task<void> run(NursingHeaderAction action);

private:
    void render();

    QPointer<NursingProvider> provider_;
    SimpleProfileCard* profile_ = nullptr;
    std::optional<std::string> shownPatientId_;
    AppCard* panel_ = nullptr;
    std::vector<AppOutlinedButton*> buttons_;
};

} // namespace his
