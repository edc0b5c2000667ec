// The record readers and the text, date and number helpers.

#include <exception>
#include <string>
#include <string_view>

#include "fuzz_targets.h"

#include "core/app/auth_records.h"
#include "core/app/notification_item.h"
#include "core/app/tab_controller.h"
#include "core/appointment/appointment.h"
#include "core/appointment/appointment_slot.h"
#include "core/base/base_audit.h"
#include "core/base/base_table.h"
#include "core/base/schema.h"
#include "core/base/date_extensions.h"
#include "core/base/field_readers.h"
#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/list_response.h"
#include "core/base/string_extensions.h"
#include "core/blood_bank/blood_request.h"
#include "core/diet/diet_records.h"
#include "core/directory/location.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/directory/service.h"
#include "core/directory/service_package.h"
#include "core/billing/billing_records.h"
#include "core/emergency/emergency_records.h"
#include "core/emr/emr_records.h"
#include "core/emr/encounter.h"
#include "core/emr/encounter_repo.h"
#include "core/erp/drug.h"
#include "core/erp/odoo_records.h"
#include "core/fhir/fhir_appointment.h"
#include "core/fhir/fhir_date_time.h"
#include "core/fhir/fhir_encounter.h"
#include "core/fhir/fhir_observation.h"
#include "core/fhir/fhir_people.h"
#include "core/fhir/fhir_records.h"
#include "core/fhir/fhir_service_request.h"
#include "core/fhir/fhir_types.h"
#include "core/inpatient/bed_dashboard_provider.h"
#include "core/inpatient/inpatient_records.h"
#include "core/lab/lab_records.h"
#include "core/messaging/mail_records.h"
#include "core/net/ids_map.h"
#include "core/nursing/nursing_records.h"
#include "core/net/request_helper.h"
#include "core/orders/emd_records.h"
#include "core/orders/order_records.h"
#include "core/patient/patient.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/radiology/radiology_records.h"
#include "core/reception/visit.h"
#include "core/store/number_extensions.h"
#include "core/templates/template_records.h"
#include "core/templates/value_map.h"
#include "core/theatre/theatre_records.h"

