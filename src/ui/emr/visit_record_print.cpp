/*
 * Turns a visit record or an imaging report into a PDF. The two PDF functions load the print
 * fonts, set them on a copy of the form and ask its blocks method for a list of elements; the
 * shared framing step then adds header, footer and page limit and saves the document. The fonts
 * must be set before blocks runs, as the text styles are derived from them. Missing patient or
 * order data leaves an empty value beside its label, so the layout keeps its shape.
 */
#include "ui/emr/visit_record_print.h"

#include "core/base/date_extensions.h"
#include "core/pharmacy/prescription_print_lines.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

QString q(const std::string& value) { return QString::fromStdString(value); }

// Works on its own copy of the style, so the form's font stays as it was.
TextStyle at10(TextStyle style) {
    style.size = 10;
    return style.spaced(0.1);
}

QString label(const char* key) { return translate(key) + QStringLiteral(": "); }

// Converts to local time before formatting; a missing time is passed on as none.
QString stamp(const std::optional<DateTime>& value) {
    return q(DateTimeFormatting::toStringFormatted(value ? std::optional<DateTime>(value->toLocal()) : std::nullopt,
                                                   "yyyy.MM.dd HH:mm:ss"));
}

struct Cells {
    TextStyle labelStyle;
    TextStyle valueStyle;

    // A cell sharing its row equally: the label, then the value centred in the rest.
    El item(const QString& name, const QString& value, bool haveBorder = false) const {
        BoxStyle style;
        // Set for the middle cell of a three-cell row: its two side rules part it from both
        // neighbours, which then need none of their own.
        if (haveBorder) style.borders = Borders{1, 0, 1, 0};
        return expanded(box(row({hgap(4), text(name, labelStyle), expanded(text(value, valueStyle, Qt::AlignHCenter))}),
                            style));
    }

    // A cell of the whole row: the label, then the value wrapping in the rest.
    El itemOne(const QString& name, const QString& value) const {
        return row({hgap(4), text(name, labelStyle), hgap(8), expanded(text(value, valueStyle))});
    }
};

// Draws the left, top and right rules. The bottom one is normally left to the top rule of the
// block below, since drawing both would double the line.
El tableRow(Els cells, bool bottomBorder = false) {
    BoxStyle style;
    style.borders = Borders{1, 1, 1, bottomBorder ? 1.0 : 0.0};
    style.fillWidth = true;
    return box(row(std::move(cells)), style);
}

// A value that is no object, a missing key and an entry that is not a string all give an empty
// text, so the caller's row is still printed.
QString valueText(const Json& values, const char* key) {
    const auto it = values.is_object() ? values.find(key) : values.end();
    if (it == values.end() || !it->is_string()) return {};
    return q(it->get<std::string>());
}

QStringList valueTexts(const Json& values, const char* key) {
    QStringList out;
    const auto it = values.is_object() ? values.find(key) : values.end();
    if (it == values.end() || !it->is_array()) return out;
    // An entry that is not a string keeps its place as an empty text: "a", 5, "b" gives "a", "",
    // "b".
    for (const Json& entry : *it) out << (entry.is_string() ? q(entry.get<std::string>()) : QString());
    return out;
}

// Whether the map holds a list under the key: then its rows are added, else none.
bool holdsList(const Json& values, const char* key) {
    const auto it = values.is_object() ? values.find(key) : values.end();
    return it != values.end() && it->is_array();
}

// An image that is null, for example because its data could not be decoded, gives a null element.
El picture(const QImage& image) { return image.isNull() ? nullptr : print::image(image, 227, 200); }

} // namespace HIS_LOCAL
} // namespace

// Joins the two parts with a comma only when both hold text. simplified also turns line breaks
// inside the use text into single spaces: "Tab. A" and "1 x 3", a line break, "after meals" give
// "Tab. A, 1 x 3 after meals".
QString visitDrugLineText(const PrescriptionDetails& line) {
    const QString rp = HIS_LOCAL::q(PrescriptionPrint::getPrescriptionRp(line)).trimmed();
    const QString use = HIS_LOCAL::q(PrescriptionPrint::toPrescriptionLine(line)).simplified();
    if (rp.isEmpty()) return use;
    if (use.isEmpty()) return rp;
    return rp + QStringLiteral(", ") + use;
}

