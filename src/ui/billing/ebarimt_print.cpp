/*
 * Turns an issued e-receipt into a one-page PDF for the receipt roll and prints it.
 * deskPrintInputs() copies what the payment desk knows, then printEbarimt() adds the cashier,
 * organisation, diagnosis, appointment and logo, some of them by server requests. ebarimtPdf()
 * encodes the QR codes and stacks the two blocks, EBarimtHeaderPrint over EBarimtPrint. A missing
 * extra such as the logo or diagnosis leaves a gap on the paper, while a missing or unencodable
 * receipt code stops the print. Failures are logged and give an empty result.
 */
#include "ui/billing/ebarimt_print.h"

#include <QStringList>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/workstation_helpers.h"
#include "core/appointment/appointment_repo.h"
#include "core/base/base_filter.h"
#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/base/workstation_keys.h"
#include "core/billing/payment_order_provider.h"
#include "core/lookup/visit_lookups.h"
#include "core/store/env.h"
#include "core/store/injector.h"
#include "core/store/number_extensions.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "core/store/workstation_settings.h"
#include "ui/common/print/print_frame.h"
#include "ui/common/print/print_service.h"
#include "ui/common/print/print_fonts.h"
#include "ui/common/print/qr_code.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

constexpr qreal kText = 8;
constexpr qreal kLogo = 40;
constexpr qreal kReceiptCode = 60;
constexpr qreal kFeedbackCode = 30;

QString q(const std::string& value) { return QString::fromStdString(value); }
QString q(const std::optional<std::string>& value) { return q(value.value_or(std::string())); }

// An absent amount prints as blank and not as zero, so the reader can tell the two apart.
QString money(const std::optional<Money>& amount) {
    return amount ? q(CurrencyFormatting::toCurrency(*amount, "₮")) : QString();
}

// Every word with its first letter in capitals and the rest in small letters.
QString capitalisedWords(const QString& name) {
    // "CITY  hospital" becomes "City  Hospital": splitting at each space leaves empty parts for
    // double spaces, which are skipped here and put back by the join.
    QStringList words = name.split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

// The match is exact and in capitals; an absent patient, an absent gender or any other value
// prints as blank.
QString genderWord(const std::optional<Patient>& patient) {
    const std::string gender = patient ? patient->gender.value_or("") : std::string();
    if (gender == "MALE") return translate("Male");
    if (gender == "FEMALE") return translate("Female");
    return {};
}

// The appointment, its slot and the slot's start can each be absent, and any gap gives a blank.
// The time is turned into the workstation's local time before it is formatted.
QString appointmentStart(const std::optional<Appointment>& appointment) {
    if (!appointment || !appointment->appointmentSlot || !appointment->appointmentSlot->startDateTime) return {};
    return q(DateTimeFormatting::toStringFormatted(appointment->appointmentSlot->startDateTime->toLocal(),
                                                   "yyyy/MM/dd HH:mm"));
}

// The label at the left in the bold face, the value at the right in the regular one.
El infoRow(const PrintFonts& fonts, const QString& label, const QString& value) {
    // The expanded value takes all the width the label and the 4-point gap leave, which is what
    // lets the right alignment reach the edge of the paper.
    return row({text(label, fonts.bold(kText)), hgap(4), expanded(text(value, fonts.regular(kText), Qt::AlignRight))});
}

// A row of two texts pushed apart.
El spreadRow(const TextStyle& style, const QString& left, const QString& right) {
    return row({text(left, style), spacer(), text(right, style)});
}

// A rule 0.5 thick in the middle of 4 points.
El rule() { return column({vgap(1.75), divider(0.5), vgap(1.75)}); }

El cell(const QString& value, const TextStyle& style, Qt::Alignment align = Qt::AlignLeft) {
    return padded(text(value, style, align), QMarginsF(2, 1, 2, 1));
}

// Payment entries are raw JSON, so the type is checked before reading: get<double>() on a string
// would throw. A missing amount, or one sent as text such as "5000", prints as blank.
QString paymentAmount(const Json& entry) {
    const auto it = entry.find("amount");
    if (it == entry.end() || !it->is_number()) return {};
    return q(CurrencyFormatting::toCurrency(it->get<double>(), "₮"));
}

// The same guard for text: a missing key, a null or a number gives a blank in place of an
// exception.
QString entryText(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? q(it->get<std::string>()) : QString();
}

void logFailure(const QString& reason) { diag::print(("Error processing image: " + reason).toStdString()); }

// Returns a copy, so the name stays valid over the waits of the print even if the login changes
// meanwhile.
std::optional<Practitioner> cashier() {
    if (AppProviders* providers = AppProviders::current())
        if (const auto& practitioner = providers->app().loggedPractitioner()) return *practitioner;
    return std::nullopt;
}

// The workstation's receipt printer; none when it names none.
std::optional<QString> receiptPrinter() {
    // The shared preferences must be registered before sharedPref() is used, hence this test
    // first. An empty setting counts as no printer.
    if (!Injector::instance().hasSharedPref()) return std::nullopt;
    const std::string printer = workstation::valueOf(readWorkstationSettings(sharedPref()), workstation::ebarimtPrinter);
    if (printer.empty()) return std::nullopt;
    return q(printer);
}

BaseFilter visitAppointments(const std::string& visitId) {
    BaseFilter filter;
    filter.setFilterAnd("visitId", "EQ", Json(visitId));
    filter.setRange(100, 0);
    return filter;
}

QString receiptCodeText(const EBarimt& receipt) { return q(receipt.qrData); }

constexpr const char* kNoReceiptCode = "the receipt has no qrData";

} // namespace HIS_LOCAL
} // namespace

