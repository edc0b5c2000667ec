#pragma once

// The full registration panel: the profile header, the demographic form, the insurance-cover
// result, the addresses, contacts, relatives, emergency contacts and insurance rows in one
// scrolling column, with "Clear" and "Register" on their own row under it and a busy layer over
// everything while a save runs. Opened as the "/register-patient" page, in a side drawer or
// embedded with starting values.

#include <optional>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/app/registry/patient_registration_controller.h"
#include "core/patient/patient.h"

class QLabel;
class QScrollArea;

namespace his {

class AppFullScreenLoader;
class AppOutlinedButton;
class AppSolidButton;
class FormScope;
class PatientProfileHeader;
class ProfileForm;
class RebuildHost;

class CreateProfileDrawer : public QWidget, public PatientRegistrationView {
    Q_OBJECT
public:
    struct Options {
        PatientRegistrationOptions registration;
        int columnCount = 4;  // demographic fields per row
    };

    explicit CreateProfileDrawer(Options options, QWidget* parent = nullptr);
    ~CreateProfileDrawer() override;

    // The panel in a dismissible side drawer (60 % of a window wider than 800, else 90 %);
    // answers the last patient it created before it closed, or nothing.
    static QCoro::Task<std::optional<Patient>> openInDrawer(QWidget* parent, Options options);

    PatientRegistrationController& controller() { return controller_; }
    PatientProfileHeader* header() const;
    ProfileForm* profileForm() const;
    QScrollArea* scrollArea() const { return scroll_; }
    // The width the panel needs to show its page without scrolling sideways.
    int fullWidth() const;
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* registerButton() const { return register_; }
    AppFullScreenLoader* loader() const { return loader_; }

    // Opens the citizen-data download for the typed numbers; its patient is merged.
    QCoro::Task<void> onHurDownload();

    QStringList validateForm() override;
    void resetForm() override;

private:
    QWidget* buildPage(QWidget* parent);
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildForm(QWidget* parent);
    QWidget* buildValidity(QWidget* parent);
    QWidget* buildInsurance(QWidget* parent);
    void render();
    void renderForm();
    // Tab walks the page from top to bottom, then the buttons.
    void chainKeys();

    Options options_;
    PatientRegistrationController controller_;
    FormScope* formScope_;
    QScrollArea* scroll_;
    RebuildHost* page_;
    QPointer<RebuildHost> header_, form_, validity_;
    int headerRevision_ = 0, validityRevision_ = 0;
    // The holder's form revision the inputs show, and whether the form built is a foreigner's.
    int formShown_ = 0;
    bool formForeign_ = false;
    QWidget* buttons_;
    AppOutlinedButton* clear_;
    AppSolidButton* register_ = nullptr;
    AppFullScreenLoader* loader_;
    // What the header and the validity line were last built from.
    struct HeaderInputs {
        std::optional<QString> category;
        bool isForeign = false;
        bool isConsent = false;
        bool operator==(const HeaderInputs&) const = default;
    } headerInputs_;
    std::optional<QString> validityShown_;
};

} // namespace his
