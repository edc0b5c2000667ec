#pragma once

// Request bodies of the radiology department.

#include <optional>
#include <string>

#include "core/base/record.h"
#include "core/app/form/form_values.h"
#include "core/base/date_time.h"

namespace his {

// An imaging order; the extra order values are laid over the fixed keys, same keys in place.
struct CreateBodyRadiologyOrder : BaseBody {
    HIS_BODY(CreateBodyRadiologyOrder, BaseBody)
    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> visitId;
    std::optional<std::string> specialityId;
    std::optional<std::string> serviceId;
    std::optional<std::string> parentVisitId;
    std::optional<std::string> organizationId;
    FormValues extra;
};

struct CreateBodyRadiologyStudyReport : BaseBody {
    HIS_BODY(CreateBodyRadiologyStudyReport, BaseBody)
    explicit CreateBodyRadiologyStudyReport(DateTime reportDate) : reportDate(reportDate) {}
    std::optional<std::string> studyId;
    std::optional<std::string> reportText;
    std::optional<std::string> reportedById;
    DateTime reportDate;
};

// "ON_PROGRESS" when a study starts, "FINAL" when it is finished.
struct CreateBodyRadiologyStudyStatus : BaseBody {
    HIS_BODY(CreateBodyRadiologyStudyStatus, BaseBody)
    std::optional<std::string> studyId;
    std::optional<std::string> status;
};

} // namespace his