// Adds the patient table, the single findings, the notes and advice, the pictures and then the
// numbered drug lines, in the order they are printed.
Els EmrPrint::blocks() const {
    const HIS_LOCAL::Cells cells{HIS_LOCAL::at10(fontBold), HIS_LOCAL::at10(fontRegular)};
    // Only the first of the patient's names is printed; with no name, both name cells stay empty.
    const PersonName firstName = patient.name.empty() ? PersonName() : patient.name.front();
    const QString age = patient.ageDuration && patient.ageDuration->years ? QString::number(*patient.ageDuration->years)
                                                                          : QString();
    Els out;
    out.push_back(HIS_LOCAL::tableRow({cells.item(QStringLiteral("РД: "), HIS_LOCAL::q(patient.nationalityId.value_or(""))),
                                       cells.item(QStringLiteral("ID: "), HIS_LOCAL::q(patient.code.value_or("")), true),
                                       cells.item(HIS_LOCAL::label("Date"), HIS_LOCAL::stamp(visitDate))}));
    out.push_back(HIS_LOCAL::tableRow({cells.item(HIS_LOCAL::label("Last_name"), HIS_LOCAL::q(firstName.lastName.value_or(""))),
                                       cells.item(HIS_LOCAL::label("First_name"), HIS_LOCAL::q(firstName.firstName.value_or("")), true),
                                       cells.item(HIS_LOCAL::label("Age"), age)}));
    // The printing time takes two cells: the label stands in the middle one and the time, without
    // a label, in the third.
    out.push_back(HIS_LOCAL::tableRow({cells.item(HIS_LOCAL::label("Doctor"),
                                                  HIS_LOCAL::q(practitioner ? practitioner->fullName() : "")),
                                       cells.item(HIS_LOCAL::label("Printed_time"), QString(), true),
                                       cells.item(QString(), printNow("yyyy.MM.dd HH:mm:ss"))}));
    // These four rows are printed even when their value is empty, unlike the lists below. The
    // labels are built on each call, so they follow the current translation.
    const struct {
        QString name;
        const char* key;
    } single[] = {{HIS_LOCAL::label("Diagnosis"), "primary_diagnosis"},
                  {HIS_LOCAL::label("Secondary_diagnosis"), "secondary_diagnosis"},
                  {QStringLiteral("Зовиур: "), "complaint"},
                  {QStringLiteral("Бодит үзлэг: "), "descriptions"}};
    for (const auto& line : single)
        out.push_back(HIS_LOCAL::tableRow({cells.itemOne(line.name, HIS_LOCAL::valueText(values, line.key))}));
    // Decides whether the note and advice rows draw a bottom rule; it looks at images only, not at
    // base64Images.
    const bool noImages = images.empty();
    const struct {
        const char* label;
        const char* key;
    } lists[] = {{"Doctors_notes15", "note"}, {"Advice", "advices"}};
    // Each entry gets a row with the label repeated, so two advices print two "Advice" rows. A
    // missing or empty list prints none.
    for (const auto& list : lists) {
        if (!HIS_LOCAL::holdsList(values, list.key)) continue;
        for (const QString& entry : HIS_LOCAL::valueTexts(values, list.key))
            out.push_back(HIS_LOCAL::tableRow({cells.itemOne(HIS_LOCAL::label(list.label), entry)}, noImages));
    }
    Els pictures;
    for (const QImage& image : images) pictures.push_back(HIS_LOCAL::picture(image));
    // Base64 is plain ASCII, so toLatin1 loses nothing; the image format is found from the decoded
    // bytes.
    for (const QString& encoded : base64Images)
        pictures.push_back(HIS_LOCAL::picture(QImage::fromData(QByteArray::fromBase64(encoded.toLatin1()))));
    BoxStyle pictureBox;
    pictureBox.borders = Borders::all(1);
    pictureBox.padding = QMarginsF(7, 7, 7, 7);  // with the rule, an inset of 8 pt
    pictureBox.fillWidth = true;
    // The box is added even without pictures. Its top rule closes the row above when that row drew
    // no bottom rule.
    out.push_back(box(wrap(std::move(pictures), 10, 10), pictureBox));
    out.push_back(vgap(4));
    out.push_back(text(QStringLiteral("Эмийн эмчилгээ "), cells.labelStyle));
    // Counts on across prescriptions: one with two lines and the next with three are numbered 1 to
    // 5. A prescription without details uses up no number.
    int number = 0;
    for (const Prescription& prescription : prescriptions) {
        if (!prescription.details) continue;
        for (const PrescriptionDetails& line : *prescription.details)
            out.push_back(row({text(QString::number(++number) + QLatin1Char('.'), cells.valueStyle), hgap(8),
                               expanded(text(visitDrugLineText(line), cells.valueStyle))}));
    }
    return out;
}

