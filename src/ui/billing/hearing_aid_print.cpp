/*
 * Lays out and prints the sale and warranty form of a hearing aid. printHearingAidSale() asks the
 * dialog, turns its JSON into a PatientTypeAnswer, fetches the logo and passes everything to
 * hearingAidPdf(), which builds a single A4 page and saves it for the print service. Absent data
 * does not stop the page: a missing name, age or service leaves its label with nothing after it,
 * and a missing photo leaves an empty frame. Only a line without a patient or an unanswered dialog
 * ends the job early.
 */
#include "ui/billing/hearing_aid_print.h"

#include "core/app/dialogs/billing_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/app/workstation_helpers.h"
#include "core/base/clock.h"
#include "core/base/json_text.h"
#include "core/store/status_tables.h"
#include "ui/common/print/print_fonts.h"
#include "ui/common/print/print_frame.h"
#include "ui/common/screen_ports.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

QString q(const std::string& value) { return QString::fromStdString(value); }

// A count in its shortest form, a whole one without ".0"; "" when there is none.
QString numberText(const std::optional<double>& value) {
    // No value gives an empty string, not a zero. A text of "2.0" is cut to "2", while "2.5" stays
    // whole because only a trailing ".0" is removed.
    if (!value) return QString();
    std::string text = decimalText(*value);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return q(text);
}

QString firmName() { return QStringLiteral("\"ЗАРН\""); }

// Uses local time, so near midnight the form carries the workstation's day and not the UTC one.
// Month and day get no leading zero.
QString todayText() {
    const DateTime now = Clock::now().toLocal();
    return QString::number(now.year()) + QStringLiteral(" оны ") + QString::number(now.month()) +
           QStringLiteral("-дугаар сарын ") + QString::number(now.day());
}

BoxStyle ruled(qreal width, qreal height) {
    BoxStyle style;
    style.borders = Borders::all(1);
    style.width = width;
    style.height = height;
    return style;
}

// An unticked box gets no child but keeps the same 30 by 14 frame, so the row keeps its spacing
// whichever flags are set.
El tickBox(bool ticked) {
    BoxStyle style = ruled(30, 14);
    style.padding = QMarginsF(0, 1, 0, 1);
    style.align = CrossAlign::center;
    return box(ticked ? checkMark(10) : nullptr, style);
}

// Gaps go between children only, never before the first or after the last: three lines with a gap
// of 2 become five elements, and the block's height is not padded.
El lines(Els children, qreal gap) {
    Els out;
    for (El& child : children) {
        if (!out.empty()) out.push_back(vgap(gap));
        out.push_back(std::move(child));
    }
    return column(std::move(out));
}

// An entry of another type counts as missing, so a number under "batteryCount" gives the fallback.
// An empty string is still a string and replaces the default.
QString textOf(const Json& answer, const char* key, const QString& fallback) {
    const auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? q(it->get<std::string>()) : fallback;
}

} // namespace HIS_LOCAL
} // namespace

// Starts from the struct's defaults and passes each field's current value as its own fallback, so
// the defaults are written in one place, the struct. An answer that is no object returns them all.
PatientTypeAnswer PatientTypeAnswer::fromJson(const Json& answer) {
    PatientTypeAnswer out;
    if (!answer.is_object()) return out;
    // An absent or empty text leaves photo unset instead of holding zero bytes.
    const QString photo = HIS_LOCAL::textOf(answer, "photo", QString());
    if (!photo.isEmpty()) out.photo = QByteArray::fromBase64(photo.toLatin1());
    out.patientCategory = HIS_LOCAL::textOf(answer, "patientCategory", out.patientCategory);
    out.batteryType = HIS_LOCAL::textOf(answer, "batteryType", out.batteryType);
    out.batteryCount = HIS_LOCAL::textOf(answer, "batteryCount", out.batteryCount);
    out.insuranceAmount = HIS_LOCAL::textOf(answer, "insuranceAmount", out.insuranceAmount);
    // The loop ends at the shorter of the two lists: with two flags the last two accessories stay
    // unticked, and a fifth flag is ignored. An entry that is not a boolean counts as unticked.
    const auto flags = answer.find("accessories");
    if (flags != answer.end() && flags->is_array())
        for (std::size_t i = 0; i < out.accessories.size() && i < flags->size(); ++i)
            out.accessories[i] = (*flags)[i].is_boolean() && (*flags)[i].get<bool>();
    return out;
}

