/*
 * Turns codes into labels in the interface language, with a separate table for each kind of code.
 * Row specs go through statusTableBuild, which reads or derives a translation key and translates
 * it, and a FrozenTable inside the accessor keeps the result. resetStatusTables raises a shared
 * counter, and an accessor that finds the count changed builds its table anew. Two tables skip the
 * specs: statusCodeMap pairs integers with full keys, and conditionMap holds fixed symbols outside
 * the counter. Translations must be installed and the language chosen before an accessor is first
 * called, because its labels are fixed from then on.
 */
#include "core/store/status_tables.h"

#include <QStringList>

#include "core/store/translator.h"

namespace his {

// Only a blank separates pieces, so an underscore starts no new capital: "SENT_TOLAB" becomes
// "Sent_tolab", while "To invoice" becomes "To Invoice".
QString capitalizeCode(const QString& code) {
    if (code.trimmed().isEmpty()) return code;
    // The split keeps empty pieces, so the join restores runs of blanks exactly; the loop passes
    // over those pieces.
    QStringList pieces = code.split(QLatin1Char(' '));
    for (QString& piece : pieces)
        if (!piece.isEmpty()) piece = piece.left(1).toUpper() + piece.mid(1).toLower();
    return pieces.join(QLatin1Char(' '));
}

namespace {

// Codes whose label is the translation of the capitalised code; "code=Key" rows name the key.
TextCodeTable statusTableBuild(std::initializer_list<const char*> specs) {
    std::vector<TextCodeTable::Row> rows;
    rows.reserve(specs.size());
    for (const char* spec : specs) {
        // Specs are decoded as UTF-8 because a code may be Cyrillic, as in contactUseMap;
        // toStdString encodes the code as UTF-8 again, the form that lookups must use.
        const QString text = QString::fromUtf8(spec);
        // Only the first '=' cuts, so a code cannot contain one. "MOD=Modified" gives the code
        // "MOD" and the key "Modified".
        const auto eq = text.indexOf(QLatin1Char('='));
        const QString code = eq < 0 ? text : text.left(eq);
        // A derived key has only its first character raised. "OT" would give "Ot", and "$ANALYZED"
        // would give "$analyzed" because its first character is the "$", so such rows have to name
        // their key.
        const QString key = eq < 0 ? capitalizeCode(code) : text.mid(eq + 1);
        // The label is stored already translated. If the current language lacks the key, the key
        // itself is stored as the label and stays until the table is rebuilt.
        rows.emplace_back(code.toStdString(), translate(key));
    }
    // If a code were listed twice, rows() would show both rows but find would return the first,
    // since the index does not replace an entry.
    return TextCodeTable(std::move(rows));
}

} // namespace

// The counter starts at 0, the same as builtAt_ in a new FrozenTable; the first build therefore
// happens because the holder is empty, not because the counts differ.
std::uint64_t& constantTablesGenerationCounter() {
    static std::uint64_t generation = 0;
    return generation;
}

// Nothing is freed here. An old table stays in its holder until its accessor is called again and
// puts the new one in its place.
void resetStatusTables() { ++constantTablesGenerationCounter(); }

const CodeTable<int>& statusCodeMap() {
    // Each accessor has its own holder, so tables are built one at a time, as they are asked for.
    // Translator::setLanguage does not raise the count: a table built in "en" keeps its English
    // labels after a switch to "mn".
    static FrozenTable<CodeTable<int>> table;
    return table.get([] {
        // Keys are written out because capitalizeCode is not applied here; it would turn
        // "URI_too_long" into "Uri_too_long".
        static const std::pair<int, const char*> codes[] = {
            {100, "Continue"}, {101, "Switching_protocols"}, {102, "Processing"}, {200, "OK"},
            {201, "Created"}, {202, "Accepted"}, {203, "Non_authoritative_information"},
            {204, "No_content"}, {205, "Reset_content"}, {206, "Partial_content"},
            {207, "Multi_status"}, {208, "Already_reported"}, {226, "IM_used"},
            {300, "Multiple_choices"}, {301, "Moved_permanently"}, {302, "Found"},
            {303, "See_other"}, {304, "Not_modified"}, {305, "Use_proxy"},
            {307, "Temporary_redirect"}, {308, "Permanent_redirect"}, {400, "Bad_request"},
            {401, "Unauthorized"}, {402, "Payment_required"}, {403, "Forbidden"},
            {404, "Not_found"}, {405, "Method_not_allowed"}, {406, "Not_acceptable"},
            {407, "Proxy_authentication_required"}, {408, "Request_timeout"}, {409, "Conflict"},
            {410, "Gone"}, {411, "Length_required"}, {412, "Precondition_failed"},
            {413, "Payload_too_large"}, {414, "URI_too_long"}, {415, "Unsupported_media_type"},
            {416, "Range_not_satisfiable"}, {417, "Expectation_failed"}, {418, "I'm_a_teapot"},
            {421, "Misdirected_request"}, {422, "Unprocessable_entity"}, {423, "Locked"},
            {424, "Failed_dependency"}, {425, "Too_early"}, {426, "Upgrade_required"},
            {428, "Precondition_required"}, {429, "Too_many_requests"},
            {431, "Request_header_fields_too_large"}, {451, "Unavailable_for_legal_reasons"},
            {500, "Internal_server_error"}, {501, "Not_implemented"}, {502, "Bad_gateway"},
            {503, "Service_unavailable"}, {504, "Gateway_timeout"},
            {505, "HTTP_version_not_supported"}, {506, "Variant_also_negotiates"},
            {507, "Insufficient_storage"}, {508, "Loop_detected"}, {510, "Not_extended"},
            {511, "Network_authentication_required"}};
        std::vector<CodeTable<int>::Row> rows;
        for (const auto& [code, key] : codes) rows.emplace_back(code, translate(key));
        return CodeTable<int>(std::move(rows));
    });
}

// Codes from several areas share this table, and lookups are case-sensitive, so "DRAFT", "draft"
// and "Draft" each need a row, though all three lead to the key "Draft". A code can mean something
// else in a narrower table: "ACTIVE" is labelled from "Available" here but from "Active" in
// episodeStatus.
const TextCodeTable& statusMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({
        "READY_AVAILABLE", "OCCUPIED", "TURNOVER_CLEANING", "SETUP_PREPARATION",
        "CLOSED_NOT_IN_USE", "EMERGENCY_PREPAREDNESS", "MAINTENANCE_REPAIRS", "STERILE_FIELD",
        "TRIAGED", "DISCHARGED", "TRANSFERRED", "ADMITTED", "UNDER_ASSESSMENT", "ON_GOING",
        "FINISHED", "CANCELLED", "REGISTERED", "DONATED", "EXAMINED", "SENT_TOLAB", "TRANSFUSED",
        "MATCHED", "DELIVERED", "RETURNED", "IN_MATCHED", "ORDERED", "IN_STOCK", "DISCARDED",
        "CROSS_MATCHING", "EXPIRED", "REQUESTED", "MILD", "MODERATE", "SEVERE", "PROPOSED",
        "PENDING", "BOOKED", "SCHEDULED", "ARRIVED", "FULFILLED", "NO_SHOW", "ENTERED_IN_ERROR",
        "CHECKED_IN", "WAITLISTED", "DISABLED", "ACTIVE=Available", "FULL", "ASSIGNED",
        "COMPLETED", "PLANNED", "IN_PROGRESS", "DELAYED", "ADD=Created", "MOD=Modified", "DEL",
        "OPEN", "DISCONTINUED", "$ANALYZED=Analyzed", "$COLLECTED=Collected",
        "$CONFIRMBEGIN=Confirm_begin", "$CONFIRMED=Confirmed", "$ORDERED=Ordered",
        "$RECEIVED=Received", "$RELEASED=Released", "$RETESTED=Retested", "UNPAID", "PAID",
        "ON_PROGRESS", "FINAL", "WAITING", "IN_SERVICE", "POSTPONED", "NOT_PAID", "in_payment",
        "partial", "reserved", "invoicing_legacy", "draft", "posted", "PRECESSED", "REJECTED",
        "FAILED", "SENT", "DRAFT", "SAVED=Emd_saved", "PREPARED", "QUEUED", "COMPLETE",
        "OUTPATIENT", "SURGERY", "RADIOLOGY", "LABORATORY", "IPD", "DRUG", "OT=OT", "REWARD",
        "DOWNPAYMENT=Down_payment", "ON_HOLD",
        "MALE", "FEMALE", "OTHER", "ROUTINE", "URGENT", "STAT", "ASAP", "EMERGENCY", "TIMED",
        "APPROVED", "PARTIALLY_PAID", "PREPAID", "TYPE", "TUBE", "LAB_UNIT", "EQUIPMENT", "SAMPLE",
        "MAKE", "ANALYZE", "BACTERIA_CLASS", "BACTERIA", "ANTIBIOTICS", "paid", "not_paid",
        "BOOKING", "Draft", "Sent", "Sale", "Done", "Cancel=Cancelled", "Upselling",
        "Invoiced=Fully_invoiced", "To invoice=To_invoice", "No=Nothing_to_invoice", "CALLING"}); });
}