namespace his::fuzz {
namespace {

// A record that does not read throws; that is the reader's answer, not a fault.
template <class Read> void fuzzTry(Read read) {
    // Exceptions derived from std::exception end here; any other thrown type, or a crash, still
    // stops the run. Each reader gets its own call, so one refusal does not keep the following
    // readers from seeing the input.
    try {
        read();
    } catch (const std::exception&) {
    }
}

// Reads the value as R and walks what R writes back, so a fault in either direction shows. R needs
// a static fromJson and a toJson.
template <class R> void fuzzReadObject(const Json& value) {
    fuzzTry([&] { walkJson(R::fromJson(value).toJson()); });
}

// For audit rows, which arrive as arrays: R::fromArray must give a record and a timestamp, and
// both are written out again.
template <class R> void fuzzReadRow(const Json& value) {
    fuzzTry([&] {
        const R row = R::fromArray(value);
        walkJson(row.record.toJson());
        (void)row.timestamp.toIsoString();
    });
}

// Fixed paths for the vital sign reader. They are short, so a mutating fuzzer can hit upon them,
// and they come both with a part after the bar ("w|magnitude") and without one ("bmi").
VitalSignPaths fuzzVitalSignPaths() {
    VitalSignPaths p;
    p.weight = "w|magnitude";
    p.weightUnit = "w|unit";
    p.height = "h|magnitude";
    p.heightUnit = "h|unit";
    p.systolic = "sys|magnitude";
    p.diastolic = "dia|magnitude";
    p.bmi = "bmi";
    p.pulse = "pulse";
    p.temperature = "t";
    p.temperatureUnit = "t|unit";
    p.respiratoryRate = "rr";
    return p;
}

// A read tree written, copied, searched and its rules checked against the input as a value map.
// An archetype read, sorted, its rules checked against the same value and written back.
void fuzzWalkArchType(const ArchType& archetype, const Json& values) {
    walkJson(archetype.toJson());
    // Without elements there is nothing to check or sort.
    if (!archetype.elements) return;
    // The walk keeps its own stack of levels, so deep nesting does not use up the call stack. The
    // pointers lead into the archetype, which is const here and outlives the loop.
    std::vector<const ArchTypeElements*> pending{&*archetype.elements};
    while (!pending.empty()) {
        const ArchTypeElements* level = pending.back();
        pending.pop_back();
        for (const ArchTypeElement& e : *level) {
            if (e.visibleCondition) {
                // A condition without a key is still checked, with an empty one. The lookup starts
                // from the top elements, not the current level, so the deciding element can sit
                // elsewhere in the tree.
                const std::string key = e.visibleCondition->key.value_or(std::string());
                (void)e.visibleCondition->check(findArchTypeElement(*archetype.elements, key), values);
            }
            if (e.elements) pending.push_back(&*e.elements);
        }
    }
    (void)archetype.getSortedElements();
}

// The element is taken by value, so callers can pass a fresh temporary or an entry of a const map.
// The values are what the visibility conditions are checked against.
void fuzzWalkTemplateTree(TemplateElement element, const Json& values) {
    walkJson(element.toJson());
    std::vector<TemplateNode> pending = element.getSortedChildren();
    std::size_t visited = 0;
    // At most 4096 entries are taken from the stack, null ones included. Each node can start two
    // searches from the top of the tree, so without the cap a large tree would cost roughly the
    // square of its size.
    while (!pending.empty() && visited++ < 4096) {
        const TemplateNode node = pending.back();
        pending.pop_back();
        // Child lists can hold null pointers; they are dropped here, before the node is used.
        if (!node) continue;
        (void)node->getLabel();
        (void)node->isFillable();
        (void)node->isCanBeMultiple();
        if (node->visibleCondition) {
            const std::string key = node->visibleCondition->key.value_or("");
            // The search may find nothing, and the condition is then checked with a null decider,
            // so check has to cope with that.
            const TemplateNode decider = TemplateElement::findChildByAbv(key, element.childs);
            (void)node->visibleCondition->check(node->path, decider.get(), values);
        }
        if (node->aqlPath) (void)TemplateElement::findByAqlPath(*node->aqlPath, element.childs);
        for (const auto& child : node->getSortedChildren()) pending.push_back(child);
    }
    // One copy is enough to run the copying code: the first child, when there is one and it is not
    // null, is copied with index 2 and written out.
    if (!element.childs.empty() && element.childs.front()) walkJson(element.childs.front()->copyWithIndex(2).toJson());
    (void)TemplateElement::fromJson(element.toJson());
}

// A stored map loaded into a small tree with a repeated node, prepared for sending and turned
// into the library's and the explorer's key forms.
void fuzzWalkValueMap(const Json& stored) {
    // Repeats are nested here: a2 has max -1 and a4 below it has max 3, so a stored key can carry
    // an index at two levels, as in "a1/a2:1/a4:2/a5". a1 is the single node around them and b1 a
    // plain leaf beside a2.
    constexpr const char* kTree = R"({"id":"t1","childs":[{"abv":"a1","max":1,"childs":[
        {"abv":"a2","max":-1,"childs":[{"abv":"a3"},{"abv":"a4","max":3,"childs":[{"abv":"a5"}]}]},{"abv":"b1"}]}]})";
    // Parsed anew on each call, because loading adds instances to the tree and one input must not
    // see those of another.
    TemplateElement tree = TemplateElement::fromJson(parseJsonOrThrow(kTree));
    const Json loaded = ValueMap::loadStored(stored, &tree);
    // The audit keys are removed from this map in place. The two key forms below start from the
    // loaded map, which keeps its own keys.
    Json sent = ValueMap::getValues(loaded);
    ValueMap::removeAuditKeys(sent);
    walkJson(sent);
    walkJson(ValueMap::withoutLeadingSlashes(loaded));
    walkJson(ValueMap::collapsedToLastSegments(loaded));
    // Walked last, so that instances added by the load are written out too.
    walkJson(tree.toJson());
}

