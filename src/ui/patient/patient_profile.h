#pragma once

// One registered patient's profile: the header (or the loading animation) over six kept-alive
// tabs: the demographic form with the address and contact tables and Verify/Edit/Save, the
// emergency contacts, the visit history, the appointment history, billing and the audit log.
// A page of "/patient-profile/:id", or the body of PatientProfileDialog.

#include <functional>
#include <optional>

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/app/registry/patient_profile_controller.h"
#include "core/lookup/patient_provider.h"
#include "ui/common/modal_surface.h"
#include "ui/frame/screen_registry.h"

class QVBoxLayout;

namespace his {

class AppSolidButton;
class AppOutlinedButton;
class EncounterTable;
class PatientProfileHeader;
class PatientKeyedPage;
class ProfileForm;
class RebuildHost;
class TabsWidget;

class PatientProfile : public QWidget, public RoutedWith<RecordIdArgs>, private PatientProfileView {
    Q_OBJECT
public:
    struct Options {
        QString id;  // "": nothing is loaded
        bool startEditing = false;
        std::function<void(const Patient&)> onProfileSaved;
        bool inDialog = false;
        std::function<void()> closeDialog;  // in a dialog: closes it
    };
    explicit PatientProfile(Options options, QWidget* parent = nullptr);

    void setPatientId(const QString& id);

    PatientProfileController& controller() { return controller_; }
    PatientProvider& provider() { return provider_; }
    TabsWidget* tabs() const { return tabs_; }
    // The header, or null while loading.
    PatientProfileHeader* header() const;
    QWidget* loadingAnimation() const { return loading_; }
    // The demographic tab's parts; null before a patient is loaded.
    ProfileForm* form() const;
    AppSolidButton* saveButton() const;
    AppOutlinedButton* editButton() const;
    AppOutlinedButton* verifyButton() const;

private:
    // The route shown again with another id: that patient is loaded.
    void updateArgs(const RecordIdArgs& args) override;
    void finish(const Patient& patient) override;
    void renderHeader();
    void rebuildPatientPages();
    QWidget* demographicPage(QWidget* parent);
    QWidget* demographicContent(QWidget* parent);
    QWidget* buttonRow(QWidget* parent);
    QWidget* patientPage(QWidget* parent, std::function<QWidget*(QWidget*)> make);

    Options options_;
    PatientProvider provider_;
    PatientProfileController controller_;
    QVBoxLayout* headerSlot_;
    QPointer<PatientProfileHeader> header_;
    QPointer<QWidget> loading_;
    TabsWidget* tabs_;
    QPointer<PatientKeyedPage> clinical_;
    QPointer<PatientKeyedPage> log_;
    int pageRevision_ = 0;
    int shownPatientRevision_ = 0;
    bool shownEditing_ = false;
    std::vector<QPointer<RebuildHost>> patientPages_;
    QPointer<ProfileForm> form_;
    QPointer<AppSolidButton> save_;
    QPointer<AppOutlinedButton> edit_;
    QPointer<AppOutlinedButton> verify_;
};

// The profile in a rounded dialog; answers the saved (or status-changed) patient, nothing when
// closed otherwise.
class PatientProfileDialog : public ModalSurface {
    Q_OBJECT
public:
    PatientProfileDialog(QWidget* parent, PatientProfile::Options options);
    PatientProfile* profile() const { return profile_; }
    static QCoro::Task<std::optional<Patient>> open(QWidget* parent, PatientProfile::Options options);

protected:
    void hostResized(const QSize& size) override;

private:
    PatientProfile* profile_;
    std::optional<Patient> saved_;
};

} // namespace his
