#pragma once

// The quick registration drawer: 800 pixels at the window's right edge, the form of the holder's
// fields and the button that registers. It closes with the created patient.

#include <functional>
#include <optional>

#include <QCoroTask>

#include "core/patient/patient.h"
#include "core/patient/quick_registration_controller.h"
#include "ui/common/drawer_surface.h"

class QHBoxLayout;
class QScrollArea;

namespace his {

class AppDatePicker;
class AppFormDropdown;
class AppFormField;
class AppSolidButton;
class FormScope;
class TextController;

class QuickRegistrationDrawer : public DrawerSurface, public QuickRegistrationView {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;

    // dismissible: whether a press outside closes it.
    QuickRegistrationDrawer(QWidget* parent, bool dismissible);
    ~QuickRegistrationDrawer() override;

    // Opens the drawer and answers the created patient, or nothing.
    static QCoro::Task<std::optional<Patient>> open(QWidget* parent, bool dismissible);

    QuickRegistrationController& controller() { return controller_; }
    // Runs with the created patient just before the drawer closes.
    void setOnCreated(std::function<void(const Patient&)> onCreated) { onCreated_ = std::move(onCreated); }

    bool validateForm() override;
    void closeDrawer(const std::optional<Patient>& created) override;
    QCoro::Task<void> showSuccess(const QString& text) override;
    QCoro::Task<void> showError(const QString& text) override;
    QCoro::Task<std::optional<bool>> confirm(const QString& title, const QString& message) override;
    void openTab(const std::string& title, const std::string& path, const Json& extra) override;

private:
    QWidget* buildForm(QWidget* parent);
    void buildButtonRow(QWidget* body);
    // One row of the body with 8 pixels at the sides and 16 beneath; its cells are made in the
    // line's widget.
    QHBoxLayout* renderFormItem(QWidget* body);
    TextController* bindText(AppFormField* field, void (QuickRegistrationController::*set)(const QString&));
    void render();

    QuickRegistrationController controller_;
    FormScope* form_;
    TextController *lastName_, *firstName_, *nationalId_, *age_, *phone_, *email_;
    AppFormDropdown* foreign_ = nullptr;
    AppFormDropdown* gender_ = nullptr;
    AppFormField* phoneField_ = nullptr;
    AppDatePicker* birthDate_ = nullptr;
    std::function<void(const Patient&)> onCreated_;
};

} // namespace his