// Prepares the styles and the optional parts first, then returns the page as one column from top
// to bottom. The spacers in that column take up the height left over, so longer text shrinks the
// empty space between the blocks.
El ZarnHearingAidPrint::build() const {
    TextStyle regular = fontRegular;
    regular.size = 10;
    regular = regular.spaced(0.1);
    TextStyle heading = fontBold;
    heading.size = 11;
    heading = heading.spaced(0.1);
    const auto t = [&regular](const QString& value) { return text(value, regular); };
    // Only the first recorded name is printed; a patient without names gets an empty one, which
    // avoids reading the front of an empty list.
    const PersonName first = patient.name.empty() ? PersonName() : patient.name.front();
    const QString gender = patient.gender ? genderMap().label(*patient.gender).value_or(QString()) : QString();
    // Bytes that cannot be decoded also give a null image, so a bad photo and no photo both print
    // the empty frame.
    const QImage photoImage = answer.photo ? QImage::fromData(*answer.photo) : QImage();

    Els firm{t(HIS_LOCAL::firmName() + QStringLiteral(" ХХК"))};
    if (!logo.isNull()) firm.push_back(image(logo, 80, 80));
    Els accessories;
    // Labels are matched to the flags by position, so this order must stay that of
    // PatientTypeAnswer::accessories, and a further flag needs a further label here.
    const char* names[] = {"Заавар ном", "Хайрцаг", "Зай", "Хяналтын карт"};
    // Four labelled boxes get three spacers, none at the ends, which spreads them from one edge of
    // the row to the other.
    for (std::size_t i = 0; i < answer.accessories.size(); ++i) {
        if (i > 0) accessories.push_back(spacer());
        accessories.push_back(row({t(QString::fromUtf8(names[i])), hgap(10), HIS_LOCAL::tickBox(answer.accessories[i])},
                                  MainAlign::start, CrossAlign::center));
    }
    BoxStyle bottomBox = HIS_LOCAL::ruled(-1, 140);
    bottomBox.fillWidth = true;

    // In the rows spread with spaceBetween, the zero-sized third element takes the right edge, so
    // the second block sits further in rather than against the margin. The blank fourth line on
    // the right matches the four lines on the left.
    return column({
        row({box(photoImage.isNull() ? nullptr : coverImage(photoImage, 58, 68), HIS_LOCAL::ruled(60, 70)),
             column(std::move(firm), CrossAlign::center)},
            MainAlign::spaceBetween, CrossAlign::start),
        vgap(14),
        row({t(QStringLiteral("Дугаар №: ")), t(HIS_LOCAL::todayText())}, MainAlign::spaceBetween),
        vgap(4),
        row({HIS_LOCAL::lines({t(QStringLiteral("Овог: ") + HIS_LOCAL::q(first.lastName.value_or(""))),
                               t(QStringLiteral("Нас: ") + (patient.age ? QString::number(*patient.age) : QString())),
                               t(QStringLiteral("Хүйс: ") + gender),
                               t(QStringLiteral("Ангилал: ") + answer.patientCategory)},
                              2),
             HIS_LOCAL::lines({t(QStringLiteral("Нэр: ") + HIS_LOCAL::q(first.firstName.value_or(""))),
                               t(QStringLiteral("РД: ") + HIS_LOCAL::q(patient.nationalityId.value_or(""))),
                               t(QStringLiteral("Утас/холбоо барих хүн: ") + HIS_LOCAL::q(patient.getPhoneNumber())),
                               t(QString())},
                              2),
             sizedBox(0, 0)},
            MainAlign::spaceBetween, CrossAlign::start),
        vgap(2),
        t(QStringLiteral("Хаяг: ") + HIS_LOCAL::q(patient.getAddress())),
        row({t(QStringLiteral("Төхөөрөмж: ") + HIS_LOCAL::q(orderDetail.service ? orderDetail.service->name.value_or("") : "")),
             t(QStringLiteral("Тоо ширхэг: ") + HIS_LOCAL::numberText(orderDetail.quantity)), sizedBox(0, 0)},
            MainAlign::spaceBetween),
        vgap(14),
        row(std::move(accessories)),
        vgap(2),
        t(QStringLiteral("Мөн 1 сар хэрэглэх. №") + answer.batteryType + QStringLiteral("-ийн ") + answer.batteryCount +
          QStringLiteral(" ширхэг батерейг аппарат дагалдуулсан болно.")),
        spacer(),
        text(QStringLiteral("Баталгаат хугацаанд хамаарагдах нөхцөл"), heading, Qt::AlignHCenter),
        vgap(14),
        t(QStringLiteral("Сонсголын аппарат худалдаж авснаас хойш 1 жилийн дотор зөвхөн үйлдвэрийн гэмтэлд баталгаа "
                         "олгоно. Хяналтын дэвтрээр 3-5жилийн хугацаанд дараах үйлчилгээг үнэгүй хийнэ.")),
        t(QStringLiteral("Үүнд:")),
        vgap(4),
        row({HIS_LOCAL::lines({t(QStringLiteral("* Сонсголын аппаратны тохируулга.")),
                               t(QStringLiteral("* Сонсголын аппаратны хатаалга цэвэрлэгээ, цогц үйлчилгээ хийх.")),
                               t(QStringLiteral("* Хэвний гуурсыг 3-6 сар тутам хяналтын дэвтрээр үнэгүй солино."))},
                              2)},
            MainAlign::center),
        spacer(),
        row({column({t(QStringLiteral("Сонсголын аппарат хүлээлгэн өгсөн")),
                     t(HIS_LOCAL::firmName() + QStringLiteral(" ХХК эмнэлэг, ССТ-ийн") + QString(27, QLatin1Char('.')))}),
             column({t(QStringLiteral("Сонсголын аппарат хүлээн авсан")),
                     t(QStringLiteral("Хүлээн авсан: ") + QString(35, QLatin1Char('.')))})},
            MainAlign::spaceBetween, CrossAlign::center),
        spacer(),
        row({t(QStringLiteral("Сонсголын аппаратыг бэлэн мөнгөөр ") + HIS_LOCAL::numberText(orderDetail.totalAmount ? std::optional<Json>(orderDetail.totalAmount->toJson()) : std::nullopt) +
               QStringLiteral(" төгрөг")),
             t(QStringLiteral("ХХҮГ-ын гэрээгээр ") + answer.insuranceAmount + QStringLiteral(" төгрөг"))},
            MainAlign::spaceBetween),
        vgap(4),
        box(nullptr, bottomBox),
        spacer(),
    });
}