namespace {
namespace HIS_LOCAL {

// One line of a form column: the label in a 55 pt box, then the value.
El formLine(const TextStyle& regular, const TextStyle& bold, const QString& name, const QString& value) {
    // The fixed label width lines up the values within a column.
    return row({sizedBox(55, -1, text(name + QStringLiteral(": "), regular)), expanded(text(value, bold))});
}

// A title over label and value pairs; a pair with an empty value still prints its label.
struct FormColumn {
    QString title;
    std::vector<std::pair<QString, QString>> lines;
};

El formColumn(const TextStyle& regular, const TextStyle& bold, const FormColumn& c) {
    Els out{text(c.title, bold)};
    for (const auto& [name, value] : c.lines) out.push_back(formLine(regular, bold, name, value));
    return column(std::move(out));
}

// The flow of a record print: A4 with 2 cm margins, at most ten pages, the hospital header and
// the record footers on every page.
PdfOutcome framedRecordPdf(const std::shared_ptr<const PrintFonts>& fonts, Els content,
                           const std::optional<Organization>& organization, const QImage& logo, bool radiologyStudy) {
    Flow flow;
    flow.maxPages = kVisitRecordPageLimit;
    const TextStyle headerFont = fonts->regular(10);
    // Header and footer are builder functions, because every page needs its own. They capture
    // copies, so they don't depend on this function's variables once the flow has been moved into
    // the document.
    flow.header = [headerFont, organization, logo] { return HospitalHeaderPrint{headerFont, organization, logo}.build(); };
    flow.footer = [headerFont, radiologyStudy] {
        El footer = recordFooter(headerFont, radiologyStudy);
        // recordFooter may give null; a gap of no height stands in, so the flow gets an element
        // either way.
        return footer ? footer : vgap(0);
    };
    flow.content = std::move(content);
    PdfDocument document(QStringLiteral("Visit record"));
    document.addFlow(std::move(flow));
    return document.save();
}

} // namespace HIS_LOCAL
} // namespace

// Cuts at the first " - " with its spaces: "J45 - Asthma" gives "J45", while "A00-B99" has no such
// separator and comes back whole.
QString diagnosisCodeOf(const QString& diagnosis) {
    const qsizetype cut = diagnosis.indexOf(QStringLiteral(" - "));
    return cut < 0 ? diagnosis : diagnosis.left(cut);
}

