/*
 * Describes the id requests as schemas and reads the reply that gives records by kind and id. The
 * reply has two ways in: fromJson() walks a tree that is already parsed, while fromText() streams
 * the text through IdsMapSax, which builds one record at a time and files it under its id. Both
 * know the same nine kinds, skip other keys and refuse a known kind that is neither null nor an
 * object. The parser's callbacks share a depth counter, the current kind and a stack of open
 * containers, so each opening must be matched by its closing.
 */
#include "core/net/ids_map.h"

#include "core/base/json_parse.h"
#include "core/base/schema.h"

namespace his {

CreateBodyIdsMap::CreateBodyIdsMap(Ids patientIds_, Ids practitionerIds_, Ids organizationIds_,
                                   Ids locationIds_, Ids equipmentIds_, Ids serviceIds_,
                                   Ids specialityIds_, Ids orderDetailIds_, Ids visitIds_)
    : patientIds(std::move(patientIds_)), practitionerIds(std::move(practitionerIds_)),
      organizationIds(std::move(organizationIds_)), locationIds(std::move(locationIds_)),
      equipmentIds(std::move(equipmentIds_)), serviceIds(std::move(serviceIds_)),
      specialityIds(std::move(specialityIds_)), orderDetailIds(std::move(orderDetailIds_)),
      visitIds(std::move(visitIds_)) {}

void CreateBodyIdsMap::describe(Schema<CreateBodyIdsMap>& s) {
    s.field("patientIds", &CreateBodyIdsMap::patientIds)
        .field("practitionerIds", &CreateBodyIdsMap::practitionerIds)
        .field("organizationIds", &CreateBodyIdsMap::organizationIds)
        .field("locationIds", &CreateBodyIdsMap::locationIds)
        .field("equipmentIds", &CreateBodyIdsMap::equipmentIds)
        .field("serviceIds", &CreateBodyIdsMap::serviceIds)
        .field("specialityIds", &CreateBodyIdsMap::specialityIds)
        .field("orderDetailIds", &CreateBodyIdsMap::orderDetailIds)
        .field("visitIds", &CreateBodyIdsMap::visitIds);
}
HIS_RECORD_DEFAULTS(CreateBodyIdsMap)

bool CreateBodyIdsMap::isEmpty() const {
    // An unset list counts as not empty, so a default-constructed body gives false, as does one
    // with only patientIds set to an empty list.
    for (const Ids* ids : {&patientIds, &practitionerIds, &organizationIds, &locationIds, &equipmentIds,
                           &serviceIds, &specialityIds, &orderDetailIds, &visitIds})
        if (!*ids || !(*ids)->empty()) return false;
    return true;
}

namespace {

// Serves both fromJson() overloads: whether J is const decides if the records are copied or moved
// out.
template <class J> IdsMapResponse idsMapRead(J&& json) {
    if (!json.is_object()) throw RecordReadError("IdsMapResponse", "", "object", jsonKindName(json));
    IdsMapResponse out;
    const std::pair<const char*, IdsMapResponse::Records*> kinds[] = {
        {"patients", &out.patients},         {"practitioners", &out.practitioners},
        {"organizations", &out.organizations}, {"locations", &out.locations},
        {"services", &out.services},         {"equipments", &out.equipments},
        {"specialities", &out.specialities}, {"orderDetails", &out.orderDetails},
        {"visits", &out.visits}};
    // Goes by the known kinds rather than the reply's keys, so an unknown key in the reply is
    // passed over without an error.
    for (const auto& [key, records] : kinds) {
        auto it = json.find(key);
        if (it == json.end() || it->is_null()) continue;
        if (!it->is_object()) throw RecordReadError("IdsMapResponse", key, "map", jsonKindName(*it));
        // Takes the object's own container, const or not to match the reply, so that the loop
        // below can move the values out of a mutable one.
        auto& entries = it->template get_ref<std::conditional_t<std::is_const_v<std::remove_reference_t<J>>,
                                                                const Json::object_t&, Json::object_t&>>();
        records->reserve(entries.size());
        for (auto& [id, record] : entries) {
            if constexpr (std::is_const_v<std::remove_reference_t<J>>) records->emplace(id, record);
            else records->emplace(id, std::move(record));
        }
    }
    return out;
}

} // namespace

IdsMapResponse IdsMapResponse::fromJson(const Json& json) { return idsMapRead(json); }
// The named parameter is an lvalue, so J becomes Json&, which is not const, and the moving branch
// is chosen without std::move.
IdsMapResponse IdsMapResponse::fromJson(Json&& json) { return idsMapRead(json); }

void CreateBodyHisIds::describe(Schema<CreateBodyHisIds>& s) {
    s.field("patientIds", &CreateBodyHisIds::patientIds)
        .derived("practitionerIds", [](const CreateBodyHisIds&) { return Json(); })
        .field("serviceIds", &CreateBodyHisIds::serviceIds)
        .field("visitIds", &CreateBodyHisIds::visitIds)
        .field("orderDetailIds", &CreateBodyHisIds::orderDetailIds);
}
HIS_RECORD_DEFAULTS(CreateBodyHisIds)

} // namespace his

namespace his {
namespace {

// Reads the two outer levels (kind → id) into hashed maps and builds each record as usual.
class IdsMapSax final : public nlohmann::json_sax<Json> {
public:
    // Keeps a reference only: the response must outlive the parse.
    explicit IdsMapSax(IdsMapResponse& out) : out_(out) {}

