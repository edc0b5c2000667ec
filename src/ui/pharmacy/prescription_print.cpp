/*
 * Lays out both sides of a printed prescription and joins them into one PDF for a list of
 * prescriptions. getPrescriptionPdf first gathers the shared inputs: the fonts, the logged-in
 * organization and one diagnosis code per visit. It then hands them to prescriptionPages, which
 * runs without suspending, cuts each prescription into copies and adds a front and a back page per
 * copy. The page structs hold the fonts by plain pointer, so the loaded fonts must stay alive
 * until the last build() has returned.
 */
#include "ui/pharmacy/prescription_print.h"

#include <map>

#include "core/directory/practitioner.h"
#include "core/lookup/visit_lookups.h"
#include "core/patient/patient.h"
#include "core/pharmacy/prescription_print_lines.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/print/print_frame.h"
#include "ui/common/print/print_service.h"
#include "ui/common/print/print_fonts.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

constexpr qreal kSpacing = 0.1;

// Built anew in each build() call from that page's fonts pointer, which is dereferenced without a
// check and so must be set beforehand.
struct Styles {
    TextStyle regular, title, headings, citation;
    explicit Styles(const PrintFonts& fonts)
        : regular(fonts.regular(8).spaced(kSpacing)), title(fonts.bold(10).spaced(kSpacing)),
          headings(fonts.bold(9).spaced(kSpacing)), citation(fonts.bold(8).spaced(kSpacing)) {}
};

QString q(const std::string& value) { return QString::fromStdString(value); }
QString hyphens(int count) { return QString(count, QLatin1Char('-')); }

// Row 0 holds the headings and the remaining rows are blank for handwriting. The front asks for 4
// headings and 3 empty rows of 15, which gives 4 rows of 4 cells with 45 units of writing space.
// Both callers pass as many ratios as headings.
El borderedTable(std::vector<QString> headings, std::vector<qreal> ratios, const TextStyle& style,
                 int emptyRows, qreal emptyRowHeight) {
    std::vector<Els> rows(1);
    for (const QString& heading : headings) rows[0].push_back(text(heading, style));
    TableStyle tableStyle{std::move(ratios), 1, 2, {0}};
    for (int i = 0; i < emptyRows; ++i) {
        // A blank row still needs one null element per heading to keep the column count. Its
        // minimum height is added in the same pass, because empty cells have no text to give the
        // row a height.
        rows.emplace_back(headings.size(), nullptr);
        tableStyle.minRowHeights.push_back(emptyRowHeight);
    }
    return table(std::move(rows), tableStyle);
}

// A null line yields a slot holding only the "#" mark. The slot has the fixed height 80 either
// way, so the three slots of a front take 240 units however many drugs are prescribed and the
// blocks below do not move.
El drugSlot(const PrescriptionDetails* line, const Styles& s) {
    const El hash = text(QStringLiteral("#"), s.regular, Qt::AlignHCenter);
    BoxStyle slot;
    slot.height = 80;
    slot.fillWidth = true;
    if (!line) return box(column({hash}), slot);
    const QMarginsF indent(20, 0, 0, 0);
    return box(column({row({text(QStringLiteral("Rp: "), s.title), expanded(text(q(PrescriptionPrint::getPrescriptionRp(*line)), s.regular))}),
                       padded(text(q(PrescriptionPrint::getPrescriptionDtdn(*line)), s.regular), indent),
                       padded(row({text(q(PrescriptionPrint::getSigna(*line)), s.title),
                                   expanded(text(q(PrescriptionPrint::toPrescriptionLine(*line)), s.regular))}),
                              indent),
                       hash}),
               slot);
}

// A prescription without a type and a type that has no label in the map both end in the translated
// non-prescription title, so the form is headed in either case.
QString formTitle(const std::optional<std::string>& type) {
    const auto label = type ? prescriptionTypeMap().label(*type) : std::nullopt;
    return label ? *label : translate("Prescription_non_prescription");
}

