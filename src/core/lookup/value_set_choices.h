#pragma once

// What an input whose choices come from a value set searches and stores: the search by the value
// set's link (a search-index core or a record kind), the coded map a choice becomes, and the
// insurance cost check a DRG choice waits for.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/base/json.h"
#include "core/base/value_label_items.h"

namespace his::ValueSets {

enum class ValueSetKind { none, terminology, elasticsearch, records, consent };

// "solr" and "snowed" search a terminology, "elasticsearch" has no search, "his" searches the
// hospital's records, "consent" shows a consent form; any other type (or none) is nothing.
ValueSetKind kindOf(const std::optional<std::string>& valueSetType);

// The record search of a link: "patient", "practitioner", "doctor" (role DOCTOR), "nurse" (role
// NURSE), "location", "service", "organization"; any other link searches patients.
AutocompleteSearch recordSearch(const std::string& link);

// The link names a DRG core: it holds "drg" in any letter case.
bool isDrgLink(const std::string& link);
// A choice of the link first awaits the cost check: it holds "Drg8" in this letter case.
bool needsCostCheck(const std::string& link);
// The insurance service ids a DRG search is narrowed to for the kind of care; none for a kind
// without a row.
std::vector<std::string> drgServiceIds(const std::string& encounterType);

// An archetype element's terminology search: exactly "ICDALL" ICD-10, a DRG link the DRG groups
// within the service ids, exactly "ICD9" ICD-9, any other link the index core it names.
AutocompleteSearch archTypeTerminologySearch(const std::string& link, std::vector<std::string> hicsServiceIds);

// A chosen index document as {"code": its "id", "terminology": "external", "value"}: the DRG
// label for a DRG link, the ICD-10 text for exactly "ICDALL", the ICD-9 text for exactly "ICD9";
// no "value" for any other link or a document that does not read.
Json archTypeTerminologyChoice(const std::string& link, const Json& document);
// A chosen record as {"code": its "id", "terminology": "external", "value"}: the record's "name"
// for locations, services and organizations, its "fullName" otherwise; `shown` (the suggestion's
// label) when the record has no such text.
Json archTypeRecordChoice(const std::string& link, const Json& record, const QString& shown);

// The insurance service's cost check of a chosen DRG document: true lets the choice go on. A reply
// whose "code" is the text "400" shows its "description" as an error toast; it, a reply that is
// not a JSON object and a document that does not read as a DRG group answer false.
QCoro::Task<bool> hicsCostAllows(Json document);

} // namespace his::ValueSets
