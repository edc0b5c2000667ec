#pragma once

// Bodies that order services for a visit and manage the drug side of care.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/record.h"
#include "core/app/form/form_values.h"
#include "core/orders/service_supply.h"
#include "core/base/date_time.h"

namespace his {

// One order line. Its extra values are flattened into the line's map ahead of the fixed keys.
struct OrderDetailComplete {
    HIS_TABLE(OrderDetailComplete, void)
    // The extra values first, in their order, then the fixed keys.
    Json toJson() const;
    std::optional<std::string> serviceId;
    std::optional<std::string> specialityId;
    std::optional<std::int64_t> quantity;
    std::optional<std::string> practitionerId;
    std::optional<std::string> locationId;
    std::optional<bool> emd;
    FormValues extraFields;
    std::optional<bool> primary;
    std::optional<std::string> basedOnId;
    std::optional<std::string> episodeId;
    std::optional<std::string> fromBaseType;
    std::optional<std::string> equipmentId;
};

// A new visit with its order lines, or lines added to an existing visit.
struct CreateBodyMultipleOrder : BaseBody {
    HIS_BODY(CreateBodyMultipleOrder, BaseBody)
    CreateBodyMultipleOrder(std::vector<OrderDetailComplete> orderDetails, std::optional<std::string> patientId)
        : orderDetails(std::move(orderDetails)), patientId(std::move(patientId)) {}

    std::vector<OrderDetailComplete> orderDetails;
    std::optional<std::string> patientId;
    std::optional<std::string> basedOnId;
    std::optional<bool> emd;
    std::optional<std::string> episodeId;
    std::optional<std::string> parentId;
    std::optional<std::string> serviceId;
    std::optional<std::string> specialityId;
    std::optional<std::string> visitId;
};

// One drug line of a prescription or prescription template, read from a drug row of the form.
struct PrescriptionDrug {
    HIS_TABLE(PrescriptionDrug, void)
    // Form values: "requestedDate" may hold a date-time value or ISO-8601 text.
    static PrescriptionDrug fromJson(const FormValues& values);
    Json toJson() const;

    std::optional<std::int64_t> odooId;
    std::optional<std::string> dose;
    std::optional<std::string> dailyDose;
    std::optional<std::string> frequency;
    std::int64_t duration = 0;
    std::optional<std::string> routeOfAdministration;
    std::optional<std::string> specialInstruction;
    std::optional<DateTime> requestedDate;
    std::optional<std::string> stopType;
    std::optional<DateTime> stopDate;
    std::optional<std::string> priority;
    std::optional<std::string> prnTermOfUse;
    std::optional<std::string> infuseOver;
    std::optional<std::string> infuseRate;
    std::optional<std::string> infuseVolume;
    std::optional<std::string> drugPrescriptionType;
    std::optional<DateTime> endDate;
    std::optional<std::string> id;
    std::optional<std::int64_t> groupNumber;
    std::optional<std::string> serviceId;
};

struct CreateBodyPrescription : BaseBody {
    HIS_BODY(CreateBodyPrescription, BaseBody)
    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> visitId;
    std::vector<PrescriptionDrug> drugs;
    std::optional<std::string> baseType;
    std::optional<std::string> admissionId;
};

// A named prescription template.
struct CreateBodyPrescriptionPackage : BaseBody {
    HIS_BODY(CreateBodyPrescriptionPackage, BaseBody)
    std::optional<std::string> name;
    std::optional<std::string> practitionerId;
    std::optional<std::string> description;
    std::vector<PrescriptionDrug> drugs;
};

struct CreateBodyDeleteOrderDetails : BaseBody {
    HIS_BODY(CreateBodyDeleteOrderDetails, BaseBody)
    std::optional<std::string> visitId;
    std::vector<std::string> details;
};

struct CreateBodyCancelOrderDetail : BaseBody {
    HIS_BODY(CreateBodyCancelOrderDetail, BaseBody)
    std::optional<std::string> reason;
    std::vector<std::string> ids;
};

struct CreateBodyServiceSupply : BaseBody {
    HIS_BODY(CreateBodyServiceSupply, BaseBody)
    std::optional<std::string> serviceId;
    std::vector<ServiceSupply> supplies;
};

// The outcome of one planned medication administration.
struct CreateBodyProductUsage : BaseBody {
    HIS_BODY(CreateBodyProductUsage, BaseBody)
    std::optional<std::string> usedBy;
    std::optional<std::string> usedBodySite;
    std::optional<bool> isDisposed;
    std::optional<std::string> witness;
    std::optional<std::string> sideEffect;
    std::optional<std::string> status;
    std::optional<std::string> note;
};

struct CreateBodyProductDispense : BaseBody {
    HIS_BODY(CreateBodyProductDispense, BaseBody)
    explicit CreateBodyProductDispense(DateTime dispensedDate) : dispensedDate(dispensedDate) {}
    std::optional<std::string> admissionId;
    DateTime dispensedDate;
    std::optional<std::string> dispensedBy;
    std::string prescriptionId;
    std::vector<std::pair<std::string, double>> items;
};

// An adverse-drug-reaction report, read from the report form's values. Weight and height are
// decimal text: absent, empty or blank text gives none (sent as null, never 0); any other text
// that is not a number is a read error.
struct CreateBodySideEffect : BaseBody {
    HIS_BODY(CreateBodySideEffect, BaseBody)
    static CreateBodySideEffect fromJson(const FormValues& values);

    std::optional<std::string> patientId;
    std::optional<double> weight;
    std::optional<double> height;
    std::optional<std::int64_t> previousSideEffectDrugId;
    std::optional<std::int64_t> drugId;
    std::optional<std::string> drugType;
    std::optional<DateTime> startDate;
    std::optional<DateTime> endDate;
    std::optional<std::string> diagnosesId;
    std::optional<std::string> singleDose;
    std::optional<std::string> dailyDose;
    std::optional<DateTime> sideEffectStartDate;
    std::optional<std::string> sideEffectLevel;
    std::optional<std::string> sideEffectSymptom;
    std::optional<std::string> action;
    std::optional<std::string> changes;
    std::optional<std::string> endSideEffect;
    std::optional<std::string> practitionerId;
};

} // namespace his