// Takes a date some parser has accepted through conversion, arithmetic and formatting. Adding a
// day and an hour matters near the ends of the range, where the sum could leave it. Several
// callers do not wrap this in fuzzTry, so an exception from here can stop the run.
void fuzzWalkDate(const DateTime& d) {
    (void)d.toIsoString();
    (void)d.toLocal().toPlainString();
    (void)d.toUtc().toDateString();
    (void)d.weekday();
    (void)d.addDays(1).toEpochMicros();
    (void)d.addSeconds(3600).toEpochMicros();
    (void)DateTimeFormatting::formatPattern(d, "yyyy-MM-dd EEEE MMMM D h:mm:ss a");
    (void)DateTimeFormatting::weekOfYear(d);
    (void)TimeAgoExtension::timeAgo(d);
}

} // namespace

// Works in two stages. The readers that take text get the raw bytes first, whether or not they are
// JSON; then the input is parsed once and the same value is offered to each record reader,
// whatever its shape.
int fuzzRecordReaders(const std::uint8_t* data, std::size_t size) {
    // A view of the caller's bytes: it is not zero-terminated and is valid only during this call,
    // so what needs a string makes its own copy.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzzTry([&] { (void)IdsMapResponse::fromText(text); });
    // A reply made by hand and marked successful, with the input as its body, so the id lookup
    // runs without a request.
    fuzzTry([&] {
        ResponseHelper<> bundle;
        bundle.isSuccess = true;
        bundle.body = std::string(text);
        (void)fhirFirstResourceId(bundle);
    });
    // The parsed-reply road of the field tables, on the text as a reply and as one row of one.
    for (const std::string& reply : {std::string(text), "[" + std::string(text) + "]"}) {
        // The bracketed form also accepts text that is not JSON by itself: {},{} becomes [{},{}],
        // a list of two rows. The three record types are tried apart, so one that throws does not
        // hide the others.
        fuzzTry([&] {
            for (const auto& r : readRecordList<BaseTableVoid>(reply)) walkJson(r.toJson());
        });
        fuzzTry([&] {
            for (const auto& r : readRecordList<Patient>(reply)) walkJson(r.toJson());
        });
        fuzzTry([&] {
            for (const auto& r : readRecordList<FhirPatient>(reply)) walkJson(r.toJson());
        });
    }
    // Values found in a save reply go down the same road as a stored map, which is also tried
    // below with the whole input.
    fuzzTry([&] {
        if (const auto stored = StoredComposition::fromSaveReply(text)) fuzzWalkValueMap(stored->values);
    });
    const JsonParsed parsed = parseJsonLimited(text);
    // Input that does not parse, or goes past the parser's limits, ends here; the text readers
    // above have already had it.
    if (!parsed.ok()) return 0;
    const Json& value = parsed.value;
    walkJson(value);
    fuzzTry([&] { fuzzWalkValueMap(value); });

    // From here each line is one record type tried on the same value. A type that refuses it
    // throws inside its own fuzzTry and the next line still runs, so the order does not matter. A
    // new type with fromJson and toJson needs just a line of its own.
    fuzzReadObject<Patient>(value);
    fuzzReadObject<Appointment>(value);
    fuzzReadObject<AppointmentSlot>(value);
    fuzzReadObject<Visit>(value);
    fuzzReadObject<Encounter>(value);
    fuzzReadObject<Episode>(value);
    fuzzReadObject<Practitioner>(value);
    fuzzReadObject<Location>(value);
    fuzzReadObject<Organization>(value);
    fuzzReadObject<LoggedUser>(value);
    fuzzReadObject<LoginResponse>(value);
    fuzzReadObject<NotificationItem>(value);
    fuzzReadObject<NutritionPlan>(value);
    fuzzReadObject<AdmissionQueue>(value);
    fuzzReadObject<ProductUsage>(value);
    fuzzReadObject<LabResult>(value);
    fuzzReadObject<LabMainOrder>(value);
    fuzzReadObject<Specimen>(value);
    fuzzReadObject<LabTestMaker>(value);
    fuzzReadObject<LabVisit>(value);
    fuzzReadObject<LabAnalyze>(value);
    fuzzReadObject<RadiologyStudy>(value);
    fuzzReadObject<RadiologyOrder>(value);
    fuzzReadObject<RadiologyStudyReport>(value);
    fuzzReadObject<Service>(value);
    fuzzReadObject<LabService>(value);
    fuzzReadObject<RadiologyService>(value);
    fuzzReadObject<ServicePackage>(value);
    fuzzReadObject<OrderDetails>(value);
    fuzzReadObject<Admission>(value);
    fuzzReadObject<Bed>(value);
    fuzzReadObject<BedType>(value);
    fuzzReadObject<BedTag>(value);
    fuzzReadObject<BedCount>(value);
    fuzzReadObject<BedPatient>(value);
    fuzzReadObject<BedPatientClass>(value);
    fuzzReadObject<BedPatientAssignmentMap>(value);
    fuzzReadObject<AdmissionDetail>(value);
    fuzzReadObject<TransferRequest>(value);
    fuzzReadObject<IpdTransfer>(value);
    fuzzReadObject<ProductDispense>(value);
    fuzzReadObject<Prescription>(value);
    fuzzReadObject<PrescriptionPackage>(value);
    fuzzReadObject<Drug>(value);
    fuzzReadObject<BloodRequest>(value);
    fuzzReadObject<CarePlan>(value);
    fuzzReadObject<DutyType>(value);
    fuzzReadObject<DutyRoster>(value);
    fuzzReadObject<OperationTheatre>(value);
    fuzzReadObject<Surgery>(value);
    fuzzReadObject<OtPractitioner>(value);
    fuzzReadObject<OtEnums>(value);
    fuzzReadObject<EmergencyTriageQueue>(value);
    fuzzTry([&] {
        EmergencyCase emergencyCase = EmergencyCase::fromJson(value);
        // Replaces whatever fromJson read, so the triage texts get the full input even if it has
        // no triage field. The record itself must read first; if it throws, this is not reached.
        emergencyCase.triageFormData = value;  // the triage texts walk any map
        walkJson(emergencyCase.toJson());
        (void)emergencyCase.triageValues();
    });
    fuzzReadObject<HisIdsMapResponse>(value);
    fuzzReadObject<JournalGroup>(value);
    fuzzReadObject<AccountMove>(value);
    fuzzReadObject<SaleOrder>(value);
    fuzzReadObject<TaxTotals>(value);
    fuzzReadObject<AccountMoveLine>(value);
    fuzzReadObject<ProductTemplate>(value);
    fuzzReadObject<AccountJournal>(value);
    fuzzReadObject<StockPicking>(value);
    fuzzReadObject<StockMoveLine>(value);
    fuzzReadObject<StockQuant>(value);
    fuzzReadObject<StockWarehouseOrderPoint>(value);
    fuzzReadObject<LoyaltyReward>(value);
    fuzzReadObject<IrAttachment>(value);
    fuzzReadObject<SaleOrderLine>(value);
    fuzzReadObject<PaymentOrder>(value);
    fuzzReadObject<MailMessage>(value);
    fuzzReadObject<MailTracking>(value);
    fuzzReadObject<MailFollower>(value);
    fuzzReadObject<TabModel>(value);
    fuzzReadObject<FhirQueryResponse>(value);
    fuzzReadObject<FhirHospital>(value);
    fuzzReadObject<FhirSlot>(value);
    fuzzReadObject<FhirEncounter>(value);
    fuzzReadObject<FhirLocation>(value);
    fuzzReadObject<FhirHealthCareService>(value);
    fuzzReadObject<FhirAppointment>(value);
    fuzzReadObject<RecurrenceTemplate>(value);
    fuzzReadObject<FhirObservation>(value);
    fuzzReadObject<Component>(value);
    fuzzReadObject<EffectiveTiming>(value);
    fuzzReadObject<FhirServiceRequest>(value);
    fuzzReadObject<OccurrenceTiming>(value);
    fuzzReadObject<OrderDetail>(value);
    fuzzReadObject<FhirContact>(value);
    fuzzReadObject<HoursOfOperation>(value);
    fuzzReadObject<FhirPractitioner>(value);
    fuzzReadObject<FhirContactPatient>(value);
    fuzzReadObject<FhirCode>(value);
    fuzzReadObject<FhirCodableReference>(value);
    fuzzReadObject<FhirBaseIdentifier>(value);
    fuzzReadObject<FhirBaseTelecom>(value);
    fuzzReadObject<FhirAttachment>(value);
    fuzzReadObject<FhirBaseMeta>(value);
    fuzzReadObject<FhirBaseText>(value);
    fuzzReadObject<Contained>(value);
    // Written out apart from the list because the getters put together names, phone and address
    // from nested parts, which walking the JSON alone would not run.
    fuzzTry([&] {
        const FhirPatient patient = FhirPatient::fromJson(value);
        walkJson(patient.toJson());
        (void)patient.getFirstName();
        (void)patient.getLastName();
        (void)patient.getPhoneNumber();
        (void)patient.getAddress();
        for (const auto& c : patient.communication) (void)c.getAllDisplay();
    });
    fuzzReadObject<ArchTypeTemplate>(value);
    fuzzReadObject<ArchTypeTemplateDocument>(value);
    fuzzReadObject<ArchetypeElement>(value);
    fuzzReadObject<ArcheTypeResult>(value);
    fuzzReadObject<ArcheTypeResultItem>(value);
    fuzzReadObject<ArcheTypeSummary>(value);
    fuzzReadObject<ArchTypeOption>(value);
    fuzzReadObject<ArchTypeValidation>(value);
    fuzzReadObject<ArchtypeVisibleCondition>(value);
    // The value serves twice, as the archetype and as the filled-in map, so a single input can
    // hold both a condition and the answer that decides it.
    fuzzTry([&] { fuzzWalkArchType(ArchType::fromJson(value), value); });
    fuzzReadObject<Template>(value);
    fuzzReadObject<TemplateLocalized>(value);
    fuzzReadObject<TemplateValidator>(value);
    fuzzReadObject<TemplateInput>(value);
    fuzzReadObject<TemplateElementInput>(value);
    fuzzReadObject<TemplateElementInputCode>(value);
    fuzzReadObject<TemplateResult>(value);
    fuzzReadObject<EncounterTemplate>(value);
    fuzzReadObject<EncounterTemplateGrouped>(value);
    fuzzReadObject<SpecialtyTemplateItem>(value);
    fuzzReadObject<OpenEhrForm>(value);
    fuzzReadObject<TemplateLibrary>(value);
    fuzzReadObject<LcOpenErhFullTemplate>(value);
    // The size and the fetched rows are worked out from the answer after reading, so they are
    // called as well as toJson.
    fuzzTry([&] {
        const OpenEhrAqlResponse answer = OpenEhrAqlResponse::fromJson(value);
        walkJson(answer.toJson());
        (void)answer.resultSize();
        (void)answer.fetch();
    });
    fuzzTry([&] { fuzzWalkTemplateTree(TemplateElement::fromJson(value), value); });
    fuzzTry([&] {
        const TemplateGrouped grouped = TemplateGrouped::fromJson(value);
        walkJson(grouped.toJson());
        // Each element is copied into the walk, which takes it by value; the group stays as it was
        // read.
        for (const auto& [key, element] : grouped.elements) fuzzWalkTemplateTree(element, value);
        for (const auto& [key, input] : grouped.inputs) {
            walkJson(input.toJson());
            (void)input.getLabel();
            // The dropdown items are built from each single input, one level below the entry whose
            // label was just read.
            for (const auto& i : input.inputs) (void)i.convertToDropdownItems();
        }
    });
    fuzzReadObject<EmdTabletCategory>(value);
    // This reader needs paths besides the value, so it cannot go through fuzzReadObject; the same
    // holds for the diagnosis reader below.
    fuzzTry([&] { walkJson(LcOpenEhrVitalSign::fromComposition(value, fuzzVitalSignPaths()).toJson()); });
    // The path has a plain index in gb1:0, the word replaceIndex where gb2 would have its index,
    // and a last segment with none.
    fuzzTry([&] { walkJson(LcDiagnose::fromComposition(value, std::string("gb1:0/gb2:replaceIndex/gb7")).toJson()); });
    fuzzReadRow<AppointmentAudit>(value);
    fuzzReadRow<AppointmentSlotAudit>(value);
    fuzzTry([&] {
        const BaseAudit audit = BaseAudit::fromArray(value);
        walkJson(audit.toJson());
    });
    // Takes the input as a whole feed of audits, where the reader above took it as a single one.
    fuzzTry([&] {
        for (const BaseAudit& audit : readAuditFeed(value)) walkJson(audit.toJson());
    });
    fuzzTry([&] {
        const auto page = ListResponse<Patient>::fromJson(value, readerOf<Patient>());
        for (const auto& p : page.data) walkJson(p.toJson());
    });
    // Only an object has named fields to go through, and only its top level is visited. These
    // calls stand outside fuzzTry, so the helpers must answer a bad field with an empty result and
    // not with an exception.
    if (value.is_object()) {
        for (const auto& [key, field] : value.items()) {
            if (const auto d = field_readers::lenientZonedDate(field)) fuzzWalkDate(*d);
            // get_ref throws when the field is not a string, so the type is checked first.
            if (field.is_string())
                if (const auto d = FhirDateTime::parse(field.get_ref<const std::string&>())) fuzzWalkDate(*d);
            (void)field_readers::wholeNumber(field);
            (void)field_readers::textOf(field);
        }
    }
    return 0;
}

