/*
 * Turns a laboratory order result into a PDF and prints it. printLabResult() fetches and decodes
 * the logo, then hands everything to labResultPdf(), which places the identification header first,
 * adds a block per specimen that has result lines, and saves the document. The layout is a tree of
 * print elements built by small helpers and collected in one flow, so the order of the push_back
 * calls is the order on paper. Fonts are loaded once per document and lent to the header and the
 * specimen blocks.
 */
#include "ui/lab/lab_result_print.h"

#include "core/app/workstation_helpers.h"
#include "core/base/date_extensions.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

QString q(const std::string& value) { return QString::fromStdString(value); }

// A given valueElement takes the place of the plain text, and value is then ignored; the order
// number uses this to sit in a box of fixed width.
El headerLine(const PrintFonts& fonts, const char* label, const QString& value, El valueElement = nullptr) {
    return row({text(translate(label), fonts.bold(10)), hgap(10), valueElement ? valueElement : text(value, fonts.regular(10))});
}

// Gaps go between lines only, so three lines become five elements and nothing is added at either
// end. The elements are moved out of the list, which is why it is taken by value.
El spaced(Els lines) {
    Els out;
    for (El& line : lines) {
        if (!out.empty()) out.push_back(vgap(4));
        out.push_back(std::move(line));
    }
    return column(std::move(out));
}

// Label and name share an inner row, so that spaceBetween sees two items and puts the name at one
// edge and the date at the other.
El staffLine(const PrintFonts& fonts, const char* label, const QString& name, const QString& time) {
    return row({row({text(translate(label) + QStringLiteral(": "), fonts.bold(10)), text(name, fonts.regular(10))}),
                text(translate("Date") + QStringLiteral(": ") + time, fonts.regular(10))},
               MainAlign::spaceBetween);
}

QString stampOf(const std::optional<DateTime>& at) {
    return q(DateTimeFormatting::toStringFormatted(at, "yyyy-MM-dd HH:mm:ss"));
}

// Appends one specimen's block to the content: title, device line, result table and three staff
// lines. An absent type, equipment or sample prints as empty text, so the layout stays the same.
// The whole result is passed along because staff names are looked up in it.
void addSpecimen(Els& content, const LabOrderResult& result, const Specimen& specimen, const PrintFonts& fonts) {
    const TextStyle regular = fonts.regular(10);
    const TextStyle bold = fonts.bold(10);
    BoxStyle title;
    title.borders = Borders::all(1);
    title.fillWidth = true;
    const QString type = q(specimen.type ? specimen.type->nameMn.value_or("") : "");
    content.push_back(box(text(type.toUpper(), bold, Qt::AlignHCenter), title));
    // This box follows the title box with no gap and leaves one of its four sides unruled, while
    // the title box rules all four.
    BoxStyle under;
    under.borders = Borders{1, 0, 1, 1};
    under.fillWidth = true;
    const QString equipment = q(specimen.equipment ? specimen.equipment->name.value_or("") : "");
    const QString sample = q(specimen.sample ? specimen.sample->nameMn.value_or("") : "");
    content.push_back(box(row({expanded(row({text(translate("Equipment") + QLatin1Char(':'), regular), hgap(16),
                                             text(equipment, bold)}),
                                        5),
                               expanded(row({text(translate("Sample") + QLatin1Char(':'), regular), hgap(16),
                                             text(sample, bold)},
                                            MainAlign::end),
                                        3)}),
                          under));
    content.push_back(vgap(6));
    std::vector<Els> rows;
    Els heading;
    for (const char* key : {"Test", "Result", "Lab_unit", "Reference", "Flag"}) heading.push_back(text(translate(key), bold));
    rows.push_back(std::move(heading));
    // The five cells must keep the order of the heading keys and match the five column entries of
    // the TableStyle below. The flag printed is what localFlag() returns, not the line's flag
    // member.
    for (const LabResultDetail& line : specimen.detail) {
        rows.push_back({text(q(line.nameMn.value_or("")), regular),
                        text(q(line.result.value_or("")), regular, Qt::AlignHCenter),
                        text(q(line.unit.value_or("")), regular, Qt::AlignHCenter),
                        text(q(line.reference.value_or("")), regular, Qt::AlignHCenter),
                        text(q(line.localFlag()), regular, Qt::AlignHCenter)});
    }
    content.push_back(table(std::move(rows), TableStyle{{3, 1, 1, 2, 1}, 1, 2, {}}));
    // The members are references into the specimen, which outlives this array, so no ids or dates
    // are copied. A further staff line needs only another entry here.
    const struct {
        const char* label;
        const std::optional<std::string>& user;
        const std::optional<DateTime>& date;
    } staff[] = {{"Collected_user", specimen.collectedUserId, specimen.collectedDate},
                 {"Analyzed_user", specimen.analyzedUserId, specimen.analyzedDate},
                 {"Confirmed_user", specimen.confirmedUserId, specimen.confirmedDate}};
    for (const auto& who : staff) {
        content.push_back(vgap(6));
        content.push_back(staffLine(fonts, who.label, q(result.staffName(who.user)), stampOf(who.date)));
    }
}

} // namespace HIS_LOCAL
} // namespace

