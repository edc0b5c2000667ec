#pragma once

// The hospital header and the two footers that frame the multi-page record prints, and the
// small texts the prints share.

#include <initializer_list>
#include <optional>

#include <QImage>

#include "core/base/json.h"
#include "core/base/record.h"
#include "core/directory/organization.h"
#include "core/patient/patient.h"
#include "ui/common/print/pdf_layout.h"

namespace his::print {

// The logged organization from the preferences; nothing when none is stored or it does not read.
std::optional<Organization> loggedOrganization();

// The environment's BRAND_COLOR; black when it has none.
QColor printBrandColor();
// "yyyy.MM.dd HH:mm" and the other print stamps of the clock's current local time.
QString printNow(const char* pattern);

// The text at a path of nested maps in a kept record: a text as it stands, a number as sent; ""
// when a link is missing or the value is neither.
QString printedText(const Json& map, std::initializer_list<const char*> path);

// The record kept under `key` of a kept map; nothing when absent or it does not read.
template <class R> std::optional<R> printedRecord(const Json& map, const char* key) {
    const auto it = map.is_object() ? map.find(key) : map.end();
    if (it == map.end() || !it->is_object()) return std::nullopt;
    try {
        return R::fromJson(*it);
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

// The age in whole years, "/" and the gender's first letter ("7/F"); nothing after "/" when the
// gender text is shorter than two letters.
QString ageAndGenderText(const std::optional<Patient>& patient);
// The ISO-8601 text under `key`, in local time, with the pattern; "" when it is no date-time.
QString printedStamp(const Json& map, const char* key, const char* pattern);

struct HospitalHeaderPrint {
    TextStyle font;  // size and cut are set per text
    std::optional<Organization> organization;
    QImage logo;  // null: no picture

    El build() const;
};

struct RadiologyOrderFooterPrint {
    TextStyle font;
    El build() const;
};

struct ZarnEmrFooterPrint {
    TextStyle font;
    El build() const;
};

// Both footers as the record print stacks them: the edition's note when the base address names
// it, then the radiology dates when a study is printed. Nothing when neither applies.
El recordFooter(const TextStyle& font, bool radiologyStudy);

} // namespace his::print