// Upper and lower case spellings are separate rows because codes are compared exactly; "Home"
// matches neither "HOME" nor "home".
const TextCodeTable& contactUseMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({
        "HOME=Home_ad", "home=Home_ad", "WORK=Work", "work=Work", "TEMP=Temporary", "temp=Temporary",
        "OLD=Old", "old=Old", "BILLING=Billing", "billing=Billing", "MOBILE=Mobile_phone",
        "mobile=Mobile_phone", "Гар утас=Mobile_phone"}); });
}

// The two paths differ in time: a label from the table keeps the language it was built in, while
// the fallback is translated in the current language at each call. A use such as "Mobile_phone" is
// no code here and takes the fallback.
QString contactUseLabel(const std::string& use) {
    if (auto label = contactUseMap().label(use)) return *label;
    return translate(QString::fromStdString(use));
}

// The keys carry a prefix that the code lacks; "NARCOTICS" alone would derive "Narcotics" instead
// of "Prescription_narcotics".
const TextCodeTable& prescriptionTypeMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild(
        {"PRESCRIPTION=Prescription_prescription",
         "NON_PRESCRIPTION=Prescription_non_prescription", "NARCOTICS=Prescription_narcotics",
         "PSYCHOTROPIC=Prescription_psychotropic", "IN_CONTROL=Prescription_in_control"}); });
}