// An empty optional compares unequal to both literals, so a prescription without a type gets the
// general rule at the end, as does any other type. The printed limits are 2 drugs for
// psychotropic, 1 for narcotic and 3 for the remaining forms. They are text only: the lines are
// divided by getSliced, so a changed limit has to be changed there too.
QString validityRule(const std::optional<std::string>& type) {
    if (type == "PSYCHOTROPIC")
        return QStringLiteral("Сэтгэцийн нөлөөт эмийн жорын маягтад 2-оос илүүгүй эмийг бичих ба энэхүү жор нь "
                              "бичигдсэн өдрөөс хойш 7 хүртэлх хоногийн хугацаанд хүчинтэй.");
    if (type == "NARCOTICS")
        return QStringLiteral("Мансууруулах эмийн жорын маягтад 1 эм бичих ба энэхүү жор нь бичигдсэн өдрөөс хойш 7 "
                              "хүртэлх хоногийн хугацаанд хүчинтэй.");
    return QStringLiteral("Энгийн эмийн жорын маягтад 3-аас илүүгүй эмийг бичих ба энэхүү жор нь бичигдсэн өдрөөс "
                          "хойш 7 хүртэлх хоногийн хугацаанд хүчинтэй.");
}

} // namespace HIS_LOCAL
} // namespace

// Resolves each value up front and turns a missing one into an empty string, so the labels are
// printed with a blank after them and an incomplete record still gives a complete form.
El PrescriptionFrontPrint::build() const {
    const HIS_LOCAL::Styles s(*fonts);
    const std::optional<Patient> patient = PrescriptionPrint::patient(prescription);
    // Only the first entry of the name list is printed. The empty() test must come before front(),
    // which is undefined on an empty list.
    const PersonName name = patient && !patient->name.empty() ? patient->name.front() : PersonName();
    const std::string years = patient && patient->ageDuration && patient->ageDuration->years
                                  ? std::to_string(*patient->ageDuration->years) : std::string();
    const QString gender = patient && patient->gender ? genderMap().label(*patient->gender).value_or(QString()) : QString();
    const auto created = PrescriptionPrint::dateCreated(prescription);
    // The numbers are inserted without leading zeros: 5 March 2025 becomes "2025 оны 3 сарын 5".
    const QString date = created ? QStringLiteral("%1 оны %2 сарын %3").arg(created->year()).arg(created->month()).arg(created->day())
                                 : QString();
    const auto practitioner = PrescriptionPrint::practitioner(prescription);
    const Organization org = organization.value_or(Organization());

    Els blockA = {
        text(HIS_LOCAL::formTitle(prescriptionType), s.title, Qt::AlignHCenter),
        vgap(4),
        text(date, s.regular, Qt::AlignRight),
        vgap(2),
        text(QStringLiteral("Өвчтөний овог,нэр:  ") + HIS_LOCAL::q(name.lastName.value_or("")) + QLatin1Char(' ') +
                 HIS_LOCAL::q(name.firstName.value_or("")),
             s.regular),
        text(translate("Age") + QStringLiteral(":  ") + HIS_LOCAL::q(years) + QLatin1Char(' ') + translate("Gender") +
                 QStringLiteral(": ") + gender + QChar(QChar::LineSeparator) + translate("Diagnosis") +
                 QStringLiteral(": ") + HIS_LOCAL::q(diagnosisCode),
             s.regular),
        text(QStringLiteral("Регистрийн №:  ") + HIS_LOCAL::q(patient ? patient->nationalityId.value_or("") : ""), s.regular),
        vgap(2),
    };
    const auto& lines = prescription.details;
    // The loop runs three times whatever the number of lines, and the bounds test passes null for
    // the slots left over. With two lines, slots 0 and 1 are filled and slot 2 is blank. A fourth
    // line would not be printed, which is why the caller passes sliced copies.
    for (std::size_t i = 0; i < 3; ++i)
        blockA.push_back(HIS_LOCAL::drugSlot(lines && i < lines->size() ? &(*lines)[i] : nullptr, s));
    const El blockB = column({
        text(HIS_LOCAL::hyphens(60), s.regular),
        text(QStringLiteral("Жор бичсэн эмчийн нэр, утас, тэмдэг: ") + HIS_LOCAL::q(practitioner ? practitioner->fullName() : ""),
             s.regular),
        text(QStringLiteral("Эмнэлгийн нэр: ") + HIS_LOCAL::q(org.name.value_or("")) + QStringLiteral(", Утас: ") +
                 HIS_LOCAL::q(org.getPhoneNumber()),
             s.regular),
        text(HIS_LOCAL::hyphens(60), s.regular),
    });
    BoxStyle form;
    form.borders = Borders::all(1);
    form.fillWidth = true;
    // From top to bottom: the citation, the bordered form with the patient, drugs and prescriber,
    // a hyphen rule, and the dispensing table, whose 3 blank rows match the 3 drug slots.
    return column(
        {text(QStringLiteral("Эрүүл мэндийн сайдын 2024 оны 12 дугаар сарын 30-ны өдрийн") + QChar(QChar::LineSeparator) +
                  QStringLiteral(" A/611, дүгээр тушаал") + QChar(QChar::LineSeparator) +
                  QStringLiteral(" Эрүүл мэндийн бүртгэлийн маягт АМ-9А"),
              s.citation, Qt::AlignRight),
         vgap(4),
         expanded(box(column({padded(column(std::move(blockA)), QMarginsF(6, 4, 6, 4)),
                              padded(blockB, QMarginsF(6, 2, 6, 2))}),
                      form)),
         vgap(2), text(HIS_LOCAL::hyphens(78), s.regular), vgap(2),
         HIS_LOCAL::borderedTable({QStringLiteral("№"), QStringLiteral("Эмийн нэр, тун, хэмжээ, хэлбэр"),
                                   QStringLiteral("Хэрэглэх арга, хугацаа"), QStringLiteral("Олгосон, /гарын үсэг/")},
                                  {1, 3, 2, 2}, s.headings, 3, 15)},
        CrossAlign::center);
}