El LabResultHeaderPrint::build() const {
    // Without an organization a default one stands in, so its fields can be read below without a
    // check at each use.
    const Organization org = organization.value_or(Organization());
    // The two branches differ in type, so the conditional makes a temporary optional; binding it
    // to a const reference keeps it alive until build() returns.
    const std::optional<Visit>& visit = result ? result->visit : std::nullopt;
    QString orderId = visit ? HIS_LOCAL::q(visit->saleOrderName.value_or("")) : QString();
    // The visit's id is printed only when the sale order has no name; without a visit the box
    // stays empty.
    if (orderId.isEmpty() && visit) orderId = HIS_LOCAL::q(visit->id.value_or(""));
    BoxStyle orderBox;
    orderBox.width = 100;
    Els left;
    // A null logo adds no element, so the lines below it move up instead of leaving a blank
    // square.
    if (!logo.isNull()) left.push_back(image(logo, 80, 80));
    left.push_back(HIS_LOCAL::headerLine(*fonts, "Hospital_name", HIS_LOCAL::q(org.name.value_or(""))));
    left.push_back(HIS_LOCAL::headerLine(*fonts, "Phone", HIS_LOCAL::q(patient ? patient->getPhoneNumber() : "")));
    left.push_back(HIS_LOCAL::headerLine(*fonts, "Register_number", HIS_LOCAL::q(patient ? patient->nationalityId.value_or("") : "")));
    left.push_back(HIS_LOCAL::headerLine(*fonts, "Name", HIS_LOCAL::q(patient ? patient->fullName() : "")));
    // Only these two spellings name a gender here; any other value prints nothing.
    const std::string sex = patient ? patient->gender.value_or("") : std::string();
    const QString gender = sex == "MALE" ? translate("Male") : sex == "FEMALE" ? translate("Female") : QString();
    // The order number passes an empty value because its boxed element is shown instead. The
    // ordered date is converted to local time before formatting, and without a visit or creation
    // date it is left empty.
    Els right = {
        HIS_LOCAL::headerLine(*fonts, "Age", HIS_LOCAL::q(patient && patient->ageDuration ? patient->ageDuration->getFullAge() : "")),
        HIS_LOCAL::headerLine(*fonts, "Gender", gender),
        HIS_LOCAL::headerLine(*fonts, "Order_id", {}, box(text(orderId, fonts->regular(10), Qt::AlignLeft, 2), orderBox)),
        HIS_LOCAL::headerLine(*fonts, "Ordered_date",
                              visit && visit->dateCreated
                                  ? HIS_LOCAL::q(DateTimeFormatting::toStringFormatted(visit->dateCreated->toLocal(),
                                                                                       "yyyy-MM-dd HH:mm:ss"))
                                  : QString()),
        HIS_LOCAL::headerLine(*fonts, "Printed_time", printNow("yyyy-MM-dd HH:mm:ss")),
        text(translate("Address") + QStringLiteral(": ") + HIS_LOCAL::q(org.getAddress()), fonts->regular(10)),
    };
    // Both halves are expanded, with a fixed gap of 100 between them; the closing gap of 16
    // separates the header from the first specimen.
    return column({row({expanded(HIS_LOCAL::spaced(std::move(left))), hgap(100), expanded(HIS_LOCAL::spaced(std::move(right)))}),
                   vgap(16)},
                  CrossAlign::end);
}

// Builds the whole document without waiting on anything; the result and patient are only read.
// Failure, if there is one, travels in the returned outcome.
PdfOutcome labResultPdf(const LabOrderResult& result, const std::optional<Patient>& patient, const QImage& logo,
                        const std::optional<Organization>& organization) {
    // The owner stays in scope until after save(), because the header takes the fonts by raw
    // pointer and the specimen blocks by reference.
    const auto fonts = PrintFonts::load();
    Flow flow;
    flow.maxPages = kLabResultPageLimit;
    flow.content.push_back(LabResultHeaderPrint{&result, patient, fonts.get(), logo, organization}.build());
    // A specimen without result lines is left out altogether, title included; if none has lines,
    // the document holds just the header.
    for (const Specimen& specimen : result.specimens)
        if (!specimen.detail.empty()) HIS_LOCAL::addSpecimen(flow.content, result, specimen, *fonts);
    PdfDocument document(QStringLiteral("Laboratory result"));
    document.addFlow(std::move(flow));
    return document.save();
}

// The result and patient are taken by value so that the coroutine owns them while it waits for the
// logo; references could dangle once the caller goes on.
QCoro::Task<PrintAttempt> printLabResult(LabOrderResult result, std::optional<Patient> patient) {
    const std::optional<QByteArray> bytes = co_await Helper::getCompanyLogo();
    QImage logo;
    // Missing bytes, or bytes that are no readable image, leave the logo null, and the document is
    // then made without it.
    if (bytes) logo.loadFromData(*bytes);
    const PdfOutcome outcome = labResultPdf(result, patient, logo, loggedOrganization());
    co_return co_await printDocument(QStringLiteral("laboratory-result"), outcome);
}

} // namespace his::print
