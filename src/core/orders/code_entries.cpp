/*
 * Maps the diagnosis and procedure code records to their JSON names and builds the labels shown
 * for them. Each describe() lists a record's entries: field() ties a name to a member, while
 * derived() computes a value from the whole record. The label methods put the code before the name
 * in the interface language.
 */
#include "core/orders/code_entries.h"

#include "core/base/schema.h"
#include "core/base/body_schema.h"
#include "core/store/language_flag.h"

namespace his {

namespace {
namespace HIS_LOCAL {
// No separator is added: the parts "A" and "01" give "A01".
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += p;
    return out;
}
} // namespace HIS_LOCAL
} // namespace

void ICD10::describe(Schema<ICD10>& s) {
    using I = ICD10;
    // Makes a reader for one optional text member; a missing text becomes a null Json, not an
    // empty string.
    const auto text = [](std::optional<std::string> I::*member) {
        return [member](const I& r) { return r.*member ? Json(*(r.*member)) : Json(); };
    };
    // The code appears three times: joined to one text in "codeValue", and as its separate parts
    // in "CODE" and "_CODE".
    s.derived("parentValue", text(&I::parent))
        .derived("codeValue", [](const I& r) { return Json(r.joinedCode()); })
        .derived("nameLValue", text(&I::nameL))
        .derived("nameFValue", text(&I::nameF))
        .derived("desclValue", text(&I::descL))
        .derived("descfValue", [](const I& r) { return Json(HIS_LOCAL::joined(r.descF)); })
        .field("id", &I::id)
        .derived("CODE", [](const I& r) { return Json(r.code); })
        .field("_CODE", &I::code)
        .field("PARENT", &I::parent)
        .field("NAMEL", &I::nameL)
        .field("NAMEF", &I::nameF)
        .field("DESCL", &I::descL)
        .field("DESCF", &I::descF);
}
HIS_RECORD_DEFAULTS(ICD10)

void Icd9::describe(Schema<Icd9>& s) {
    s.field("ICD9PARENT", &Icd9::icd9Parent)
        .field("ICD9NAMEL", &Icd9::icd9NameL)
        .field("ICD9DESCL", &Icd9::icd9DescL)
        .field("ICD9NAMEF", &Icd9::icd9NameF)
        .field("ICD9DESCF", &Icd9::icd9DescF)
        .field("id", &Icd9::id)
        .field("ICD9CODE", &Icd9::icd9Code);
    body::number(s, "_version_", &Icd9::version);
}
HIS_RECORD_DEFAULTS(Icd9)

void SnomedItem::describe(Schema<SnomedItem>& s) {
    s.field("system", &SnomedItem::system).field("code", &SnomedItem::code).field("display", &SnomedItem::display);
}
HIS_RECORD_DEFAULTS(SnomedItem)

std::string ICD10::joinedCode() const { return HIS_LOCAL::joined(code); }

std::string ICD10::getIcd10WithCode() const {
    // The language is read at each call, so labels follow a switch. A missing name is not replaced
    // by the other language's: "A01 - " remains.
    return joinedCode() + " - " + (interfaceInMongolian() ? nameL : nameF).value_or("");
}

std::string Icd9::getIcd9WithCode() const {
    // Here the code is a single optional text, so without it the label starts with " - ".
    return icd9Code.value_or("") + " - " + (interfaceInMongolian() ? icd9NameL : icd9NameF).value_or("");
}

} // namespace his
