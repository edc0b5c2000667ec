#pragma once

// The logged practitioner's own page: photo, name, specialities and code; his services; his
// service packages with adding, editing and deleting; the prescription packages with deleting;
// the signature with its upload; and the workstation settings card at the bottom.

#include <optional>

#include <QCoroTask>
#include <QWidget>

#include "core/lookup/practitioner_profile_state.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace his {

class AppTable;
class LocalConfig;
class ProfileImageUpload;
class RebuildHost;
class SharedPref;
class SideBarProvider;

class PractitionerProfileScreen : public QWidget, public PractitionerProfileView {
    Q_OBJECT
public:
    // `pref` holds the workstation settings; `sideBar` (may be null) takes a new sidebar colour.
    PractitionerProfileScreen(SharedPref& pref, SideBarProvider* sideBar, QWidget* parent = nullptr);
    ~PractitionerProfileScreen() override;

    PractitionerProfileState& state() { return state_; }
    QStackedWidget* pages() const { return pages_; }
    QWidget* loadingPage() const { return loading_; }
    QWidget* notFoundPage() const { return notFound_; }
    QScrollArea* profilePage() const { return scroll_; }
    LocalConfig* localConfig() const { return config_; }

    // The parts of the loaded profile (null until it is shown).
    ProfileImageUpload* photo() const;
    QLabel* nameLabel() const;
    QLabel* specialitiesLabel() const;
    QLabel* codeLabel() const;
    AppTable* servicesTable() const;
    AppTable* packagesTable() const;
    AppTable* prescriptionsTable() const;
    QAbstractButton* addPackageButton() const;
    QAbstractButton* uploadButton() const;
    // The signature's picture, or the placeholder when there is none.
    QWidget* signatureView() const;

    // Picks a signature file and uploads it.
    QCoro::Task<void> chooseFile();
    QCoro::Task<std::optional<bool>> openPackageDialog(std::optional<PractitionerPackageService> package) override;

private:
    void render();
    QWidget* buildCards(QWidget* parent);
    QWidget* headerCard(const Practitioner& practitioner, QWidget* parent);
    QWidget* servicesCard(const Practitioner& practitioner, QWidget* parent);
    QWidget* packagesCard(QWidget* parent);
    QWidget* prescriptionsCard(QWidget* parent);
    QWidget* signatureCard(const Practitioner& practitioner, QWidget* parent);
    template <class T> T* find(const char* name) const;

    PractitionerProfileState state_;
    QStackedWidget* pages_;
    QWidget* loading_;
    QWidget* notFound_;
    QScrollArea* scroll_;
    RebuildHost* cards_;
    LocalConfig* config_;
    int revision_ = 0;
};

} // namespace his