// fonts must not be null; the receipt may be. The optional parts are checked one by one, and a row
// whose value is unknown still prints its label, so the header keeps the same rows on every
// receipt.
El EBarimtHeaderPrint::build() const {
    const PrintFonts& f = *fonts;
    Els lines;
    if (!logo.isNull()) lines.push_back(image(logo, HIS_LOCAL::kLogo, HIS_LOCAL::kLogo));
    const QString name = organization ? HIS_LOCAL::q(organization->name) : QString();
    lines.push_back(text(HIS_LOCAL::capitalisedWords(name), f.bold(HIS_LOCAL::kText), Qt::AlignHCenter));
    lines.push_back(vgap(4));
    // Points into the appointment member without copying, which holds for the length of this call.
    const Practitioner* doctor = appointment && appointment->practitioner ? &*appointment->practitioner : nullptr;
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("ДДТД:"), HIS_LOCAL::q(receipt ? receipt->ddtd : std::nullopt)},
        {QStringLiteral("Үзлэгийн цаг:"), HIS_LOCAL::appointmentStart(appointment)},
        {QStringLiteral("Үзлэгийн №:"), QString()},
        {translate("Patient_id"), patient ? HIS_LOCAL::q(patient->code) : QString()},
        {QStringLiteral("Овог:"), patient ? HIS_LOCAL::q(patient->shownLastName()) : QString()},
        {QStringLiteral("Нэр:"), patient ? HIS_LOCAL::q(patient->shownFirstName()) : QString()},
        {QStringLiteral("Утас:"), patient ? HIS_LOCAL::q(patient->getPhoneNumber()) : QString()},
        {QStringLiteral("Хүйс:"), HIS_LOCAL::genderWord(patient)},
        {QStringLiteral("Эмч:"), doctor ? HIS_LOCAL::q(doctor->fullName()) : QString()},
        {QStringLiteral("Онош:"), diagnosis},
    };
    for (const auto& [label, value] : rows) lines.push_back(HIS_LOCAL::infoRow(f, label, value));
    return column(std::move(lines), CrossAlign::center);
}