    bool null() override { return scalar(Json()); }
    bool boolean(bool v) override { return scalar(Json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
    bool string(string_t& v) override { return scalar(Json(std::move(v))); }
    bool binary(binary_t&) override { return fail("", "JSON value", "binary"); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    // The depth tells what a key means: at 1 a kind, at 2 an id, deeper a member of the record
    // being built. In {"patients":{"p1":{"name":"A"}}} these are "patients", "p1" and "name".
    bool key(string_t& k) override {
        if (level_ == 1) {
            kindKey_ = k;
            kind_ = kindFor(k);
        } else if (level_ == 2) {
            idKey_ = std::move(k);
        } else if (kind_) {
            pendingKey_ = std::move(k);
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // The exception is only lent for this call, so it is copied. A parse error keeps its type
        // for the caller; others, such as a number out of range, keep just their text.
        if (const auto* pe = dynamic_cast<const Json::parse_error*>(&ex)) parseError_.emplace(*pe);
        else message_ = ex.what();
        return false;
    }

    // For use after the parse has returned false. The first failure stops the parser, so no more
    // than one of the three is set.
    void rethrow() const {
        if (parseError_) throw *parseError_;
        if (recordError_) throw *recordError_;
        if (!message_.empty()) throw std::runtime_error(message_);
    }

private:
    // The names must stay the same as in idsMapRead(), or the two ways of reading would differ.
    // Null marks an unknown kind, whose whole content is then skipped.
    IdsMapResponse::Records* kindFor(const std::string& k) {
        const std::pair<const char*, IdsMapResponse::Records*> kinds[] = {
            {"patients", &out_.patients},         {"practitioners", &out_.practitioners},
            {"organizations", &out_.organizations}, {"locations", &out_.locations},
            {"services", &out_.services},         {"equipments", &out_.equipments},
            {"specialities", &out_.specialities}, {"orderDetails", &out_.orderDetails},
            {"visits", &out_.visits}};
        for (const auto& [name, records] : kinds)
            if (k == name) return records;
        return nullptr;
    }

    // Notes the error and stops the parser through the false result; rethrow() raises it after the
    // parse.
    bool fail(const std::string& key, const char* expected, const std::string& actual) {
        recordError_.emplace("IdsMapResponse", key, expected, actual);
        return false;
    }

    // Adds a value at the current place of the record being built; `container` is pushed.
    void place(Json value, bool container) {
        // The pointers on the stack stay valid because only the innermost open container grows.
        // Adding to it may move its earlier children, but those are closed and no longer on the
        // stack.
        Json* slot = nullptr;
        if (stack_.empty()) {
            record_ = std::move(value);
            slot = &record_;
        } else if (Json* top = stack_.back(); top->is_array()) {
            top->push_back(std::move(value));
            slot = &top->back();
        } else {
            // A repeated member name overwrites the earlier value.
            slot = &(*top)[pendingKey_];
            *slot = std::move(value);
        }
        if (container) stack_.push_back(slot);
    }

    bool scalar(Json value) {
        if (level_ == 0) return fail("", "object", jsonKindName(value));
        if (level_ == 1) {
            // A null kind counts as empty, while "patients": 5 is refused. Under an unknown key
            // either one passes.
            if (kind_ && !value.is_null()) return fail(kindKey_, "map", jsonKindName(value));
            return true;
        }
        if (!kind_) return true;
        if (level_ == 2) {
            // A plain value in a record's place, null included, is stored as it is. With a
            // repeated id the last record wins.
            kind_->insert_or_assign(idKey_, std::move(value));
            return true;
        }
        place(std::move(value), false);
        return true;
    }

    // Tests the depth before raising it, so level_ is still that of the parent: a record opens at
    // 2 and its nested containers at 3 or more.
    bool open(Json container) {
        // Records are copied and written recursively later: refuse what the other parses refuse.
        if (level_ >= kJsonNestingLimit)
            return fail(kindKey_, "at most 256 nested lists and maps", "deeper nesting");
        if (level_ == 0 && !container.is_object()) return fail("", "object", "list");
        if (level_ == 1 && kind_ && !container.is_object()) return fail(kindKey_, "map", "list");
        if (level_ >= 2 && kind_) place(std::move(container), true);
        // Counted for unknown kinds too, so that close() stays balanced and the nesting limit
        // covers skipped content.
        ++level_;
        return true;
    }

    bool close() {
        // Lowered first, so the test below sees the level that open() saw. The brace ending a kind
        // brings it to 1 and touches no record.
        --level_;
        if (level_ >= 2 && kind_) {
            stack_.pop_back();
            // An empty stack means the record itself has closed, not a container inside it. The
            // next place() gives the moved-from record_ a new value.
            if (stack_.empty()) kind_->insert_or_assign(idKey_, std::move(record_));
        }
        return true;
    }

    IdsMapResponse& out_;
    int level_ = 0;  // containers open
    // Null before the first kind and while inside an unknown one.
    IdsMapResponse::Records* kind_ = nullptr;
    std::string kindKey_, idKey_, pendingKey_;
    Json record_;
    // The open containers of the current record, outermost first; the bottom one is record_
    // itself.
    std::vector<Json*> stack_;
    std::optional<Json::parse_error> parseError_;
    std::optional<RecordReadError> recordError_;
    std::string message_;
};

} // namespace

IdsMapResponse IdsMapResponse::fromText(std::string_view text) {
    IdsMapResponse out;
    IdsMapSax sax(out);
    // On failure rethrow() leaves by exception, so a half-filled response is not returned.
    if (!Json::sax_parse(text, &sax)) sax.rethrow();
    return out;
}

} // namespace his
