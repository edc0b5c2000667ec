#include "ui/emr/visit_record_print.h"

#include "core/base/date_extensions.h"
#include "core/pharmacy/prescription_print_lines.h"
#include "core/store/translator.h"
#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

QString q(const std::string& value) { return QString::fromStdString(value); }

TextStyle at10(TextStyle style) {
    style.size = 10;
    return style.spaced(0.1);
}

QString label(const char* key) { return translate(key) + QStringLiteral(": "); }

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
        if (haveBorder) style.borders = Borders{1, 0, 1, 0};
        return expanded(box(row({hgap(4), text(name, labelStyle), expanded(text(value, valueStyle, Qt::AlignHCenter))}),
                            style));
    }

    // A cell of the whole row: the label, then the value wrapping in the rest.
    El itemOne(const QString& name, const QString& value) const {
        return row({hgap(4), text(name, labelStyle), hgap(8), expanded(text(value, valueStyle))});
    }
};

El tableRow(Els cells, bool bottomBorder = false) {
    BoxStyle style;
    style.borders = Borders{1, 1, 1, bottomBorder ? 1.0 : 0.0};
    style.fillWidth = true;
    return box(row(std::move(cells)), style);
}

QString valueText(const Json& values, const char* key) {
    const auto it = values.is_object() ? values.find(key) : values.end();
    if (it == values.end() || !it->is_string()) return {};
    return q(it->get<std::string>());
}

QStringList valueTexts(const Json& values, const char* key) {
    QStringList out;
    const auto it = values.is_object() ? values.find(key) : values.end();
    if (it == values.end() || !it->is_array()) return out;
    for (const Json& entry : *it) out << (entry.is_string() ? q(entry.get<std::string>()) : QString());
    return out;
}

// Whether the map holds a list under the key: then its rows are added, else none.
bool holdsList(const Json& values, const char* key) {
    const auto it = values.is_object() ? values.find(key) : values.end();
    return it != values.end() && it->is_array();
}

El picture(const QImage& image) { return image.isNull() ? nullptr : print::image(image, 227, 200); }

} // namespace HIS_LOCAL
} // namespace

QString visitDrugLineText(const PrescriptionDetails& line) {
    const QString rp = HIS_LOCAL::q(PrescriptionPrint::getPrescriptionRp(line)).trimmed();
    const QString use = HIS_LOCAL::q(PrescriptionPrint::toPrescriptionLine(line)).simplified();
    if (rp.isEmpty()) return use;
    if (use.isEmpty()) return rp;
    return rp + QStringLiteral(", ") + use;
}

Els EmrPrint::blocks() const {
    const HIS_LOCAL::Cells cells{HIS_LOCAL::at10(fontBold), HIS_LOCAL::at10(fontRegular)};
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
    out.push_back(HIS_LOCAL::tableRow({cells.item(HIS_LOCAL::label("Doctor"),
                                                  HIS_LOCAL::q(practitioner ? practitioner->fullName() : "")),
                                       cells.item(HIS_LOCAL::label("Printed_time"), QString(), true),
                                       cells.item(QString(), printNow("yyyy.MM.dd HH:mm:ss"))}));
    const struct {
        QString name;
        const char* key;
    } single[] = {{HIS_LOCAL::label("Diagnosis"), "primary_diagnosis"},
                  {HIS_LOCAL::label("Secondary_diagnosis"), "secondary_diagnosis"},
                  {QStringLiteral("Зовиур: "), "complaint"},
                  {QStringLiteral("Бодит үзлэг: "), "descriptions"}};
    for (const auto& line : single)
        out.push_back(HIS_LOCAL::tableRow({cells.itemOne(line.name, HIS_LOCAL::valueText(values, line.key))}));
    const bool noImages = images.empty();
    const struct {
        const char* label;
        const char* key;
    } lists[] = {{"Doctors_notes15", "note"}, {"Advice", "advices"}};
    for (const auto& list : lists) {
        if (!HIS_LOCAL::holdsList(values, list.key)) continue;
        for (const QString& entry : HIS_LOCAL::valueTexts(values, list.key))
            out.push_back(HIS_LOCAL::tableRow({cells.itemOne(HIS_LOCAL::label(list.label), entry)}, noImages));
    }
    Els pictures;
    for (const QImage& image : images) pictures.push_back(HIS_LOCAL::picture(image));
    for (const QString& encoded : base64Images)
        pictures.push_back(HIS_LOCAL::picture(QImage::fromData(QByteArray::fromBase64(encoded.toLatin1()))));
    BoxStyle pictureBox;
    pictureBox.borders = Borders::all(1);
    pictureBox.padding = QMarginsF(7, 7, 7, 7);  // with the rule, an inset of 8 pt
    pictureBox.fillWidth = true;
    out.push_back(box(wrap(std::move(pictures), 10, 10), pictureBox));
    out.push_back(vgap(4));
    out.push_back(text(QStringLiteral("Эмийн эмчилгээ "), cells.labelStyle));
    int number = 0;
    for (const Prescription& prescription : prescriptions) {
        if (!prescription.details) continue;
        for (const PrescriptionDetails& line : *prescription.details)
            out.push_back(row({text(QString::number(++number) + QLatin1Char('.'), cells.valueStyle), hgap(8),
                               expanded(text(visitDrugLineText(line), cells.valueStyle))}));
    }
    return out;
}

PdfOutcome visitRecordPdf(const EmrPrint& record, const std::optional<Organization>& organization, const QImage& logo,
                          bool radiologyStudy) {
    const auto fonts = PrintFonts::load();
    EmrPrint body = record;
    body.fontRegular = fonts->regular(10);
    body.fontBold = fonts->bold(10);
    Flow flow;
    flow.maxPages = kVisitRecordPageLimit;
    const TextStyle headerFont = fonts->regular(10);
    flow.header = [headerFont, organization, logo] { return HospitalHeaderPrint{headerFont, organization, logo}.build(); };
    flow.footer = [headerFont, radiologyStudy] {
        El footer = recordFooter(headerFont, radiologyStudy);
        return footer ? footer : vgap(0);
    };
    flow.content = body.blocks();
    PdfDocument document(QStringLiteral("Visit record"));
    document.addFlow(std::move(flow));
    return document.save();
}

} // namespace his::print
