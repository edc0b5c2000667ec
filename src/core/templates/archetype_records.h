#pragma once

// The system's own form definitions: archetypes and their elements, archetype templates that
// group them, the saved fillings (results) and the server's summaries of them.
//
// Archetypes are read strictly: a value of the wrong JSON type fails the whole archetype. Results
// and summaries read their dates leniently (unreadable text is no date).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app/form/enum_operation.h"
#include "core/base/base_table.h"
#include "core/base/date_time.h"
#include "core/base/record.h"
#include "core/base/value_label_items.h"

namespace his {

// One choice of an element.
struct ArchTypeOption : BaseBody {
    HIS_RECORD(ArchTypeOption, BaseBody)
    std::optional<std::string> value;
    std::optional<std::string> label;
    std::optional<std::string> description;
    std::optional<std::string> iconUrl;
    std::optional<bool> disabled;
    std::optional<std::string> link;
};

// Limits carried with an element; numbers are kept as sent (integer or real).
struct ArchTypeValidation : BaseBody {
    HIS_RECORD(ArchTypeValidation, BaseBody)
    std::optional<Json> min;
    std::optional<Json> max;
    std::optional<std::string> regex;
    std::optional<Json> maxLength;
    std::optional<Json> minLength;
    std::optional<std::string> patternMessage;
};

struct ArchTypeElement;
// Elements in the order of their JSON object; each one's `code` is the key it stood under.
using ArchTypeElements = std::vector<ArchTypeElement>;

// A show-if rule: the element is shown while the value of the element `key` passes `operation`
// against `value`. A rule without "operation" compares with `eq`; any other operation text is
// taken in any case, an unknown one as `egr`.
struct ArchtypeVisibleCondition : BaseBody {
    HIS_RECORD(ArchtypeVisibleCondition, BaseBody)
    std::optional<std::string> key;
    std::optional<Json> value;
    EnumOperation operation = EnumOperation::eq;  // written by its name ("IN", "le")

    // True shows the governed element. Always true without a key, without an operand or when the
    // named element (`named`, the element of code `key`) does not exist. Ordering operations
    // compare as numbers when both sides read as numbers, otherwise as case-sensitive text.
    bool check(const ArchTypeElement* named, const Json& values) const;
};

// One element of an archetype.
struct ArchTypeElement : BaseBody {
    HIS_TABLE(ArchTypeElement, BaseBody)
    // The element standing under `code` in its parent's elements; a "code" inside is not read.
    static ArchTypeElement fromJson(const Json& json, std::string code);
    // Every key, the element's own "code" included.
    Json toJson() const override;

    std::optional<std::string> label;
    std::optional<std::string> type;  // TEXT, DATE, BOOLEAN, SELECT, LINK, DURATION
    std::vector<ArchTypeOption> options;
    std::optional<ArchTypeValidation> validation;
    std::optional<std::string> unit;
    std::optional<Json> sort;  // a number as sent: display order, absent as 0
    std::optional<std::string> valueSetType;
    std::optional<std::string> valueSetLink;
    std::optional<std::string> collectionType;
    std::optional<Json> x;  // a number as sent
    std::optional<std::int64_t> y;
    std::optional<std::int64_t> rowSpan;
    std::optional<std::int64_t> row;
    std::optional<std::int64_t> tableRowLength;
    std::optional<std::int64_t> columnSpan;  // grid columns; the grid takes 1 when absent
    std::optional<std::int64_t> column;
    std::optional<std::string> componentType;
    std::optional<bool> hidden;
    std::optional<std::string> className;  // classes separated by "|"
    std::optional<std::string> defaultValue;
    std::optional<std::string> codedTextType;
    std::optional<Json> textLineCount;  // a number as sent
    std::optional<std::string> confirmationText;
    std::optional<ArchtypeVisibleCondition> visibleCondition;
    std::optional<std::string> compute;
    std::optional<std::string> slipKey;
    std::optional<std::string> divType;  // PAINT, SIGNATURE, FILE, MULTISELECT
    std::optional<bool> required;
    std::optional<bool> repeatable;
    std::optional<bool> emd;
    std::optional<Json> value;  // any JSON value, as it stands
    std::optional<ArchTypeElements> elements;  // nested grid elements; none when absent
    std::optional<std::string> code;