El EBarimtPrint::build() const {
    const PrintFonts& f = *fonts;
    const TextStyle regular = f.regular(HIS_LOCAL::kText);
    const TextStyle bold = f.bold(HIS_LOCAL::kText);
    const QString total = invoice ? HIS_LOCAL::money(invoice->amountTotal()) : QString();

    // The heading row goes in first, so the table has one row even with no invoice lines. Each row
    // has two cells, the service name and its subtotal.
    std::vector<Els> services;
    services.push_back({HIS_LOCAL::cell(QStringLiteral("Үйлчилгээний нэр"), bold, Qt::AlignHCenter),
                        HIS_LOCAL::cell(QStringLiteral("Дүн"), bold, Qt::AlignHCenter)});
    if (invoiceLines)
        for (const AccountMoveLine& line : *invoiceLines)
            services.push_back({HIS_LOCAL::cell(HIS_LOCAL::q(ErpValues::displayName(line.productId())), regular),
                                HIS_LOCAL::cell(HIS_LOCAL::money(line.priceSubtotal()), regular, Qt::AlignRight)});

    Els body{vgap(4), table(std::move(services), TableStyle{{3, 1}, 0.5, 0, {}}), HIS_LOCAL::rule(),
             HIS_LOCAL::spreadRow(regular, QStringLiteral("Нийт дүн:"), total)};
    // Each payment sits under the total, indented by 6 points at the left: the journal's name and
    // the amount paid through it.
    if (invoice)
        for (const Json& payment : invoice->paymentEntries())
            body.push_back(padded(HIS_LOCAL::spreadRow(regular, HIS_LOCAL::entryText(payment, "journal_name"),
                                                       HIS_LOCAL::paymentAmount(payment)),
                                  QMarginsF(6, 0, 0, 0)));
    body.push_back(HIS_LOCAL::rule());
    body.push_back(text(QStringLiteral("Kacc: ") + (cashier ? HIS_LOCAL::q(cashier->fullName()) : QString()), bold));
    body.push_back(HIS_LOCAL::rule());

    Els amountLines;
    // The lottery number is printed for a person's receipt and left out for an organisation's.
    if (receipt && !receipt->isCompany()) amountLines.push_back(text(HIS_LOCAL::q(receipt->lottery), f.bold(7)));
    amountLines.push_back(text(QStringLiteral("Дүн: ") + total, f.bold(7)));
    El receiptPart = row({column(std::move(amountLines)), hgap(4), image(receiptCode, HIS_LOCAL::kReceiptCode,
                                                                         HIS_LOCAL::kReceiptCode)});
    // Without both a feedback address and its code image, the receipt part stands alone at the
    // start of the row. With both, feedback goes to the left edge and the receipt part to the
    // right.
    if (feedbackUrl.isEmpty() || feedbackCode.isNull()) {
        body.push_back(row({std::move(receiptPart)}, MainAlign::start, CrossAlign::start));
    } else {
        El feedback = column({text(QStringLiteral("Санал хүсэлт"), f.regular(6), Qt::AlignHCenter),
                              image(feedbackCode, HIS_LOCAL::kFeedbackCode, HIS_LOCAL::kFeedbackCode)},
                             CrossAlign::center);
        body.push_back(row({std::move(feedback), std::move(receiptPart)}, MainAlign::spaceBetween, CrossAlign::start));
    }
    body.push_back(vgap(20));
    return column(std::move(body), CrossAlign::center);
}

// Builds the page without any request, so all inputs must be filled beforehand. On failure the
// outcome carries a translation key for the user and *error the detail for the log; error may be
// null.
PdfOutcome ebarimtPdf(const EBarimtPrintInputs& inputs, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error) *error = reason;
        return PdfOutcome::failed(QStringLiteral("Print_write_failed"));
    };
    // The codes are encoded before fonts are loaded and anything is laid out, so a receipt that
    // cannot be printed ends early.
    const QString data = HIS_LOCAL::receiptCodeText(inputs.receipt);
    if (data.isEmpty()) return fail(QString::fromLatin1(HIS_LOCAL::kNoReceiptCode));
    const QrCode receiptCode = QrCode::encode(data);
    if (receiptCode.image.isNull()) return fail(QStringLiteral("qrData: ") + receiptCode.error);
    QImage feedbackCode;
    // No feedback address is fine and leaves the image null. An address that is set but cannot be
    // encoded fails the whole page.
    if (!inputs.feedbackUrl.isEmpty()) {
        const QrCode code = QrCode::encode(inputs.feedbackUrl);
        if (code.image.isNull()) return fail(QStringLiteral("FEEDBACK_URL: ") + code.error);
        feedbackCode = code.image;
    }
    // Both blocks borrow this object as a raw pointer, so it is held until the document has been
    // saved.
    const auto fonts = PrintFonts::load();
    const El header = EBarimtHeaderPrint{&inputs.receipt, fonts.get(), inputs.patient, inputs.logo, inputs.organization,
                                         inputs.diagnosis, inputs.appointment}
                          .build();
    // The block borrows pointers into inputs, which outlives it here. An absent invoice becomes a
    // null pointer, and build() then prints a blank total and no payments.
    const El body = EBarimtPrint{inputs.invoice ? &*inputs.invoice : nullptr,
                                 &inputs.invoiceLines,
                                 &inputs.receipt,
                                 fonts.get(),
                                 inputs.cashier,
                                 inputs.feedbackUrl,
                                 receiptCode.image,
                                 feedbackCode}
                        .build();
    PdfDocument document(QStringLiteral("E-receipt"));
    document.addPage(PageFormat::receiptRoll(), column({header, body}, CrossAlign::center));
    PdfOutcome outcome = document.save();
    if (!outcome.ok() && error) *error = outcome.errorKey;
    return outcome;
}

