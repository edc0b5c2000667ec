/*
 * Declares the bodies of the laboratory requests: each struct derives from BaseBody and gets its
 * JSON side from HIS_BODY and from the describe in the source file. Callers fill the members and
 * pass the body on to a repository call, as the catalogue page does. Optional members can be
 * absent, while plain numbers and vectors start at 0 or empty and so cannot say "not set".
 * CreateBodyLabAnalyze is the one with a hand-written fromJson here.
 */
#pragma once

// Request bodies of the laboratory area, and the pharmacy's ward order collection.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/record.h"
#include "core/lab/lab_records.h"
#include "core/base/date_time.h"

namespace his {

// The changes of one analysis definition.
struct CreateBodyLabAnalyze : BaseBody {
    HIS_BODY(CreateBodyLabAnalyze, BaseBody)
    CreateBodyLabAnalyze() = default;
    // Fills the reference text alone and leaves the other members absent. Being explicit, it keeps
    // a plain string from silently turning into a body.
    explicit CreateBodyLabAnalyze(std::optional<std::string> referenceText) : referenceText(std::move(referenceText)) {}
    // The edit dialog's values: the analysis's own map with the user's changes laid over it.
    static CreateBodyLabAnalyze fromJson(const Json& map);

    // fromJson accepts the number itself or a text that spells it, 12 as well as "12".
    std::optional<std::int64_t> displayNum;
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;
    // This id and the four below are read from the linked record's map when there is one, else
    // from the flat key.
    std::optional<std::string> typeId;
    std::optional<std::string> equipmentId;
    std::optional<std::string> tubeId;
    std::optional<std::string> sampleId;
    std::optional<std::string> unitId;
    std::optional<bool> hasChild;
    std::optional<std::string> parentId;
    std::optional<bool> isService;
    std::optional<std::string> referenceText;
    std::optional<std::string> referenceType;
    std::optional<std::string> loincCode;
    std::optional<std::string> method;
    // May be fractional; a text that spells no finite number reads as none.
    std::optional<double> usage;
    // Has three states: none is not the same as false.
    std::optional<bool> active;
    std::optional<std::string> mainType;
    std::optional<std::string> examCode;
    std::optional<std::string> loincCode2;
};

struct CreateBodyLabAnalyzePanic : BaseBody {
    HIS_BODY(CreateBodyLabAnalyzePanic, BaseBody)
    std::optional<std::string> analyzeId;
    // Both limits are plain numbers: one left unset is 0, not a missing value.
    double panicLowCriteria = 0;
    double panicHighCriteria = 0;
};

struct CreateBodyLabAntibiotics : BaseBody {
    HIS_BODY(CreateBodyLabAntibiotics, BaseBody)
    std::optional<std::string> code;
    std::optional<std::string> classId;
    std::optional<std::string> name;
    // The catalogue page fills it from a text it has already checked to be a whole number.
    std::int64_t seq = 0;
    std::optional<std::string> low;
    std::optional<std::string> high;
    std::optional<std::string> volume;
    std::optional<std::string> remarks;
};

// A bacteria class (`type` null) or a bacterium (`type` its class's id).
struct CreateBodyLabBacteriaClass : BaseBody {
    HIS_BODY(CreateBodyLabBacteriaClass, BaseBody)
    std::optional<std::string> code;
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::int64_t seq = 0;
};

struct CreateBodyLabEquipment : BaseBody {
    HIS_BODY(CreateBodyLabEquipment, BaseBody)
    std::optional<std::string> name;
    // The maker's id; the maker's name is not part of this body.
    std::optional<std::string> makerId;
};

// Tubes, units and makers.
struct CreateBodyLabTube : BaseBody {
    HIS_BODY(CreateBodyLabTube, BaseBody)
    std::optional<std::string> name;
};

// Analysis types and samples.
struct CreateBodyLabType : BaseBody {
    HIS_BODY(CreateBodyLabType, BaseBody)
    std::optional<std::string> nameMn;
    std::optional<std::string> nameEn;
};

struct CreateBodyLabOrder : BaseBody {
    HIS_BODY(CreateBodyLabOrder, BaseBody)
    std::optional<std::string> visitId;
    std::optional<std::string> patientId;
    std::optional<std::string> practitionerId;
    std::vector<Json> services;  // one map per ordered service
};

struct CreateBodyLabNewOrder : BaseBody {
    HIS_BODY(CreateBodyLabNewOrder, BaseBody)
    std::vector<std::string> ids;
};

// Moves specimens to "$collected" or "$received".
struct CreateBodyCollect : BaseBody {
    HIS_BODY(CreateBodyCollect, BaseBody)
    std::optional<std::string> type;
    std::vector<std::string> specimenIds;
};

struct UpdateLabBarcode : BaseBody {
    HIS_BODY(UpdateLabBarcode, BaseBody)
    std::optional<std::string> specimendId;  // spelt so on the wire
    std::optional<std::string> barcode;
};

struct UpdateLabNote : BaseBody {
    HIS_BODY(UpdateLabNote, BaseBody)
    std::optional<std::string> specimendId;
    std::optional<std::string> action;
    std::optional<std::string> note;
};

// bacteriaId holds the chosen class's id when a panel is set, and the first line's id when the
// panel is removed.
struct LabBacteriaBody : BaseBody {
    HIS_BODY(LabBacteriaBody, BaseBody)
    std::optional<std::string> bacteriaId;
    std::optional<std::string> specimenId;
};

struct CreateBodyInputResult : BaseBody {
    HIS_BODY(CreateBodyInputResult, BaseBody)
    std::vector<LabResults> results;
    std::optional<std::string> specimenId;
};

// Filled with one entry per table line, typed or not; a line without text sends "".
struct CreateBodyInputBacResult : BaseBody {
    HIS_BODY(CreateBodyInputBacResult, BaseBody)
    std::vector<LabBacResults> results;
    std::optional<std::string> specimenId;
};

// "$confirmbegin", "$confirmed" or "$retested".
struct CreateBodyConfirmResult : BaseBody {
    HIS_BODY(CreateBodyConfirmResult, BaseBody)
    std::vector<std::string> analyzeIds;
    std::vector<std::string> specimenIds;
    std::optional<std::string> statusId;
};

struct CreateBodyResultWithIds : BaseBody {
    HIS_BODY(CreateBodyResultWithIds, BaseBody)
    std::vector<std::string> ids;
    std::optional<std::string> visitId;
};

// The confirmed laboratory visits of one patient in a period.
struct CreateBodyResultByDate : BaseBody {
    HIS_BODY(CreateBodyResultByDate, BaseBody)
    CreateBodyResultByDate(DateTime start, DateTime end) : start(start), end(end) {}
    // The constructor taking both dates removes the default one, so a body cannot be made without
    // a period.
    DateTime start;
    DateTime end;
    std::optional<std::string> patientId;
    std::optional<std::string> status;
};

// The specimens of whole days for the confirmation screen.
struct CreateBodyLabTypes : BaseBody {
    HIS_BODY(CreateBodyLabTypes, BaseBody)
    CreateBodyLabTypes(DateTime startDate, DateTime endDate) : startDate(startDate), endDate(endDate) {}
    // The day of each date is what counts: describe drops the time of day when the body is
    // written.
    DateTime startDate;
    DateTime endDate;
    std::vector<std::string> typeIds;
    std::optional<bool> allType;
};

// The ward drug-order collection: a look-up or a creation.
struct CreateBodyOrderCollect : BaseBody {
    HIS_BODY(CreateBodyOrderCollect, BaseBody)
    std::optional<std::string> wardId;
    std::optional<std::string> startDate;
    std::optional<std::string> endDate;
    std::optional<std::string> sourceLocationId;
    // An absent list and an empty one stay distinct here, unlike the plain vectors above.
    std::optional<std::vector<std::string>> patientIds;
    std::optional<std::string> targetLocationId;
    std::optional<std::string> orderCollectionLocation;
};

} // namespace his
