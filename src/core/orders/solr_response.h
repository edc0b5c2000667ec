#pragma once

// Answers of the search services the hospital server relays: the full-text index (coded
// catalogues), the terminology service and the general search engine.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/base/base_table.h"
#include "core/base/function_ref.h"
#include "core/base/record.h"
#include "core/orders/code_entries.h"

namespace his {

// One DRG group document of "drg1", with its prices kept as the index's text and its codes as text
// whether the index keeps them as text or as numbers.
struct DrgDiagnose : BaseBody {
    HIS_RECORD(DrgDiagnose, BaseBody)
    std::optional<std::string> hssubtypecode;
    std::optional<std::string> drgcode;
    std::optional<std::string> drgnamel;
    std::optional<std::string> icd10code;
    std::optional<std::string> icd9code;
    std::optional<std::string> drgcost;
    std::optional<std::string> id;
    std::optional<Json> version;  // "_version_", a number
    std::optional<std::string> amounthi;
    std::optional<std::string> amountcit;
    std::optional<std::string> amounttotal;
    std::optional<std::string> specamounthi;
    std::optional<std::string> specamountcit;
    std::optional<std::string> specamounttotal;

    // "icd10code - drgnamel", each part empty when absent.
    std::string getLabel() const;
};

// One health-service sub-type document of "Constant_hsSubType".
struct HsSubType : BaseBody {
    HIS_RECORD(HsSubType, BaseBody)
    std::string hsTypeSubTypeCode;             // "HsTypeSubTypeCode", required
    std::vector<std::string> hsSubTypeNameL;   // absent gives an empty list
    std::optional<std::string> id;
    std::vector<Json> hsTypeCode;              // "_HsTypeCode", numbers
    std::optional<Json> version;               // "_version_", a number
};

// A DRG search document kept whole.
struct SolrDiagnose : BaseBody {
    static constexpr const char* kRecordName = "SolrDiagnose";
    Json raw = Json::object();
    static SolrDiagnose fromJson(const Json& json);
    Json toJson() const override { return raw; }
};

// The documents of an index reply read as maps, and the count of matches when the reply gives one
// as a whole number.
struct SolrDocuments {
    std::vector<Json> docs;
    std::optional<std::int64_t> numFound;
};
// Nothing when the text is not JSON or lacks "response" → "docs" as a list.
std::optional<SolrDocuments> readSolrDocuments(const std::optional<std::string>& body);

// The document kinds the index answers are read with, each with the index collection it comes
// from; other kinds fail with "Unknown type".
template <class Doc> struct SolrDocumentKind : std::false_type {};
template <> struct SolrDocumentKind<ICD10> : std::true_type { static constexpr const char* collection = "ICDALL"; };
template <> struct SolrDocumentKind<Icd9> : std::true_type { static constexpr const char* collection = "ICD9"; };
template <> struct SolrDocumentKind<DrgDiagnose> : std::true_type { static constexpr const char* collection = "drg1"; };
template <> struct SolrDocumentKind<HsSubType> : std::true_type {
    static constexpr const char* collection = "Constant_hsSubType";
};

namespace solr_detail {
struct SolrCounts {
    int numFound = 0;
    int start = 0;
    bool numFoundExact = false;
};
// Reads "response": hands each element of "docs" to `doc` in order (after checking `knownKind`,
// which fails with "Unknown type"), then the counts; "numFoundExact" may be absent or null (the
// count is exact then). Throws RecordReadError.
void readSolr(const Json& json, bool knownKind, FunctionRef<void(const Json&)> doc,
              SolrCounts& counts);
Json writeSolr(const SolrCounts& counts, Json docs);
} // namespace solr_detail

// One answer of the full-text index, over its kind of documents.
template <class Doc> struct SolrResponse : solr_detail::SolrCounts {
    std::vector<Doc> docs;

    static SolrResponse fromJson(const Json& json) {
        SolrResponse out;
        solr_detail::readSolr(json, SolrDocumentKind<Doc>::value,
                              [&](const Json& d) {
                                  if constexpr (SolrDocumentKind<Doc>::value) out.docs.push_back(readDoc(d));
                              },
                              out);
        return out;
    }

    // Flat: "numFound", "start", "numFoundExact", "docs".
    Json toJson() const {
        Json list = Json::array();
        if constexpr (requires(const Doc& d) { d.toJson(); })
            for (const auto& d : docs) list.push_back(d.toJson());
        return solr_detail::writeSolr(*this, std::move(list));
    }

private:
    static Doc readDoc(const Json& d) {
        if (!d.is_object()) throw RecordReadError(Doc::kRecordName, "", "object", d.is_array() ? "list" : "value");
        return Doc::fromJson(d);
    }
};

// The concepts of a terminology value-set expansion. Without an "expansion" or with a "contains"
// that is not a list, the list is empty.
struct SnomedResponse {
    static constexpr const char* kRecordName = "SnomedResponse";
    std::vector<SnomedItem> contains;
    static SnomedResponse fromJson(const Json& json);
    // {"contains": [...]}, without the "expansion" level.
    Json toJson() const;
};

// One hit of the general search.
struct ElasticSearchGeneral : BaseTableId {
    HIS_RECORD(ElasticSearchGeneral, BaseTableId)
    std::optional<std::string> name;
    std::optional<std::string> modelType;
};

// One document of the general search read whole.
struct ElasticGeneral : BaseTableId {
    HIS_RECORD(ElasticGeneral, BaseTableId)
    std::optional<Json> data;
};

} // namespace his