// The fonts are loaded at 10 and 11, the sizes build() sets on its styles; change them together.
// They are declared before the document and so outlive its save().
PdfOutcome hearingAidPdf(const Patient& patient, const OrderDetails& line, const PatientTypeAnswer& answer,
                         const QImage& logo) {
    const auto fonts = PrintFonts::load();
    PdfDocument document(QStringLiteral("Hearing aid sale"));
    document.addPage(PageFormat::a4(),
                     ZarnHearingAidPrint{fonts->regular(10), fonts->bold(11), patient, line, answer, logo}.build());
    return document.save();
}

// The line is taken by value because the coroutine still needs it after waiting for the dialog and
// the logo.
QCoro::Task<PrintAttempt> printHearingAidSale(OrderDetails line) {
    const std::optional<Patient> patient = line.patient;
    if (!patient) co_return PrintAttempt();
    Json arguments = Json::object();
    arguments["patient"] = patient->toJson();
    const std::optional<Json> answer = co_await openDialog(billing_dialogs::kPatientType, arguments);
    if (!answer) co_return PrintAttempt();
    // Fetched only once the dialog is answered, so a cancelled sale costs no request. Bytes that
    // are no readable picture leave the image null, and the form prints without a logo.
    const std::optional<QByteArray> logoBytes = co_await Helper::getCompanyLogo();
    QImage logo;
    if (logoBytes) logo = QImage::fromData(*logoBytes);
    co_return co_await printDocument(QStringLiteral("hearing-aid-sale"),
                                     hearingAidPdf(*patient, line, PatientTypeAnswer::fromJson(*answer), logo));
}

} // namespace his::print
