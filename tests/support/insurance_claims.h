#pragma once

// The insurance statistics' calls as the stub sees them, and a small set of replies: three claims
// of two days (one seal cancelled, one without a seal number), two sub-types and a ward.

#include <string>

namespace his::test::insurance_stats {

inline constexpr const char* kSubTypes = "/solr/Constant_hsSubType/select";
inline constexpr const char* kLocations = "/main/location/search";
inline constexpr const char* kClaims = "/emd/emdDiagnosis/search";

// Counts 2/1/1; the fund 1,500, the citizens 1,204,500, together 1,206,000; ICD "J06" on two
// days (2, then 1); DRG "D1" and "null".
inline const std::string kThreeClaims =
    R"({"data":[)"
    R"({"id":"1","voided":false,"dateCreated":"2026-03-14T09:00:00","parentServiceNumber":"S1","discountAmount":1000,)"
    R"("totalAmount":600000,"isComplete":true,"hicsServiceId":11,"icdCode":"J06","drgCode":"D1"},)"
    R"({"id":"2","voided":false,"dateCreated":"2026-03-14T11:00:00","parentServiceNumber":"S2_CANCEL",)"
    R"("discountAmount":500,"totalAmount":604000,"hicsServiceId":11,"icdCode":"J06"},)"
    R"({"id":"3","voided":false,"dateCreated":"2026-03-15T08:00:00","parentServiceNumber":"","totalAmount":2000,)"
    R"("hicsServiceId":12,"icdCode":"J06","drgCode":"D1"})"
    R"(],"totalCount":3})";

// Two sub-types in reverse order of their first name part.
inline const std::string kSubTypeReply =
    R"({"response":{"numFound":2,"start":0,"numFoundExact":true,"docs":[)"
    R"({"HsTypeSubTypeCode":"12","hsSubTypeNameL":["ӨДРИЙН ","эмчилгээ"],"id":"b","_HsTypeCode":[1],"_version_":1},)"
    R"({"HsTypeSubTypeCode":"11","hsSubTypeNameL":["ХЭВТЭН ","эмчлүүлэх"],"id":"a","_HsTypeCode":[1],"_version_":2})"
    R"(]}})";

inline const std::string kWardReply = R"({"data":[{"id":"w1","voided":false,"name":"Ward 1"}],"totalCount":1})";

} // namespace his::test::insurance_stats