// Fills just the desk's share of the inputs: receipt, invoice, lines and patient. The rest is
// added by printEbarimt(). Everything is copied or moved, so the result no longer depends on the
// desk.
EBarimtPrintInputs deskPrintInputs(const PaymentOrderProvider& desk, EBarimt receipt) {
    EBarimtPrintInputs inputs;
    inputs.receipt = std::move(receipt);
    inputs.invoice = desk.invoice();
    inputs.invoiceLines = desk.invoiceLines();
    inputs.patient = desk.patient();
    return inputs;
}

// The parameters are taken by value because a coroutine keeps them in its own frame; references
// could dangle after the first co_await. An empty result means nothing was sent to print,
// otherwise it holds what printDocument() returned.
QCoro::Task<std::optional<PrintAttempt>> printEbarimt(EBarimtPrintInputs inputs, std::string visitId) {
    // Without its code the receipt is not worth the requests.
    if (HIS_LOCAL::receiptCodeText(inputs.receipt).isEmpty()) {
        HIS_LOCAL::logFailure(QString::fromLatin1(HIS_LOCAL::kNoReceiptCode));
        co_return std::nullopt;
    }
    // These are read before the first wait, so they belong to the login at the moment the print
    // was started.
    inputs.cashier = HIS_LOCAL::cashier();
    inputs.organization = loggedOrganization();
    inputs.feedbackUrl = QString::fromStdString(Env::value("FEEDBACK_URL"));
    if (!visitId.empty()) {
        std::optional<std::string> diagnosis;
        // The diagnosis is optional on paper: if the request throws, its row stays blank and the
        // print goes on.
        try {
            diagnosis = co_await Helper::getPrimaryDiagnose(visitId);
        } catch (const std::exception&) {
            diagnosis.reset();
        }
        inputs.diagnosis = HIS_LOCAL::q(diagnosis);
        const BaseFilter filter = HIS_LOCAL::visitAppointments(visitId);
        const ResponseHelper<ListResponse<Appointment>> reply = co_await AppointmentRepoImpl::searchAppointment(filter);
        // The first appointment of the reply is used. An unsuccessful or empty reply leaves it
        // unset, which blanks the time and doctor rows.
        if (reply.isSuccess && reply.result && !reply.result->data.empty()) inputs.appointment = reply.result->data.front();
    }
    const std::optional<QByteArray> logo = co_await Helper::getCompanyLogo();
    // Bytes that are not a readable image leave the logo null, and the header then leaves it out.
    if (logo) inputs.logo.loadFromData(*logo);
    QString error;
    // From here no more data is requested; a failed page is logged with its detail and never
    // reaches the printer.
    PdfOutcome page = ebarimtPdf(inputs, &error);
    if (!page.ok()) {
        HIS_LOCAL::logFailure(error);
        co_return std::nullopt;
    }
    const std::optional<QString> printer = HIS_LOCAL::receiptPrinter();
    PrintAttempt attempt = co_await printDocument(QStringLiteral("ebarimt"), std::move(page), printer);
    co_return attempt;
}

} // namespace his::print