// Puts the service name as a title over three columns of form lines, then the pictures in runs of
// three.
Els ImagingReportPrint::blocks() const {
    TextStyle regular = fontRegular;
    regular.size = 10;
    TextStyle bold = fontBold;
    bold.size = 10;
    TextStyle heading = fontRegular;
    heading.size = 14;
    // Null when the study has no order; the service name and the order date below then stay empty.
    const RadiologyOrder* order = study.order ? &**study.order : nullptr;
    const QString service = order && order->service ? HIS_LOCAL::q(order->service->name.value_or("")) : QString();
    const QString ordered = order && order->dateCreated
                                ? HIS_LOCAL::q(DateTimeFormatting::toStringFormatted(order->dateCreated->toLocal(),
                                                                                     "yyyy.MM.dd HH:mm"))
                                : QString();
    // Empty both when no gender is recorded and when the map has no label for it.
    const QString gender = patient && patient->gender ? genderMap().label(*patient->gender).value_or(QString()) : QString();
    const HIS_LOCAL::FormColumn columns[] = {
        {QStringLiteral("Иргэний мэдээлэл"),
         {{translate("Full_name"), HIS_LOCAL::q(patient ? patient->nameSm() : "")},
          {QStringLiteral("Регистр"), HIS_LOCAL::q(patient ? patient->nationalityId.value_or("") : "")},
          {translate("Age"), HIS_LOCAL::q(patient && patient->ageDuration ? patient->ageDuration->getFullAge() : "")},
          {translate("Gender"), gender}}},
        {QStringLiteral("Илгээсэн"),
         {{translate("Ward"), {}}, {translate("Employee"), {}}, {translate("Date"), ordered},
          {translate("Diagnosis"), diagnosisCode}}},
        {QStringLiteral("Оношилгоонд"),
         {{translate("Ward"), {}}, {QStringLiteral("Doctor"), {}}, {translate("Nurse"), {}},
          {translate("Ашигласан төхөөрөмж"), {}}}},
    };
    Els three;
    for (const auto& c : columns) {
        // The gap goes before each column but the first, so three columns get two gaps.
        if (!three.empty()) three.push_back(hgap(5));
        three.push_back(expanded(HIS_LOCAL::formColumn(regular, bold, c)));
    }
    Els out{text(service, heading.withColor(theme::printInk()), Qt::AlignHCenter), vgap(10), row(std::move(three))};
    // Three 153 pt pictures with their gaps fill the A4 width; each run of them is a block of its
    // own, so the flow can break between them.
    constexpr std::size_t kPerRun = 3;
    Els run;
    // Closes the current run as a block of its own. The empty check lets the call after the loop
    // do nothing when the last run was just closed. The vector is assigned anew because a
    // moved-from one has no promised content.
    const auto endRun = [&] {
        if (run.empty()) return;
        out.push_back(vgap(10));
        out.push_back(wrap(std::move(run), 10, 10));
        run = Els();
    };
    for (const QImage& picture : images) {
        // Skipped before counting, so null pictures leave no hole in a run; it also keeps the
        // division below from meeting a zero width.
        if (picture.isNull()) continue;
        // The height follows the picture's proportions: 1024 by 768 gives 153 by 114.75. Three
        // widths and two gaps of 10 make 479 pt, just under the roughly 482 pt left between the
        // margins.
        run.push_back(image(picture, 153, 153.0 * picture.height() / picture.width()));
        // Seven usable pictures make runs of 3, 3 and 1; the last is closed after the loop.
        if (run.size() == kPerRun) endRun();
    }
    endRun();
    return out;
}

PdfOutcome imagingReportPdf(const ImagingReportPrint& form, const std::optional<Organization>& organization,
                            const QImage& logo) {
    const auto fonts = PrintFonts::load();
    // The form is const, so a copy takes the fonts; any fonts the caller had set are replaced.
    ImagingReportPrint body = form;
    body.fontRegular = fonts->regular(10);
    body.fontBold = fonts->bold(10);
    return HIS_LOCAL::framedRecordPdf(fonts, body.blocks(), organization, logo, true);
}

// Goes the same way as imagingReportPdf, but the caller says whether this is a radiology study,
// which here only bears on the footer.
PdfOutcome visitRecordPdf(const EmrPrint& record, const std::optional<Organization>& organization, const QImage& logo,
                          bool radiologyStudy) {
    const auto fonts = PrintFonts::load();
    EmrPrint body = record;
    body.fontRegular = fonts->regular(10);
    body.fontBold = fonts->bold(10);
    return HIS_LOCAL::framedRecordPdf(fonts, body.blocks(), organization, logo, radiologyStudy);
}

} // namespace his::print