// Gives the raw text to the small helpers. Nothing here is wrapped in fuzzTry: a helper has to
// report bad text through its return value or the error string, and an exception stops the run.
int fuzzTextAndDates(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The four parsers are tried on the same text independently, and each date that comes back is
    // walked, so a text that several accept is walked several times.
    if (const auto d = DateTime::parseIso(text)) fuzzWalkDate(*d);
    if (const auto d = DateTime::parseIsoToLocal(text)) fuzzWalkDate(*d);
    if (const auto d = FhirDateTime::parse(text)) fuzzWalkDate(*d);
    if (const auto d = TimeAgoExtension::parseDateTime(text)) fuzzWalkDate(*d);
    // Shared by the formatter and the token parser; its content is not looked at. After the first
    // formatter call the roles change: the input becomes the pattern, applied to a fixed leap day,
    // 29 February 2024.
    std::string error;
    (void)DateTimeFormatting::toStringFormatted(text, std::nullopt, &error);
    (void)DateTimeFormatting::formatPattern(DateTime::utc(2024, 2, 29, 13, 5, 9, 123456), text);

    (void)StringExtensions::toInt(text);
    (void)StringExtensions::toDecimal(text);
    (void)StringExtensions::splitOpenEhrKeyByNumber(text);
    (void)ValueMap::choiceKey(text, 3);
    (void)ValueMap::lastSegment(text);
    {
        // The condition is read from the text itself and checked with a quantity as decider and an
        // empty value map, so the check meets a value that is not there.
        const auto rule = TemplateElementChildCondition::fromJson(text);
        TemplateElementChild decider;
        decider.type = "DV_QUANTITY";
        (void)rule.check(std::string("/a"), &decider, Json::object());
        walkJson(rule.toJson());
    }
    (void)enumOperationFromString(text);
    (void)codedTextTypeFromString(text);
    (void)StringExtensions::hexToColor(text);
    (void)StringExtensions::nationalityIdToNumber(text);
    (void)StringExtensions::extractFirstInt(text);
    (void)StringExtensions::isValidMobile(text);
    (void)StringExtensions::openEhrDurationToString(text);
    (void)StringExtensions::bloodGroupConvert(text);
    (void)cyrillicToIndex(text);
    // Filled by the token parser and walked only when it reports success.
    Json claims;
    if (StringExtensions::parseJwt(text, claims, &error)) walkJson(claims);
    (void)StringToFormattedCurrency::toCurrency(text, "₮");
    (void)readBedIndicator(std::string(text));

    // Numbers reach the number helpers through the JSON parser: 12.5 takes the first branch below,
    // 12 takes both.
    const JsonParsed parsed = parseJsonLimited(text);
    if (parsed.ok()) {
        walkJson(parsed.value);
        if (parsed.value.is_number()) {
            (void)decimalText(parsed.value.get<double>());
            (void)CurrencyFormatting::toCurrency(parsed.value.get<double>(), "₮");
        }
        if (parsed.value.is_number_integer()) {
            // An integer that wholeNumber gives no result for is skipped. The others are also read
            // as microseconds since the epoch, so 86400000000 is one day after it, while very
            // large ones try the ends of the date range.
            if (const auto n = field_readers::wholeNumber(parsed.value)) {
                (void)CurrencyFormatting::toCurrency(*n);
                (void)DateTime::fromEpochMicros(*n, true).toIsoString();
                (void)DateTime::fromEpochMicros(*n).toIsoString();
            }
        }
    }
    return 0;
}

} // namespace his::fuzz
