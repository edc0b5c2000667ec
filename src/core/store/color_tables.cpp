/*
 * Turns status codes and group numbers into ARGB colours. Most status tables come from one macro,
 * which wraps build in a function with its own static table; tables with Mongolian keys go through
 * buildLowered instead. A caller picks a table and searches it with colorOfLowered or
 * colorOfUppered, and that choice must fit the case of the table's keys. An unknown code gives an
 * empty optional, which leaves the fallback colour to the caller. The rest are palettes, where
 * order matters if an index selects the colour, and constants for lab visit chips.
 */
#include "core/store/color_tables.h"
#include "core/store/lab_visit_colors.h"

#include <initializer_list>
#include <utility>

namespace his {


namespace {
namespace HIS_LOCAL {

using ColorRow = std::pair<const char*, Argb>;

// Keys go in exactly as written, with no change of case, so the spelling in a row decides whether
// colorOfLowered or colorOfUppered can reach it.
ColorTable build(std::initializer_list<ColorRow> rows) {
    std::vector<ColorTable::Row> out;
    out.reserve(rows.size());
    for (const auto& [code, color] : rows) out.emplace_back(code, color);
    return ColorTable(std::move(out));
}

// Keys written as they read, stored in lower case (Unicode-aware).
ColorTable buildLowered(std::initializer_list<ColorRow> rows) {
    std::vector<ColorTable::Row> out;
    out.reserve(rows.size());
    // The literal is decoded from UTF-8 before lowering because Cyrillic letters take more than
    // one byte, and lowering byte by byte would not change them properly. "Нээлттэй" is stored as
    // "нээлттэй".
    for (const auto& [code, color] : rows)
        out.emplace_back(QString::fromUtf8(code).toLower().toStdString(), color);
    return ColorTable(std::move(out));
}

// toStdString yields UTF-8, the same encoding as the stored keys, so Mongolian codes compare byte
// for byte just as English ones do.
std::optional<Argb> lookUp(const ColorTable& table, const QString& code) { return table.find(code.toStdString()); }

} // namespace HIS_LOCAL
} // namespace

// For tables with lower-case keys: "Booked" and "BOOKED" both find "booked". Used on
// episodeStatusColor it would turn "ACTIVE" into "active", which is not a key there. Only case is
// changed, so spaces, hyphens and underscores in the value must already agree with the key.
std::optional<Argb> colorOfLowered(const ColorTable& table, const QString& value) {
    return HIS_LOCAL::lookUp(table, value.toLower());
}

// For tables with upper-case keys, which among the status tables are episodeStatusColor and
// triageColorNumber: "on_hold" finds "ON_HOLD" and "iv" finds "IV".
std::optional<Argb> colorOfUppered(const ColorTable& table, const QString& value) {
    return HIS_LOCAL::lookUp(table, value.toUpper());
}

// Defines one accessor function per table. The rows have to be variadic because the preprocessor
// does not treat braces as grouping: {"add", 1} is split at its comma into two arguments, and
// __VA_ARGS__ puts the pieces back together with their commas. The static lies inside the
// generated function, so each name gets a table of its own, and the rows are handed over as a
// builder function instead of a finished table.
#define HIS_COLOR_TABLE(name, ...)                                     \
    const ColorTable& name() {                                         \
        static FrozenTable<ColorTable> table;                          \
        return table.get([] { return HIS_LOCAL::build({__VA_ARGS__}); }); \
    }

// The top byte of a colour is its alpha: 0xFF4262D5 is opaque with red 0x42, green 0x62 and blue
// 0xD5, while "completed" in queueEntryColorMap, 0x3D21C7F1, has alpha 61 of 255 and lets the
// background show through. The same code can differ between tables: "cancelled" is 0xFFF45252
// here, red in visitStatusColor and grey in paymentStatusColor, so the table must be chosen by the
// kind of record and not by the code alone.
HIS_COLOR_TABLE(appointmentStatusColor, {"proposed", 0xFF4262D5u}, {"pending", 0xFFFEF7ECu},
                {"arrived", 0xFF00A396u}, {"fulfilled", 0xFF4DB6ACu}, {"cancelled", 0xFFF45252u},
                {"no_show", 0xFFFEF5F5u}, {"entered_in_error", 0xFFFFEDEFu},
                {"checked_in", 0xFF2B4399u}, {"waitlisted", 0xFFFAA219u}, {"booked", 0xFF6699FFu},
                {"booking", 0xFFFAA219u}, {"calling", 0xFFFAA219u}, {"in_service", 0xFFFAA219u})
HIS_COLOR_TABLE(appointmentSlotStatusColor, {"disabled", material::kYellow}, {"active", material::kGreen},
                {"cancelled", material::kRed}, {"full", 0xFF2B4399u})
HIS_COLOR_TABLE(auditActionColor, {"add", 0xFF15757Fu}, {"mod", 0xFFFAA219u}, {"del", 0xFFF45252u})
HIS_COLOR_TABLE(encounterStatusColor, {"planned", material::kBlue}, {"in_progress", material::kAmber},
                {"on_hold", material::kAmber}, {"discharged", material::kGreen}, {"cancelled", material::kRed},
                {"discontinued", material::kRed}, {"entered_in_error", material::kRed}, {"completed", material::kGreen})
HIS_COLOR_TABLE(visitStatusColor, {"ordered", material::kBlue}, {"scheduled", material::kAmber}, {"arrived", material::kGreen},
                {"in_progress", material::kAmber}, {"complete", material::kGreen}, {"cancelled", material::kRed})
HIS_COLOR_TABLE(paymentStatusColor, {"pending", material::kBlue}, {"prepaid", 0xFFFAA219u}, {"paid", material::kGreen},
                {"cancelled", material::kGrey}, {"expired", material::kGrey}, {"unpaid", 0xFFF45252u})
HIS_COLOR_TABLE(serviceBaseTypeColor, {"outpatient", material::kBlue}, {"surgery", material::kAmber},
                {"emergency", material::kRed}, {"radiology", material::kGreen}, {"laboratory", material::kAmber}, {"ipd", material::kGreen},
                {"drug", material::kBlue}, {"ot", material::kAmber}, {"icu", material::kAmber})
HIS_COLOR_TABLE(saleOrderStatus, {"draft", material::kBlue}, {"sent", 0xFFFAA219u}, {"sale", material::kGreen},
                {"done", 0xFF00A396u}, {"cancel", material::kRed})
HIS_COLOR_TABLE(invoiceStatus, {"upselling", 0xFFFAA219u}, {"invoiced", material::kGreen},
                {"to_invoice", 0xFF00A396u}, {"no", material::kRed})
HIS_COLOR_TABLE(invoiceColorMap, {"draft", material::kBlue}, {"posted", material::kGreen}, {"cancel", material::kRed})
HIS_COLOR_TABLE(invoicePaymentColorMap, {"not_paid", material::kRed}, {"in_payment", material::kAmber},
                {"paid", material::kGreen}, {"partial", material::kBlue}, {"reserved", material::kBlue},
                {"invoicing_legacy", material::kBlue})
HIS_COLOR_TABLE(paymentOrderColorMap, {"unpaid", material::kAmber}, {"paid", material::kGreen},
                {"partially_paid", material::kBlue}, {"cancelled", material::kRed}, {"expired", material::kRed})
HIS_COLOR_TABLE(refundMapColorMap, {"pending", material::kAmber}, {"approved", material::kGreen},
                {"precessed", material::kBlue}, {"rejected", material::kRed}, {"failed", material::kRed}, {"cancelled", material::kRed})
HIS_COLOR_TABLE(ebarimtStatusColorMap, {"sent", material::kBlue}, {"cancelled", material::kRed})
// Blue accent 400 and deep purple 200.
HIS_COLOR_TABLE(examinationTypeColor, {"appointment", 0xFF2979FFu}, {"queue", 0xFFB39DDBu})
HIS_COLOR_TABLE(pharmacyOrderCollectionColorMap, {"requested", material::kBlue}, {"confirmed", material::kGreen},
                {"prepared", material::kAmber}, {"delivered", material::kGreen})
HIS_COLOR_TABLE(radiologyStudyStatusColor, {"booked", material::kBlue}, {"on_progress", material::kAmber},
                {"final", material::kGreen})
HIS_COLOR_TABLE(queueEntryColorMap, {"waiting", 0xFFFEF7ECu}, {"in_service", material::kAmber},
                {"completed", 0x3D21C7F1u}, {"cancelled", 0xFFF45252u}, {"no_show", 0xFFFEF5F5u},
                {"postponed", 0xFFFAA219u})
HIS_COLOR_TABLE(episodeStatusColor, {"PLANNED", 0xFFFFF9C4u}, {"WAITLIST", 0xFFFFF9C4u},
                {"ACTIVE", 0xFF81C784u}, {"ON_HOLD", 0xFF42A5F5u}, {"FINISHED", 0xFF2E7D32u},
                {"CANCELLED", material::kRed}, {"ENTERED_IN_ERROR", material::kRed})
HIS_COLOR_TABLE(ipdStatusColor, {"admitted", material::kBlue}, {"cancelled", material::kRed}, {"discharged", material::kGreen},
                {"transferred", material::kAmber})
HIS_COLOR_TABLE(admissionQueueStatusColor, {"requested", material::kBlue}, {"cancelled", material::kRed},
                {"completed", material::kGreen}, {"approved", material::kGreen})
HIS_COLOR_TABLE(transferStatusColor, {"requested", material::kBlue}, {"transferred", material::kGreen},
                {"cancelled", material::kRed}, {"completed", material::kGreen}, {"approved", material::kGreen})
HIS_COLOR_TABLE(bedStatusColor, {"available", 0xFF00A396u}, {"occupied", material::kGreen},
                {"cleaning", material::kYellow}, {"maintenance", material::kRed})
HIS_COLOR_TABLE(priorityColorMap, {"routine", material::kBlue}, {"urgent", material::kAmber}, {"stat", material::kRed},
                {"asap", material::kGreen}, {"emergency", material::kRed}, {"timed", material::kAmber})
HIS_COLOR_TABLE(otSurgeryStatusColor, {"scheduled", 0xFFFAA219u}, {"planned", 0xFFED7002u},
                {"confirmed", 0xFF00A396u}, {"in_progress", 0xFF6699FFu},
                {"completed", 0xFF006A60u}, {"cancelled", 0xFFD30D0Du},
                {"postponed", 0xFFFFFACDu}, {"queued", 0xFF2F454Bu})
HIS_COLOR_TABLE(otStatusColor, {"ready_available", material::kGreen}, {"occupied", material::kRed},
                {"turnover_cleaning", material::kAmber}, {"setup_preparation", material::kAmber},
                {"closed_not_in_use", material::kGrey}, {"emergency_preparedness", material::kRed},
                {"maintenance_repairs", material::kGrey}, {"sterile_field", material::kYellow})
HIS_COLOR_TABLE(carePlanStatusColor, {"draft", material::kGrey}, {"active", material::kBlue}, {"completed", material::kGreen},
                {"cancelled", material::kRed}, {"entered_in_error", material::kRed}, {"on_hold", material::kAmber})
HIS_COLOR_TABLE(nursingActivityStatusColor, {"planned", material::kBlue}, {"in_progress", material::kAmber},
                {"completed", material::kGreen}, {"delayed", material::kRed})
HIS_COLOR_TABLE(serviceRequestStatusColor, {"draft", material::kBlue}, {"active", material::kGreen},
                {"requested", material::kAmber}, {"received", material::kBlue}, {"accepted", material::kGreen},
                {"rejected", material::kRed}, {"ready", material::kGreen}, {"cancelled", material::kRed},
                {"in_progress", material::kAmber}, {"on_hold", material::kYellow}, {"failed", material::kRed},
                {"completed", material::kGreen}, {"entered_in_error", material::kRed})
HIS_COLOR_TABLE(dutyRosterStatusColor, {"assigned", material::kBlue}, {"completed", material::kGreen},
                {"cancelled", material::kRed})
HIS_COLOR_TABLE(dayServiceStatusColor, {"on_going", material::kBlue}, {"finished", material::kGreen},
                {"cancelled", material::kRed})
HIS_COLOR_TABLE(erStatusColor, {"triaged", material::kBlue}, {"discharged", material::kGreen}, {"transferred", material::kBlue},
                {"admitted", material::kGreen}, {"under_assessment", material::kAmber})
HIS_COLOR_TABLE(fhirBatchStatusColor, {"pending", material::kGrey}, {"in_progress", material::kBlue},
                {"completed", material::kGreen}, {"failed", material::kRed})
HIS_COLOR_TABLE(bloodDonorStatusColor, {"registered", material::kBlue}, {"donated", 0xFF15757Fu},
                {"examined", 0xFF4262D5u}, {"cancelled", material::kRed})
HIS_COLOR_TABLE(bloodAdverseStatusColor, {"mild", 0xFFFAA219u}, {"moderate", 0xFF4262D5u},
                {"severe", 0xFF15757Fu})
HIS_COLOR_TABLE(bloodOrderStatusColor, {"sent_tolab", material::kBlue}, {"transfused", 0xFF15757Fu},
                {"matched", 0xFF4262D5u}, {"delivered", 0xFF15757Fu}, {"returned", material::kRed},
                {"in_matched", 0xFF4262D5u}, {"ordered", material::kBlue})
HIS_COLOR_TABLE(bloodRequestStatusColor, {"requested", material::kBlue}, {"in_stock", 0xFF15757Fu},
                {"cancelled", material::kRed})
HIS_COLOR_TABLE(bloodStockStatusColor, {"in_stock", material::kBlue}, {"discarded", material::kRed},
                {"transfused", 0xFF15757Fu}, {"cross_matching", 0xFF4262D5u}, {"expired", material::kRed},
                {"delivered", 0xFF15757Fu})
HIS_COLOR_TABLE(triageColorNumber, {"I", 0xFF4262D5u}, {"II", material::kRed}, {"III", 0xFDF7EC01u},
                {"IV", 0xFF99C455u}, {"V", material::kWhite}, {"VI", 0xEA191F33u})
HIS_COLOR_TABLE(billingTabStatusColor, {"active", 0xFF00A396u}, {"expired", 0xFFF45252u},
                {"inactive", 0xFFDEE4F8u}, {"", 0xFF6699FFu})
HIS_COLOR_TABLE(patientStatusColor, {"active", 0xFF147F49u}, {"inactive", 0xFFFAA219u},
                {"deceased", 0xFFF45252u}, {"deleted", 0xFFF45252u})

#undef HIS_COLOR_TABLE

const ColorTable& bloodDonationStatusColor() {
    static FrozenTable<ColorTable> table;
    // The lambda returns by value, so this table is a copy of the donor table, which is fetched
    // first. A row changed in bloodDonorStatusColor therefore appears in both; a colour meant for
    // donations alone needs a separate row list here.
    return table.get([] { return bloodDonorStatusColor(); });
}

// Keys are the Mongolian status texts, inner spaces included, and are searched through
// colorOfLowered: "Сорьц авсан" becomes "сорьц авсан" and gives 0xFF2DC0E5. Seven of the eight
// colours also appear in labVisitChip, the exception being "олгосон". Nothing ties the two lists
// together, so a colour changed in one stays as it was in the other.
const ColorTable& labOrderStatusColor() {
    static FrozenTable<ColorTable> table;
    return table.get([] {
        return HIS_LOCAL::buildLowered(
            {{"хийсэн", 0xFF006A60u}, {"сорьц авсан", 0xFF2DC0E5u},
             {"баталгаажуулж эхэлсэн", 0xFFED7002u}, {"баталгаажсан", 0xFF00C70Du},
             {"захиалсан", 0xFF2F454Bu}, {"боловсруулсан", 0xFFFAA219u}, {"олгосон", 0xFF38A06Cu},
             {"дахин хийх", 0xFF477EEBu}});
    });
}

// Mixes Mongolian texts with one English code. The capitalised rows are lowered while the table is
// built, so a search must lower its value too; looking for "Нээлттэй" as written would miss the
// stored key.
const ColorTable& nutritionPlanStatusColor() {
    static FrozenTable<ColorTable> table;
    return table.get([] {
        return HIS_LOCAL::buildLowered(
            {{"Нээлттэй", 0xFF00A396u}, {"Хаалттай", 0xFFF45252u}, {"discontinued", 0xFFDA3831u}});
    });
}

// Keyed by number, and not a numeric form of triageColorNumber: 3, 4 and 6 have the colours of
// "III", "IV" and "VI", but 1, 2 and 5 differ from "I", "II" and "V". For example, 5 is
// 0xFF4262D5, which is the colour of "I" there. Numbers outside 1 to 6 have no row.
const LookupTable<int, Argb>& triagePointColor() {
    static const LookupTable<int, Argb> table({{1, 0xFFDA3831u}, {2, 0xFFE36B02u}, {3, 0xFDF7EC01u},
                                               {4, 0xFF99C455u}, {5, 0xFF4262D5u}, {6, 0xEA191F33u}});
    return table;
}

// prescriptionGroupColor picks from this list by position, so reordering it, or adding a colour,
// changes the colours of existing groups. It must not become empty, since its size is the divisor
// there.
const std::vector<Argb>& prescriptionGroupColors() {
    static const std::vector<Argb> colors = {
        0xFF163194u, 0xFF2DC0E5u, 0xFFF45252u, 0xFF147F49u, 0xFFFAA219u,
        0xFFCDDC39u, 0xFF009688u, 0xFF9C27B0u, 0xFFE91E63u, 0xFF3F51B5u,
        0xFFFFC107u, 0xFF795548u, 0xFF00BCD4u, 0xFFFF5722u, 0xFF673AB7u};
    return colors;
}

// Colours repeat after 15 groups: group 2 gives 0xFFF45252, group 15 wraps to index 0 and gives
// 0xFF163194, and group 17 has the same colour as group 2.
std::optional<Argb> prescriptionGroupColor(int group) {
    // Has to come before the cast to an unsigned type. Without it, -1 would become the largest
    // std::size_t, whose remainder by 15 is 0, and would pass for group 0.
    if (group < 0) return std::nullopt;
    const auto& colors = prescriptionGroupColors();
    return colors[std::size_t(group) % colors.size()];
}

// Each of these 15 pale tones is also the first, lightest shade of a family in materialSwatches,
// though in a different order, so a position here does not identify a family there.
const std::vector<Argb>& colorPickerAvailable() {
    static const std::vector<Argb> colors = {
        0xFFFFEBEEu, 0xFFE8F5E9u, 0xFFE3F2FDu, 0xFFFFFDE7u, 0xFFF3E5F5u,
        0xFFFFF3E0u, 0xFFFCE4ECu, 0xFFE0F2F1u, 0xFFE0F7FAu, 0xFFE8EAF6u,
        0xFFFFF8E1u, 0xFFF9FBE7u, 0xFFEFEBE9u, 0xFFFAFAFAu, 0xFFECEFF1u};
    return colors;
}

// One inner list per colour family. The first 19 hold ten shades from light to dark, the Material
// shades 50, 100, 200 and so on to 900, so index 0 is shade 50 and index 5 is shade 500. The last
// list holds only black and white; code that walks the families must use each list's own size,
// because index 5 does not exist there.
const std::vector<std::vector<Argb>>& materialSwatches() {
    static const std::vector<std::vector<Argb>> families = {
        {0xFFFFEBEEu, 0xFFFFCDD2u, 0xFFEF9A9Au, 0xFFE57373u, 0xFFEF5350u,
         0xFFF44336u, 0xFFE53935u, 0xFFD32F2Fu, 0xFFC62828u, 0xFFB71C1Cu},
        {0xFFFCE4ECu, 0xFFF8BBD0u, 0xFFF48FB1u, 0xFFF06292u, 0xFFEC407Au,
         0xFFE91E63u, 0xFFD81B60u, 0xFFC2185Bu, 0xFFAD1457u, 0xFF880E4Fu},
        {0xFFF3E5F5u, 0xFFE1BEE7u, 0xFFCE93D8u, 0xFFBA68C8u, 0xFFAB47BCu,
         0xFF9C27B0u, 0xFF8E24AAu, 0xFF7B1FA2u, 0xFF6A1B9Au, 0xFF4A148Cu},
        {0xFFEDE7F6u, 0xFFD1C4E9u, 0xFFB39DDBu, 0xFF9575CDu, 0xFF7E57C2u,
         0xFF673AB7u, 0xFF5E35B1u, 0xFF512DA8u, 0xFF4527A0u, 0xFF311B92u},
        {0xFFE8EAF6u, 0xFFC5CAE9u, 0xFF9FA8DAu, 0xFF7986CBu, 0xFF5C6BC0u,
         0xFF3F51B5u, 0xFF3949ABu, 0xFF303F9Fu, 0xFF283593u, 0xFF1A237Eu},
        {0xFFE3F2FDu, 0xFFBBDEFBu, 0xFF90CAF9u, 0xFF64B5F6u, 0xFF42A5F5u,
         0xFF2196F3u, 0xFF1E88E5u, 0xFF1976D2u, 0xFF1565C0u, 0xFF0D47A1u},
        {0xFFE1F5FEu, 0xFFB3E5FCu, 0xFF81D4FAu, 0xFF4FC3F7u, 0xFF29B6F6u,
         0xFF03A9F4u, 0xFF039BE5u, 0xFF0288D1u, 0xFF0277BDu, 0xFF01579Bu},
        {0xFFE0F7FAu, 0xFFB2EBF2u, 0xFF80DEEAu, 0xFF4DD0E1u, 0xFF26C6DAu,
         0xFF00BCD4u, 0xFF00ACC1u, 0xFF0097A7u, 0xFF00838Fu, 0xFF006064u},
        {0xFFE0F2F1u, 0xFFB2DFDBu, 0xFF80CBC4u, 0xFF4DB6ACu, 0xFF26A69Au,
         0xFF009688u, 0xFF00897Bu, 0xFF00796Bu, 0xFF00695Cu, 0xFF004D40u},
        {0xFFE8F5E9u, 0xFFC8E6C9u, 0xFFA5D6A7u, 0xFF81C784u, 0xFF66BB6Au,
         0xFF4CAF50u, 0xFF43A047u, 0xFF388E3Cu, 0xFF2E7D32u, 0xFF1B5E20u},
        {0xFFF1F8E9u, 0xFFDCEDC8u, 0xFFC5E1A5u, 0xFFAED581u, 0xFF9CCC65u,
         0xFF8BC34Au, 0xFF7CB342u, 0xFF689F38u, 0xFF558B2Fu, 0xFF33691Eu},
        {0xFFF9FBE7u, 0xFFF0F4C3u, 0xFFE6EE9Cu, 0xFFDCE775u, 0xFFD4E157u,
         0xFFCDDC39u, 0xFFC0CA33u, 0xFFAFB42Bu, 0xFF9E9D24u, 0xFF827717u},
        {0xFFFFFDE7u, 0xFFFFF9C4u, 0xFFFFF59Du, 0xFFFFF176u, 0xFFFFEE58u,
         0xFFFFEB3Bu, 0xFFFDD835u, 0xFFFBC02Du, 0xFFF9A825u, 0xFFF57F17u},
        {0xFFFFF8E1u, 0xFFFFECB3u, 0xFFFFE082u, 0xFFFFD54Fu, 0xFFFFCA28u,
         0xFFFFC107u, 0xFFFFB300u, 0xFFFFA000u, 0xFFFF8F00u, 0xFFFF6F00u},
        {0xFFFFF3E0u, 0xFFFFE0B2u, 0xFFFFCC80u, 0xFFFFB74Du, 0xFFFFA726u,
         0xFFFF9800u, 0xFFFB8C00u, 0xFFF57C00u, 0xFFEF6C00u, 0xFFE65100u},
        {0xFFFBE9E7u, 0xFFFFCCBCu, 0xFFFFAB91u, 0xFFFF8A65u, 0xFFFF7043u,
         0xFFFF5722u, 0xFFF4511Eu, 0xFFE64A19u, 0xFFD84315u, 0xFFBF360Cu},
        {0xFFEFEBE9u, 0xFFD7CCC8u, 0xFFBCAAA4u, 0xFFA1887Fu, 0xFF8D6E63u,
         0xFF795548u, 0xFF6D4C41u, 0xFF5D4037u, 0xFF4E342Eu, 0xFF3E2723u},
        {0xFFFAFAFAu, 0xFFF5F5F5u, 0xFFEEEEEEu, 0xFFE0E0E0u, 0xFFBDBDBDu,
         0xFF9E9E9Eu, 0xFF757575u, 0xFF616161u, 0xFF424242u, 0xFF212121u},
        {0xFFECEFF1u, 0xFFCFD8DCu, 0xFFB0BEC5u, 0xFF90A4AEu, 0xFF78909Cu,
         0xFF607D8Bu, 0xFF546E7Au, 0xFF455A64u, 0xFF37474Fu, 0xFF263238u},
        {0xFF000000u, 0xFFFFFFFFu},
    };
    return families;
}

} // namespace his

namespace his::labVisitChip {

// A const at namespace scope is local to its source file unless an extern declaration comes before
// it, so the order of includes and definitions matters for these constants.
const Argb kOrdered = 0xFF2F454Bu;
const Argb kCollected = 0xFF2DC0E5u;
const Argb kReceived = 0xFFFAA219u;
const Argb kAnalyzed = 0xFF006A60u;
const Argb kConfirmBegin = 0xFFED7002u;
const Argb kConfirmed = 0xFF00C70Du;
// Differs from the "олгосон" row of labOrderStatusColor, which is the green 0xFF38A06C.
const Argb kReleased = 0xFFCDDC39u;  // material lime
const Argb kRetested = 0xFF477EEBu;
// Yellow here, although "cancelled" is red in visitStatusColor; a chip and a status colour for a
// cancelled visit are not interchangeable.
const Argb kCanceled = material::kYellow;
const Argb kPending = 0xFFFCE403u;
const Argb kMixed = 0xFF6699FFu;

} // namespace his::labVisitChip