// Only the first rule depends on the prescription type; the others are the same on each form. The
// last five entries are labels for the pharmacy to fill in by hand.
El PrescriptionBackPrint::build() const {
    const HIS_LOCAL::Styles s(*fonts);
    const QString rules[] = {
        HIS_LOCAL::validityRule(prescriptionType),
        QStringLiteral("Жорыг стандартын дагуу бүрэн бичээгүй, эмийн нэр, тун хэмжээг засварласан, эмчийн тэмдэггүй "
                       "тохиолдолд хүчингүйд тооцно."),
        QStringLiteral("Жорыг иргэдээс хүлээн авсан жорын бүртгэлд бүртгэнэ."),
        QStringLiteral("Жор баригч доорх мэдээллийг бүрэн хөтөлж, эмийг олгоно."),
        QStringLiteral("Өвчтөний регистрийн дугаар: "),
        QStringLiteral("Эм хүлээн авсан хүний нэр:"),
        QStringLiteral("Регистрийн дугаар: "),
        QStringLiteral("Утасны дугаар: "),
        QStringLiteral("Гарын үсэг: "),
    };
    // The list starts with the top gap, so a size above 1 means that a rule is already in place
    // and a gap of 6 must separate the next one. Nine rules give 18 elements: the top gap, nine
    // texts and eight gaps between them.
    Els blockC = {vgap(14)};
    for (const QString& rule : rules) {
        if (blockC.size() > 1) blockC.push_back(vgap(6));
        blockC.push_back(text(rule, s.regular));
    }
    BoxStyle frame;
    frame.borders = Borders::all(2);
    frame.fillWidth = true;
    // The spacer sits between the rules and the signature table, separating the handwritten fields
    // above from the table and the patient's note below.
    return box(column({padded(column(std::move(blockC)), QMarginsF(6, 2, 6, 2)),
                       spacer(),
                       HIS_LOCAL::borderedTable({QStringLiteral("Жор хүлээн авсан"), QStringLiteral("Бэлтгэсэн"),
                                                 QStringLiteral("Шалгасан"), QStringLiteral("Олгосон"), QStringLiteral("Огноо")},
                                                {2, 2, 2, 2, 1}, s.headings, 1, 50),
                       vgap(6),
                       padded(column({text(HIS_LOCAL::hyphens(77), s.regular, Qt::AlignHCenter),
                                      text(QStringLiteral("Энэхүү хэсгийг жор баригч эмч эмчийн бичсэн жорын дагуу олгох "
                                                          "эмийг тэмдэглэж, тасархай зураасын дагуу таслан, эмийн хамт "
                                                          "иргэнд олгоно."),
                                           s.regular, Qt::AlignHCenter),
                                      text(QStringLiteral("Эмчилгээний явцад гаж нөлөө илэрвэл жор бичсэн эмчдээ яаралтай "
                                                          "хандана уу."),
                                           s.regular, Qt::AlignHCenter)},
                                     CrossAlign::center),
                              QMarginsF(6, 2, 6, 2))}),
               frame);
}