// "STAT" leads to "Drug_immediately" here but to "Stat" in statusMap and priorityMap, so these
// tables cannot stand in for one another.
const TextCodeTable& frequencyMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild(
        {"QD=Once_daily", "BID=Twice_a_day", "TID=Three_times_a_day", "QID=Four_times_a_day",
         "QHS=Every_night_at_bedtime", "Q4H=Every_4_hours", "Q6H=Every_6_hours",
         "Q8H=Every_8_hours", "PRN=As_needed", "STAT=Drug_immediately", "Q24H=Every_24_hours"}); });
}

const TextCodeTable& genderMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({"MALE=Male", "FEMALE=Female"}); });
}

// The ABO/Rh rows need their named keys: "A_POSITIVE" would derive "A_positive", not
// "Blood_group_A_positive".
const TextCodeTable& bloodBankCodeMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild(
        {"WHOLE_BLOOD=Whole_blood", "RED_BLOOD_CELLS=Red_blood_cells", "PLASMA=Plasma", "PLATELETS=Platelets",
         "CRYOPRECIPITATE=Cryoprecipitate", "KELL_NEGATIVE=Kell_negative", "KELL_POSITIVE=Kell_positive",
         "A_POSITIVE=Blood_group_A_positive", "A_NEGATIVE=Blood_group_A_negative",
         "B_POSITIVE=Blood_group_B_positive", "B_NEGATIVE=Blood_group_B_negative",
         "AB_POSITIVE=Blood_group_AB_positive", "AB_NEGATIVE=Blood_group_AB_negative",
         "O_POSITIVE=Blood_group_O_positive", "O_NEGATIVE=Blood_group_O_negative"}); });
}

// One-letter codes derive only themselves, so each row names its key. "A" uses the key "ASAP",
// whereas the code "ASAP" in priorityMap derives "Asap"; these are two separate translation keys.
const TextCodeTable& priorityLabMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild(
        {"R=Routine", "U=Urgent", "S=Stat", "A=ASAP", "E=Emergency"}); });
}

