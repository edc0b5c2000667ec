#include "core/orders/code_entries.h"

#include "core/base/schema.h"
#include "core/base/body_schema.h"
#include "core/store/translator.h"

namespace his {

void ICD10::describe(Schema<ICD10>& s) {
    s.field("id", &ICD10::id)
        .field("_CODE", &ICD10::code)
        .field("PARENT", &ICD10::parent)
        .field("NAMEL", &ICD10::namel)
        .field("NAMEF", &ICD10::namef)
        .field("DESCL", &ICD10::descl)
        .field("DESCF", &ICD10::descf);
}
HIS_RECORD_DEFAULTS(ICD10)

void Icd9::describe(Schema<Icd9>& s) {
    s.field("ICD9CODE", &Icd9::icd9Code)
        .field("ICD9PARENT", &Icd9::icd9Parent)
        .field("ICD9NAMEL", &Icd9::icd9NameL)
        .field("ICD9NAMEF", &Icd9::icd9NameF)
        .field("ICD9DESCL", &Icd9::icd9DescL)
        .field("ICD9DESCF", &Icd9::icd9DescF)
        .field("id", &Icd9::id);
    body::number(s, "_version_", &Icd9::version);
}
HIS_RECORD_DEFAULTS(Icd9)

void SnomedItem::describe(Schema<SnomedItem>& s) {
    s.field("system", &SnomedItem::system).field("code", &SnomedItem::code).field("display", &SnomedItem::display);
}
HIS_RECORD_DEFAULTS(SnomedItem)

namespace {
namespace HIS_LOCAL {
bool interfaceInMongolian() { return Translator::instance().language() == QStringLiteral("mn"); }
} // namespace HIS_LOCAL
} // namespace

std::string ICD10::getIcd10WithCode() const {
    std::string codes;
    for (const auto& c : code.value_or(std::vector<std::string>{})) codes += c;
    return codes + " - " + (HIS_LOCAL::interfaceInMongolian() ? namel : namef).value_or("");
}

std::string Icd9::getIcd9WithCode() const {
    return icd9Code.value_or("") + " - " + (HIS_LOCAL::interfaceInMongolian() ? icd9NameL : icd9NameF).value_or("");
}

} // namespace his