    // `sort` as a number, 0 when absent.
    double sortOrZero() const;
    // The classes of `className`; empty when it is absent or empty.
    std::vector<std::string> classNames() const;
    // One item per option, in option order: its label and description ("" when absent), its value.
    std::vector<DropdownItem> dropdownItems() const;
    // The value set is one the diagnosis dialog searches: a link that, lower-cased, holds "drg"
    // or is "icdall" or "icd9".
    bool canShowDiagnoseDialog() const;
};

// The element of the code among the elements and, depth first, their nested elements; null when
// there is none.
const ArchTypeElement* findArchTypeElement(const ArchTypeElements& elements, std::string_view code);

// An archetype: the system's own form definition.
struct ArchType : BaseTableVoid {
    HIS_RECORD(ArchType, BaseTableVoid)
    std::optional<std::string> code;
    std::optional<std::string> label;
    std::optional<bool> emd;
    std::optional<Json> version;  // a number as sent
    std::optional<std::string> description;
    std::optional<ArchTypeElements> elements;  // none when absent
    std::optional<std::string> fhirResourceType;
    std::optional<bool> required;
    std::optional<bool> summary;
    std::optional<std::string> patientId;
    std::optional<std::string> episodeId;
    std::optional<std::string> visitId;
    std::optional<std::string> practitionerId;
    std::optional<std::string> serviceId;
    std::optional<std::string> uniqueId;
    std::optional<DateTime> resultDate;  // strict: text that is no date fails the archetype

    // The elements by `sort` ascending (absent as 0), equal sorts in their JSON order; a new
    // list, empty without elements.
    ArchTypeElements getSortedElements() const;
};

// A document layout of an archetype template.
struct ArchTypeTemplateDocument : BaseBody {
    HIS_RECORD(ArchTypeTemplateDocument, BaseBody)
    std::optional<std::string> code;
    std::optional<std::string> label;
};

// One archetype of a template.
struct ArchetypeElement : BaseBody {
    HIS_RECORD(ArchetypeElement, BaseBody)
    std::optional<std::string> archetypeId;
    std::optional<std::string> collectionType;
    std::optional<std::int64_t> sort;
    std::optional<ArchType> archetype;
};

// Document key -> document, in the order of the JSON object.
using ArchTypeTemplateDocuments = std::vector<std::pair<std::string, ArchTypeTemplateDocument>>;

// An archetype template: several archetypes making one clinical document, with the document
// layouts the rendering service prints. The writer leaves the documents out.
struct ArchTypeTemplate : BaseBody {
    HIS_RECORD(ArchTypeTemplate, BaseBody)
    std::optional<std::string> id;
    std::optional<std::string> code;
    std::optional<std::string> name;
    std::optional<bool> mandatory;  // shown as the record's panels
    std::vector<ArchetypeElement> archetypes;
    std::optional<ArchTypeTemplateDocuments> documentMap;  // none when absent
};

// The value of one element in a saved result. A null item reads with every field null.
struct ArcheTypeResultItem : BaseBody {
    HIS_TABLE(ArcheTypeResultItem, BaseBody)
    static ArcheTypeResultItem fromJson(const Json& json);
    Json toJson() const override;

    std::optional<ArchetypeElement> meta;
    std::optional<Json> value;
    std::optional<Json> results;
    std::optional<DateTime> dateCreated;
};

// Element code -> item, in the order of the JSON object.
using ArcheTypeResultMap = std::vector<std::pair<std::string, ArcheTypeResultItem>>;

// One saved filling of an archetype for a visit.
struct ArcheTypeResult : BaseBody {
    HIS_RECORD(ArcheTypeResult, BaseBody)
    std::optional<std::string> id;
    std::optional<DateTime> dateVoided;
    std::optional<std::string> invalidatorUserId;
    std::optional<std::string> voidReason;
    std::optional<bool> voided;
    std::optional<DateTime> dateCreated;
    std::optional<std::string> creatorUserId;
    std::optional<DateTime> dateChanged;
    std::optional<Json> modifierUserId;
    std::optional<std::string> archetypeId;
    std::optional<std::string> patientId;
    std::optional<Json> episodeId;
    std::optional<std::string> visitId;
    std::optional<Json> practitionerId;
    std::optional<Json> serviceId;
    std::optional<Json> serviceRequestId;
    std::optional<Json> sequence;
    std::optional<std::string> uniqueId;
    std::optional<std::string> code;
    std::optional<std::string> label;
    std::optional<bool> emd;
    std::optional<Json> version;  // a number as sent
    std::optional<std::string> description;
    std::vector<ArcheTypeResultMap> results;  // one map per save of the form
    std::optional<std::string> fhirResourceType;
    std::optional<bool> required;
    std::optional<bool> summary;
    std::optional<DateTime> resultDate;
    std::optional<Json> resultType;
    std::optional<Json> specialities;
};

// One line of a patient's summary.
struct ArcheTypeSummary : BaseBody {
    HIS_RECORD(ArcheTypeSummary, BaseBody)
    std::optional<std::string> archetypeId;
    std::optional<std::string> archetypeCode;
    std::optional<std::string> type;
    std::optional<std::string> label;
    std::optional<std::string> code;
    std::optional<Json> sort;  // a number as sent
    std::optional<std::string> unit;
    std::optional<bool> repeatable;
    std::optional<bool> emd;
    std::optional<Json> value;
    std::vector<Json> results;  // JSON objects, copied
    std::optional<DateTime> dateCreated;
};

} // namespace his