const TextCodeTable& priorityMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({"ROUTINE", "URGENT", "STAT", "ASAP", "EMERGENCY", "TIMED"}); });
}

// rows() returns the codes in the order written here. "CONFIRMED" has no "$", unlike the
// "$CONFIRMED" of labStatus, and neither code finds the other's row.
const TextCodeTable& otSurgeryStatus() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild(
        {"QUEUED", "SCHEDULED", "PLANNED", "CONFIRMED", "IN_PROGRESS", "COMPLETED", "CANCELLED"}); });
}

// The code here is "WAITLIST", with the key "Waitlist"; statusMap knows only "WAITLISTED".
const TextCodeTable& episodeStatus() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({"PLANNED", "WAITLIST", "ACTIVE", "ON_HOLD",
                                                         "FINISHED", "CANCELLED",
                                                         "ENTERED_IN_ERROR"}); });
}

// Only "ICU" depends on its named key, as it would derive "Icu"; the other rows name the key they
// would derive anyway.
const TextCodeTable& episodeTypes() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild(
        {"OUTPATIENT=Outpatient", "INPATIENT=Inpatient", "EMERGENCY=Emergency",
         "SURGERY=Surgery", "DIALYSIS=Dialysis", "ICU=ICU", "DELIVERY=Delivery",
         "PREVENTIVE=Preventive", "DAYCARE=Daycare", "HOMECARE=Homecare",
         "TELEMEDICINE=Telemedicine", "REHABILITATION=Rehabilitation",
         "PUBLIC_HEALTH=Public_health", "PSYCHIATRIC=Psychiatric",
         "CHRONIC_MANAGEMENT=Chronic_management"}); });
}

const TextCodeTable& ipdStatus() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild(
        {"ADMITTED=Admitted", "CANCELLED=Cancelled", "DISCHARGED=Discharged",
         "TRANSFERRED=Transferred"}); });
}

const TextCodeTable& nursingActivityStatus() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({"PLANNED", "IN_PROGRESS", "COMPLETED", "DELAYED"}); });
}

// The "$" belongs to the code, so a lookup of "ANALYZED" finds nothing. The same eight rows stand
// in statusMap, so a changed key has to be changed in both.
const TextCodeTable& labStatus() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild(
        {"$ANALYZED=Analyzed", "$COLLECTED=Collected", "$CONFIRMBEGIN=Confirm_begin",
         "$CONFIRMED=Confirmed", "$ORDERED=Ordered", "$RECEIVED=Received", "$RELEASED=Released",
         "$RETESTED=Retested"}); });
}

// "ANALYZE" has its own key as a page title; statusMap derives "Analyze" for the same code.
const TextCodeTable& labSettingsPages() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild(
        {"TYPE", "TUBE", "LAB_UNIT", "EQUIPMENT", "SAMPLE", "MAKE", "ANALYZE=Lab_setting_tab_analyze",
         "BACTERIA_CLASS", "BACTERIA", "ANTIBIOTICS"}); });
}

const TextCodeTable& dietSettingsPages() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({"FOOD", "FOOD_TYPE", "FEEDING_TYPE"}); });
}

const TextCodeTable& auditAction() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({"ADD=Created", "MOD=Modified", "DEL"}); });
}

// The codes are lower case: "cancel" is found here, while statusMap has "Cancel" and "CANCELLED".
const TextCodeTable& invoiceMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({"draft=Draft", "posted=Posted", "cancel=Cancelled"}); });
}

const TextCodeTable& moveTypeMap() {
    static FrozenTable<TextCodeTable> table;
    return table.get([] { return statusTableBuild({"out_invoice=Invoice", "out_refund=Credit_note"}); });
}

// The symbols do not depend on the language, so a plain static is enough: resetStatusTables leaves
// this table alone, and references to it stay valid.
const TextCodeTable& conditionMap() {
    static const TextCodeTable table({{"eq", "(==)"}, {"neq", "(!=)"}, {"gr", "(>)"},
                                      {"le", "(<)"}, {"egr", "(>=)"}, {"ele", "(<=)"},
                                      {"bet", "(<>)"}, {"li", "(~)"}});
    return table;
}

} // namespace his