namespace {
namespace HIS_LOCAL {

// Pages follow the order of the list, with each front directly followed by its back so that the
// sides pair up in print. Two prescriptions cut into 2 copies and 1 copy give 6 pages.
PdfOutcome prescriptionPages(const std::vector<Prescription>& prescriptions, const PrintFonts& fonts,
                             const std::optional<Organization>& organization,
                             const std::map<std::string, std::string>& codes) {
    PdfDocument document(QStringLiteral("Prescription"));
    for (const Prescription& prescription : prescriptions) {
        // A missing visit id becomes the empty string here just as it does when the map is filled;
        // the two must agree or the code would not be found.
        const auto code = codes.find(PrescriptionPrint::visitId(prescription).value_or(std::string()));
        for (const Prescription& copy : PrescriptionPrint::getSliced(prescription)) {
            // The type is read from the copy and given to both sides, so the title on the front
            // and the validity rule on the back belong to the same form.
            const auto type = PrescriptionPrint::prescriptionType(copy);
            document.addPage(PageFormat::prescription(),
                             PrescriptionFrontPrint{copy, type, &fonts, organization,
                                                    code == codes.end() ? std::string() : code->second}.build());
            document.addPage(PageFormat::prescription(), PrescriptionBackPrint{type, &fonts}.build());
        }
    }
    return document.save();
}

} // namespace HIS_LOCAL
} // namespace

// Takes the list by value because the coroutine suspends while asking for diagnoses: the copy
// lives in its frame, whereas a reference could outlast the caller's list.
QCoro::Task<PdfOutcome> getPrescriptionPdf(std::vector<Prescription> prescriptions) {
    if (prescriptions.empty()) co_return PdfOutcome::failed(QStringLiteral("Print_nothing_to_print"));
    // This shared pointer owns the fonts across the suspensions below and until the pages are
    // built from the plain pointers.
    const std::shared_ptr<const PrintFonts> fonts = PrintFonts::load();
    const std::optional<Organization> organization = loggedOrganization();
    std::map<std::string, std::string> codes;  // visit id → primary diagnosis code
    for (const Prescription& prescription : prescriptions) {
        const std::string visit = PrescriptionPrint::visitId(prescription).value_or(std::string());
        // Tests for the key and not for a code, so a visit that failed or had no diagnosis is not
        // asked again. Prescriptions of visits A, A and B cause two requests.
        if (codes.count(visit)) continue;
        std::optional<std::string> code;
        // A failed request costs only the code: the form is still printed, with the diagnosis left
        // blank.
        try {
            code = co_await Helper::getPrimaryDiagnose(visit, true);
        } catch (const std::exception&) {
            code.reset();
        }
        codes[visit] = code.value_or(std::string());
    }
    co_return HIS_LOCAL::prescriptionPages(prescriptions, *fonts, organization, codes);
}

} // namespace his::print
