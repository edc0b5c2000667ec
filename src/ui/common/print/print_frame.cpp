/*
 * Builds the header and footers of printed records as element trees and prepares the short texts
 * that prints show. Where loggedOrganization or printedText finds nothing usable it answers with
 * an empty value, so a print can go on with a gap. The build() methods put the item helpers
 * together in rows and columns, and recordFooter stacks the footers that apply.
 */
#include "ui/common/print/print_frame.h"

#include "core/app/brand_colors.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/store/env.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his::print {
namespace {
namespace HIS_LOCAL {

// Family, colour and letter spacing carry over from the given font; only size and weight change.
TextStyle sized(const TextStyle& font, qreal size, bool bold) {
    TextStyle s = font;
    s.size = size;
    s.bold = bold;
    return s;
}

QString labelText(const char* key) { return translate(key) + QLatin1Char(':'); }

El infoItem(const TextStyle& font, const char* label, const std::string& value) {
    const TextStyle bold = sized(font, 10, true);
    // The label's box is 70 pt wide whatever its text, and only the label takes the brand colour.
    return row({sizedBox(70, -1, text(labelText(label), bold.withColor(printBrandColor()))),
                text(QString::fromStdString(value), bold)},
               MainAlign::spaceBetween);
}

El dateItem(const TextStyle& font, const char* label, const QString& value) {
    return row({text(labelText(label), font), hgap(4), text(value, font)}, MainAlign::start, CrossAlign::center);
}

} // namespace HIS_LOCAL
} // namespace

std::optional<Organization> loggedOrganization() {
    // The preferences are asked for only when the injector holds them; before that there is simply
    // no organization.
    if (!Injector::instance().hasSharedPref()) return std::nullopt;
    const auto stored = sharedPref().getLoggedOrganization();
    if (!stored) return std::nullopt;
    try {
        return Organization::fromJson(*stored);
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

QColor printBrandColor() {
    const auto textValue = envBrandColorText();
    const auto argb = textValue ? parseBrandColor(*textValue) : std::nullopt;
    // An absent value and one that parseBrandColor turns down both end in the print ink.
    if (!argb) return theme::printInk();
    return QColor::fromRgba(*argb);
}

// Follows one key per step and needs an object at each. In {"patient": {"age": 7}} the path
// "patient", "age" gives "7", while "patient" alone ends on an object and gives "". The pointer
// moves through the caller's map without copying any of it.
QString printedText(const Json& map, std::initializer_list<const char*> path) {
    const Json* at = &map;
    for (const char* key : path) {
        if (!at->is_object()) return {};
        const auto it = at->find(key);
        if (it == at->end()) return {};
        at = &*it;
    }
    if (at->is_string()) return QString::fromStdString(at->get<std::string>());
    if (at->is_number()) return QString::fromStdString(at->dump());
    return {};
}

QString printedStamp(const Json& map, const char* key, const char* pattern) {
    const auto at = DateTime::parseIsoToLocal(printedText(map, {key}).toStdString());
    return QString::fromStdString(DateTimeFormatting::toStringFormatted(at, pattern));
}

// Seven years and the gender "Female" give "7/F". Without a patient the text is just "/", and the
// one-letter gender "F" is dropped, which leaves "7/".
QString ageAndGenderText(const std::optional<Patient>& patient) {
    QString out;
    if (patient && patient->ageDuration && patient->ageDuration->years)
        out = QString::number(*patient->ageDuration->years);
    out += QLatin1Char('/');
    const QString gender = patient ? QString::fromStdString(patient->gender.value_or("")) : QString();
    if (gender.size() >= 2) out += gender.left(1);
    return out;
}

QString printNow(const char* pattern) { return QString::fromStdString(DateTimeFormatting::formatPattern(Clock::now().toLocal(), pattern)); }

El HospitalHeaderPrint::build() const {
    const Organization none;
    const Organization& org = organization ? *organization : none;
    Els top;
    // Without a logo the top row holds only the column of address, mail and phone.
    if (!logo.isNull()) top.push_back(image(logo, 80, 80));
    top.push_back(column({HIS_LOCAL::infoItem(font, "Address", org.getAddress()),
                          HIS_LOCAL::infoItem(font, "И-мэйл", org.getEmail()),
                          HIS_LOCAL::infoItem(font, "Phone", org.getPhoneNumber())}));
    const TextStyle bold = HIS_LOCAL::sized(font, 10, true);
    return column({row(std::move(top), MainAlign::spaceBetween, CrossAlign::center),
                   vgap(2),
                   row({text(HIS_LOCAL::labelText("Hospital_name"), bold), hgap(8),
                        text(QString::fromStdString(org.name.value_or(std::string())), bold)},
                       MainAlign::start, CrossAlign::center),
                   divider()});
}

El RadiologyOrderFooterPrint::build() const {
    const TextStyle regular = HIS_LOCAL::sized(font, 10, false);
    // The first two dates are passed as empty texts and print as bare labels; only the printing
    // time is filled in.
    return row({HIS_LOCAL::dateItem(regular, "Confirmed_date", QString()), spacer(),
                HIS_LOCAL::dateItem(regular, "Гүйцэтгэсэн огноо", QString()), spacer(),
                HIS_LOCAL::dateItem(regular, "Printed_date", printNow("yyyy.MM.dd HH:mm"))});
}

El ZarnEmrFooterPrint::build() const {
    const TextStyle regular = HIS_LOCAL::sized(font, 10, false).spaced(0.1);
    return column({text(QStringLiteral("Жич: Давтан үзлэг Эхний 7 хоногт үнэгүй, 8-14 хоногт 30,000 төгрөг, "
                                       "15-30 хоногт 45,000 төгрөг 1 сараас дээш үзлэгийн тарифаар тус тус тооцно."),
                        regular, Qt::AlignHCenter),
                   vgap(10),
                   text(QStringLiteral("Төв салбар: 7011-0000, Баруун салбар: 7011-0001, Зүүн салбар: 7011-0002"),
                        regular, Qt::AlignHCenter)},
                  CrossAlign::center);
}

El recordFooter(const TextStyle& font, bool radiologyStudy) {
    Els parts;
    std::optional<std::string> base;
    try {
        // Throws when the environment is not set up; base then stays empty, the note is left out
        // and the radiology footer can still be printed.
        base = Env::get("BASE_URL");
    } catch (const EnvNotInitializedError&) {
    }
    // A case-sensitive search of the whole address: "zarn" counts in the host or in the path
    // alike.
    if (base && base->find("zarn") != std::string::npos) parts.push_back(ZarnEmrFooterPrint{font}.build());
    if (radiologyStudy) parts.push_back(RadiologyOrderFooterPrint{font}.build());
    // Null, not an empty column, tells the caller that there is no footer.
    if (parts.empty()) return nullptr;
    return column(std::move(parts), CrossAlign::center);
}

} // namespace his::print
