#pragma once

// The search sources of autocomplete fields: each takes the typed text (plus arguments a screen
// binds in) and yields the suggestions. Server searches yield an empty list when the reply is not
// a success; otherwise one suggestion per record of the reply's page, in the reply's order. The
// value is the record's JSON text unless said otherwise.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/base/value_label_items.h"

namespace his {

struct LabTestType;

namespace AutoCompleteFunctions {

using Suggestions = QCoro::Task<std::vector<AutocompleteItem>>;

struct PractitionerScope {
    std::optional<std::string> organizationId;
    std::optional<std::string> role;  // a practitioner-role code
    std::optional<std::string> serviceId;
    std::optional<std::string> specialityId;
};

struct LocationScope {
    std::optional<std::string> baseType;
    std::optional<std::string> parentId;
    std::optional<std::string> type;
    bool warehouse = false;
};

// Active slots, earliest first; the typed text is not used. Label "yyyy-MM-dd HH:mm".
Suggestions searchAppointmentSlot(QString text);
// Two alternatives: full name like the text, or staff code like the text, each within the scope.
Suggestions searchPractitioner(QString text, PractitionerScope scope = {});
Suggestions searchPractitionerNoRole(QString text);
// Active patients whose full name is like the text.
Suggestions searchPatient(QString text);
// Active patients whose full name, code, register number or contact telephone holds the text
// (lower-cased), 20 at most, in the server's order.
Suggestions searchPatientByAnyField(QString text);
// Admitted patients (up to 1000), labelled with the patient's full name; the text is not used.
Suggestions searchAdmissionPatient(QString text);
Suggestions searchSpeciality(QString text);
Suggestions searchOrganization(QString text, std::optional<std::string> type = {});
Suggestions searchLocation(QString text, LocationScope scope = {});
// Rooms of the base type (under the parent location when given), labelled with the room's name.
Suggestions searchLocationService(QString text, std::string baseType, std::optional<std::string> parentId = {});
// Available beds of the location whose code is like the text: "<bed type> - <code>".
Suggestions searchBed(QString text, std::string locationId);
// The first 150 beds: the bed type's display name, value the bed's id; the text is not used.
Suggestions searchIpdBed(QString text);
Suggestions searchEquipment(QString text, std::optional<std::string> type = {}, std::optional<std::string> serviceId = {});
Suggestions searchService(QString text, std::optional<std::string> baseType = {},
                          std::optional<std::string> serviceTypeId = {});
Suggestions searchPhysioTherapyServices(QString text);
Suggestions searchOperationTheatre(QString text);
Suggestions searchTemplate(QString text);
Suggestions searchDutyType(QString text);
Suggestions searchUnit(QString text);
Suggestions searchTube(QString text);
Suggestions searchLabEquipment(QString text);
// Samples and test types: Mongolian or English name like the text, labelled in Mongolian.
Suggestions searchSample(QString text);
Suggestions searchType(QString text);
// Every maker; value the maker's id. The text is not used.
Suggestions searchMaker(QString text);
// The predefined result values of an analysis (the argument is its id, not typed text).
Suggestions searchLabResult(QString analysisId);
// Diet catalogues; value the record's id.
Suggestions searchDietCategory(QString text, std::optional<std::string> type = {});
Suggestions searchFeedingType(QString text);
Suggestions searchDietRoom(QString text);
Suggestions searchDietWard(QString text);
// ERP drugs whose name holds the text (without regard to case), 15 at most.
Suggestions searchDrug(QString text);
// Index searches; the value is the index document's JSON text.
Suggestions searchICD9(QString text);
Suggestions searchICD10(QString text);
// DRG groups whose ICD-10 code begins with the text (upper-cased), within the given sub-types.
Suggestions searchDrgDiagnose(QString text, std::optional<std::string> hicsServiceId = {},
                              std::vector<std::string> hicsServiceIds = {});
// Sub-types of a code, else of a type code, else whose name begins with the text; by first name.
Suggestions searchHsTypeSubTypeCode(QString text, std::optional<std::string> code = {},
                                    std::optional<std::string> typeCode = {});
// Every document of an index core (asked in pages of 100 until the core's count is read), kept
// when its "his_value_mn" holds the text.
Suggestions searchSnoMed(std::string core, QString text);
// The first 100 documents whose "his_value_mn" the index matches with the text (escaped, one
// query value), kept likewise.
Suggestions searchSolrWithField(std::string core, QString text);
// Local lists: keys whose lower-case form holds the text; label the translated key, value the key.
Suggestions searchMaritalStatus(QString text);
Suggestions searchCountries(QString text);

// Test types whose Mongolian name is like the text (20 at most), as records; empty on failure.
QCoro::Task<std::vector<LabTestType>> searchLabTestType(QString text);

} // namespace AutoCompleteFunctions
} // namespace his
