#pragma once

// The state of the practitioner's service-package dialog: the package's name and its services,
// and the save that creates or updates the package.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/directory/practitioner_bodies.h"
#include "core/directory/service.h"
#include "core/net/response_helper.h"
#include "core/reception/lc_added_service.h"
#include "core/store/app_enums.h"

namespace his {

class PractitionerRepoImpl;

class PractitionerPackageState : public QObject {
    Q_OBJECT
public:
    using PractitionerId = std::function<std::optional<std::string>()>;
    // For edit: the package's name and one line of quantity 1 per service of the package.
    PractitionerPackageState(DialogType type, std::optional<PractitionerPackageService> package,
                             PractitionerId practitionerId, PractitionerRepoImpl& repo, QObject* parent = nullptr);

    DialogType dialogType() const { return type_; }
    const QString& name() const { return name_; }
    const std::vector<LcAddedService>& services() const { return services_; }
    // Save is offered only while there are services.
    bool canSave() const { return !services_.empty(); }

    void setName(const QString& name);
    void setServices(std::vector<LcAddedService> services);

    // The body of the save: the name as typed, the services' ids in order, the practitioner.
    CreateBodyPractitionerPackageService body() const;
    // Creates, or for edit updates, the package; what was entered stays whatever the reply.
    QCoro::Task<ResponseHelper<PractitionerPackageService>> save();

signals:
    void changed();

private:
    DialogType type_;
    std::optional<PractitionerPackageService> package_;
    PractitionerId practitionerId_;
    PractitionerRepoImpl& repo_;
    QString name_;
    std::vector<LcAddedService> services_;
};

} // namespace his
