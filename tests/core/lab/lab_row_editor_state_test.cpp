// The rows of the range and parameter editors on the stub: placeholders, the next free key, the
// change callback, the save body and its replies (a failure keeps the rows), "Cancel", the two
// import mappings and the drop of earlier rows; and the bulk calls that tell a failure apart.
#include <gtest/gtest.h>

#include "core/lab/lab_repo.h"
#include "core/lab/lab_row_editor_state.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

using namespace his;
using his::test::StubReply;

namespace lab_row_editor_state_test {

constexpr const char* kReferences = "/laboratory/analyze/references/bulk-update";
constexpr const char* kParams = "/laboratory/analyze/params/bulk-update";
constexpr const char* kSearch = "/laboratory/analyze/search";

using Kind = LabRowEditorState::Kind;

// Lists the keys in row order, so comparisons cover the order as well as the set of rows.
std::vector<std::string> keysOf(const LabRowEditorState& state) {
    std::vector<std::string> keys;
    for (const auto& row : state.rows()) keys.push_back(row.key);
    return keys;
}

class LabRowEditorStateTest : public test::ServerFixture {
protected:
    test::RecordingNotifier toasts;

    // Gives a null Json when nothing was sent to the path, so back() is not called on an empty
    // list.
    Json lastBody(const char* path) const {
        const auto sent = stub->requestsTo("POST", path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    // A parameter editor loaded with the given search page.
    std::unique_ptr<LabRowEditorState> loadedParams(const std::string& page) {
        // The stub must be set before load(). It keeps answering searches until a test sets
        // another reply for the same path.
        stub->on("POST", kSearch, StubReply::json(page));
        auto state = std::make_unique<LabRowEditorState>(Kind::params, "a1");
        QCoro::waitFor(state->load());
        return state;
    }
};

TEST_F(LabRowEditorStateTest, RangesWithoutSavedOnesStartWithTenPlaceholdersAndSaveAsAnEmptyMap) {
    LabRowEditorState state(Kind::ranges, "a1");
    // Opening without saved ranges fills in new_0 to new_9.
    state.open({});
    ASSERT_EQ(state.rows().size(), 10u);
    EXPECT_EQ(state.rows()[0].key, "new_0");
    EXPECT_EQ(state.rows()[9].key, "new_9");
    // Every column is present as null. Comparing the dumped text also fixes the order of the
    // columns.
    EXPECT_EQ(state.rows()[3].values.dump(), R"({"ageLow":null,"ageHigh":null,"gender":null,"ageType":null,"low":null,"high":null})");
    // Untouched placeholders are left out of the body, so ten rows on screen become an empty map.
    EXPECT_EQ(state.saveBody().dump(), R"({"analyzeId":"a1","references":{}})");

    stub->on("POST", kReferences, StubReply::json("[]"));
    EXPECT_TRUE(QCoro::waitFor(state.save()));
    EXPECT_EQ(lastBody(kReferences).dump(), R"({"analyzeId":"a1","references":{}})");
    EXPECT_TRUE(state.rows().empty()) << "the rows are the answer's ranges, no placeholders";
}

TEST_F(LabRowEditorStateTest, SavedRangesBecomeTheRowsUnderTheirIdsAndTheNextSaveSendsThoseIds) {
    LabRowEditorState state(Kind::ranges, "a1");
    // Collects one entry for each call of the callback, so its size shows that a save reports
    // once.
    std::vector<std::vector<LabAnalyzeReference>> handed;
    state.setOnSaved([&](const std::vector<LabAnalyzeReference>& saved) { handed.push_back(saved); });
    state.open({});
    state.startEditing();
    state.change("new_0", "ageLow", "0");
    state.change("new_0", "gender", "MALE");
    state.change("new_4", "low", "3.5");
    // Clearing a field stores an empty string, which the body below sends as "" and not as null.
    state.change("new_4", "ageLow", "");
    // Only the two changed rows out of ten are sent, each with all its columns. Typed numbers stay
    // strings, such as "3.5".
    EXPECT_EQ(state.saveBody().dump(),
              R"({"analyzeId":"a1","references":{"new_0":{"ageLow":"0","ageHigh":null,"gender":"MALE","ageType":null,"low":null,"high":null},)"
              R"("new_4":{"ageLow":"","ageHigh":null,"gender":null,"ageType":null,"low":"3.5","high":null}}})");

    // The reply carries fields that are not columns, analyzeId and dateCreated; they must not end
    // up in the row values.
    stub->on("POST", kReferences, StubReply::json(R"([{"id":"r1","analyzeId":"a1","gender":"MALE","ageLow":0,"dateCreated":"x"},
                                                     {"id":"r2","analyzeId":"a1","low":3.5}])"));
    EXPECT_TRUE(QCoro::waitFor(state.save()));
    // The answer replaces all the rows: new_0 and new_4 return under the server's ids, and the
    // eight untouched placeholders go.
    EXPECT_EQ(keysOf(state), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_FALSE(state.isEditing());
    // The value is now the number 3.5 from the answer, no longer the typed string.
    EXPECT_EQ(state.rows()[1].values.dump(), R"({"ageLow":null,"ageHigh":null,"gender":null,"ageType":null,"low":3.5,"high":null})");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].size(), 2u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, "Saved");

    state.startEditing();
    // Only r2 is changed, yet r1 must be sent too: the map holds every saved row, not just the
    // differences.
    state.change("r2", "high", "6.1");
    EXPECT_TRUE(QCoro::waitFor(state.save()));
    const Json sent = lastBody(kReferences);
    // The 0 of the reply was read as a floating-point value, so it goes back as 0.0.
    EXPECT_EQ(sent["references"]["r1"].dump(), R"({"ageLow":0.0,"ageHigh":null,"gender":"MALE","ageType":null,"low":null,"high":null})");
    // The edited field is a string beside the numeric fields that came from the server.
    EXPECT_EQ(sent["references"]["r2"]["high"], "6.1");
    EXPECT_EQ(sent["references"].size(), 2u);
}

TEST_F(LabRowEditorStateTest, AFailedSaveKeepsTheRowsAndTheEditingAndSaysSo) {
    struct Case {
        const char* what;
        Kind kind;
        StubReply reply;
        const char* toast;
    };
    // The second case answers with success but with an object where a list is expected, which
    // counts as a failure. For ranges the toast is the fixed "Failed" even when the server sends a
    // message; for parameters it is the server's own text.
    const std::vector<Case> cases{
        {"ranges refused", Kind::ranges, StubReply::json(R"({"message":"no"})", 500), "Failed"},
        {"ranges answered with no list", Kind::ranges, StubReply::json(R"({"data":[]})"), "Failed"},
        {"parameters refused", Kind::params, StubReply::json(R"({"message":"Locked analysis"})", 400), "Locked analysis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The toasts are shared by all the cases, and each case expects exactly one.
        toasts.entries.clear();
        std::unique_ptr<LabRowEditorState> state;
        // Ranges are handed in through open(), while parameters come from a search, so each kind
        // is prepared in its own way.
        if (c.kind == Kind::ranges) {
            state = std::make_unique<LabRowEditorState>(Kind::ranges, "a1");
            state->open({});
        } else {
            state = loadedParams(R"({"data":[]})");
        }
        state->startEditing();
        // new_1 is a placeholder in both kinds: ranges start with ten and parameters with five.
        state->change("new_1", c.kind == Kind::ranges ? "low" : "nameMn", "typed");
        stub->on("POST", c.kind == Kind::ranges ? kReferences : kParams, c.reply);
        // Taken after the first load, so that the searches made while preparing the cases do not
        // count as a reload.
        const std::size_t searches = stub->requestsTo("POST", kSearch).size();
        EXPECT_FALSE(QCoro::waitFor(state->save()));
        EXPECT_TRUE(state->isEditing());
        EXPECT_FALSE(state->isSaving());
        // The pointer is dereferenced on the next line, so a missing row has to end the test here.
        ASSERT_NE(state->row("new_1"), nullptr);
        EXPECT_EQ(LabRowEditorState::textOf(state->row("new_1")->values, c.kind == Kind::ranges ? "low" : "nameMn"), "typed");
        EXPECT_EQ(stub->requestsTo("POST", kSearch).size(), searches) << "no reload";
        ASSERT_EQ(toasts.entries.size(), 1u);
        EXPECT_EQ(toasts.entries[0].kind, "error");
        EXPECT_EQ(toasts.entries[0].description, c.toast);
    }
}

TEST_F(LabRowEditorStateTest, ParametersLoadByParentWithFivePlaceholdersOnlyForAnEmptyList) {
    auto state = loadedParams(R"({"data":[]})");
    const Json search = lastBody(kSearch);
    // The filter is a list of lists, and the single term sits in the first inner one.
    const Json term = search["filter"][0][0];
    EXPECT_EQ(term["key"], "parentId");
    EXPECT_EQ(term["operation"], "EQ");
    EXPECT_EQ(term["value"], "a1");
    // The editor asks for one page, number 0, of up to 1000 parameters, sorted by their display
    // number.
    EXPECT_EQ(search["range"]["count"], 1000);
    EXPECT_EQ(search["range"]["page"], 0);
    EXPECT_EQ(search["sort"][0]["name"], "displayNum");
    EXPECT_EQ(search["sort"][0]["ascending"], true);
    EXPECT_EQ(keysOf(*state), (std::vector<std::string>{"new_0", "new_1", "new_2", "new_3", "new_4"}));
    stub->on("POST", kParams, StubReply::json("[]"));
    EXPECT_TRUE(QCoro::waitFor(state->save()));
    const auto sent = stub->requestsTo("POST", kParams);
    ASSERT_EQ(sent.size(), 1u);
    // As with ranges, untouched placeholders do not reach the body.
    EXPECT_EQ(Json::parse(sent[0].body).dump(), R"({"analyzeId":"a1","params":{}})");

    // The unit arrives as a nested object, and its name is flattened into the row's unitName
    // column beside unitId.
    auto loaded = loadedParams(R"({"data":[{"id":"p1","displayNum":1,"nameMn":"HGB","active":true,"unitId":"u1",
        "unit":{"id":"u1","name":"g/L"},"referenceType":"TEXT","referenceText":"neg"}]})");
    ASSERT_EQ(keysOf(*loaded), (std::vector<std::string>{"p1"}));
    EXPECT_EQ(loaded->rows()[0].values.dump(),
              R"({"displayNum":1,"nameMn":"HGB","nameEn":null,"unitId":"u1","referenceText":"neg","referenceType":"TEXT",)"
              R"("loincCode":null,"loincCode2":null,"active":true,"examCode":null,"unitName":"g/L"})");
    ASSERT_NE(loaded->fetchedParameter("p1"), nullptr);
    // Only records that came from the server can be looked up here; a placeholder key gives null.
    EXPECT_EQ(loaded->fetchedParameter("new_0"), nullptr);

    // A failed search leaves the rows as they were.
    stub->on("POST", kSearch, StubReply::json(R"({"message":"down"})", 500));
    // The typed name differs from the fetched "HGB", so it would be lost if the failed load
    // rebuilt the rows.
    loaded->change("p1", "nameMn", "typed");
    QCoro::waitFor(loaded->load());
    EXPECT_EQ(LabRowEditorState::textOf(loaded->rows()[0].values, "nameMn"), "typed");
    LabRowEditorState failedFirst(Kind::params, "a1");
    QCoro::waitFor(failedFirst.load());
    // A failed first load gives no placeholders, unlike a successful but empty one, and
    // hasLoaded() keeps the two apart.
    EXPECT_TRUE(failedFirst.rows().empty());
    EXPECT_FALSE(failedFirst.hasLoaded());
}

TEST_F(LabRowEditorStateTest, NewRowsTakeTheNextFreeKeyAndAnEmptyAddedParameterIsSent) {
    auto state = loadedParams(R"({"data":[]})");
    state->startEditing();
    state->removeRow("new_2");
    // The next number is one above the highest in use. Four rows remain after the removal, so
    // numbering by count would give new_4, which exists, and the freed new_2 is not used again.
    EXPECT_EQ(state->addRow(), "new_5");
    EXPECT_EQ(state->addRow(), "new_6");
    EXPECT_EQ(keysOf(*state), (std::vector<std::string>{"new_0", "new_1", "new_3", "new_4", "new_5", "new_6"}));
    // An added parameter starts as active, so it is not all null like a range row.
    EXPECT_EQ(state->row("new_5")->values["active"], true);
    const Json body = state->saveBody();
    // Six rows are shown, but only the added new_5 and new_6 are sent; the four placeholders are
    // not.
    EXPECT_EQ(body["params"].size(), 2u);
    EXPECT_TRUE(body["params"].contains("new_5"));

    LabRowEditorState ranges(Kind::ranges, "a1");
    ranges.open({});
    ranges.removeRow("new_0");
    EXPECT_EQ(ranges.addRow(), "new_10") << "new_9 is taken";
    EXPECT_TRUE(ranges.row("new_10")->values["low"].is_null());
    // An added range holds only nulls and is left out until something is typed, unlike an added
    // parameter.
    EXPECT_EQ(ranges.saveBody()["references"].size(), 0u);
}

TEST_F(LabRowEditorStateTest, CancelGoesBackToTheSavedOrFetchedRecordsAlone) {
    LabAnalyzeReference saved;
    saved.id = "r1";
    saved.low = 1.5;
    LabRowEditorState ranges(Kind::ranges, "a1");
    ranges.open({saved});
    ranges.startEditing();
    // Two kinds of change have to be undone: an extra row and an edited value.
    ranges.addRow();
    ranges.change("r1", "low", "9");
    ranges.cancel();
    EXPECT_FALSE(ranges.isEditing());
    ASSERT_EQ(keysOf(ranges), (std::vector<std::string>{"r1"}));
    // The row is built again from the saved record, whose number 1.5 is turned into text for
    // display.
    EXPECT_EQ(LabRowEditorState::textOf(ranges.rows()[0].values, "low"), "1.5");

    auto params = loadedParams(R"({"data":[]})");
    params->startEditing();
    params->cancel();
    // The fetched list was empty, so nothing is left, although the load had put up five
    // placeholders.
    EXPECT_TRUE(params->rows().empty()) << "no placeholders after Cancel";
}

TEST(LabRowEditorImportTest, RangeWordsMapToCodesAndOtherWordsToNone) {
    struct Case {
        const char* gender;
        const char* ageType;
        Json wantGender, wantAgeType;
    };
    // The words are matched exactly. "MALE" is a code and not one of the known words, so it maps
    // to null, as do "Year" and the empty string.
    const std::vector<Case> cases{
        {"Эрэгтэй", "Цаг", "MALE", "H"},
        {"Эмэгтэй", "Өдөр", "FEMALE", "D"},
        {"Бүгд", "Сар", nullptr, "M"},
        {"MALE", "Жил", nullptr, "Y"},
        {"", "Year", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gender);
        // The limits are strings or null as in the file; they must pass through unchanged, with no
        // conversion to numbers.
        const Json record{{"ageLow", "1"}, {"ageHigh", nullptr}, {"gender", c.gender}, {"ageType", c.ageType}, {"low", "3.9"}, {"high", "6.1"}};
        const Json row = LabRowEditorState::rangeFromFile(record);
        EXPECT_EQ(row["gender"], c.wantGender);
        EXPECT_EQ(row["ageType"], c.wantAgeType);
        EXPECT_EQ(row["ageLow"], "1");
        EXPECT_TRUE(row["ageHigh"].is_null());
        EXPECT_EQ(row["low"], "3.9");
        EXPECT_EQ(row["high"], "6.1");
    }
    // A record without the key is treated like one with an unknown word.
    EXPECT_TRUE(LabRowEditorState::rangeFromFile(Json{{"low", "1"}})["gender"].is_null()) << "a missing word";
}

TEST(LabRowEditorImportTest, ParameterRowsTakeTheirCodeFromTheFirstParenthesisedPart) {
    struct Case {
        Json nameMn, nameEn;
        Json wantCode, wantEnglish;
    };
    // With two parenthesised parts the first wins, so the code is "WBC" and not "10^9". A name
    // without parentheses gives an empty code, while a null name gives null. When the English name
    // is null or empty, the whole nameMn is taken, parentheses included.
    const std::vector<Case> cases{
        {"Гемоглобин (HGB)", nullptr, "HGB", "Гемоглобин (HGB)"},
        {"Цагаан эс (WBC) (10^9)", "White cells", "WBC", "White cells"},
        {"Глюкоз", "", "", "Глюкоз"},
        {nullptr, "Iron", nullptr, "Iron"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameMn.dump());
        // The last argument is the zero-based position, so 0 becomes display number 1 and the
        // file's "7" is ignored.
        const Json row = LabRowEditorState::parameterFromFile(Json{{"nameMn", c.nameMn}, {"nameEn", c.nameEn}, {"displayNum", "7"}}, 0);
        EXPECT_EQ(row["loincCode"], c.wantCode);
        EXPECT_EQ(row["nameEn"], c.wantEnglish);
        EXPECT_EQ(row["displayNum"], 1) << "the position, not the file's number";
        // Set by the import, as the record holds no reference type.
        EXPECT_EQ(row["referenceType"], "DETAIL");
    }
}

TEST(LabRowEditorImportTest, ImportedRowsComeAfterTheKeptOnesOrAloneWhenTheEarlierAreDropped) {
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop);
        LabRowEditorState state(Kind::ranges, "a1");
        state.open({});
        state.change("new_0", "low", "1");
        // The state now has eleven rows: ten placeholders and new_imported_0.
        state.addImported({{"new_imported_0", Json::object()}}, false);  // an earlier import
        // This maps the records and picks their keys but does not add the rows; addImported() does
        // that.
        const auto imported = state.importedRows({Json{{"low", "2"}}, Json{{"gender", "Эрэгтэй"}}});
        ASSERT_EQ(imported.size(), 2u);
        EXPECT_EQ(imported[0].key, "new_imported_1") << "the next free number";
        EXPECT_EQ(imported[1].key, "new_imported_2");
        state.addImported(imported, drop);
        const auto keys = keysOf(state);
        if (drop) {
            // Dropping removes the placeholders, the typed new_0 and the earlier import alike. The
            // numbers do not restart, as the keys were chosen before the drop.
            EXPECT_EQ(keys, (std::vector<std::string>{"new_imported_1", "new_imported_2"}));
        } else {
            // Ten placeholders, one earlier import and two new rows make thirteen; new_imported_0
            // sits at index 10.
            ASSERT_EQ(keys.size(), 13u);
            EXPECT_EQ(keys[0], "new_0");
            EXPECT_EQ(keys[11], "new_imported_1");
            EXPECT_EQ(keys[12], "new_imported_2");
        }
        // The gender word was already turned into its code by importedRows().
        EXPECT_EQ(state.row("new_imported_2")->values["gender"], "MALE");
    }
}

TEST_F(LabRowEditorStateTest, TheBulkVariantsTellAFailureFromAnEmptyAnswer) {
    auto& lab = LabRepoImpl::instance();
    const Json map = Json::parse(R"({"analyzeId":"a1","references":{}})");
    stub->on("POST", kReferences, StubReply::json("[]"));
    auto empty = QCoro::waitFor(lab.referenceBulkUpdateReply(map));
    EXPECT_TRUE(empty.isSuccess);
    // A success carries a list even when it is empty, so callers can tell "nothing saved" from a
    // failure.
    ASSERT_TRUE(empty.result);
    EXPECT_TRUE(empty.result->empty());
    // Neither an object in place of the list nor a list with an element that is not an object is
    // accepted, although both replies are valid JSON.
    for (const char* wrong : {R"({"data":[]})", "[1]"}) {
        stub->on("POST", kReferences, StubReply::json(wrong));
        EXPECT_FALSE(QCoro::waitFor(lab.referenceBulkUpdateReply(map)).isSuccess) << wrong;
    }
    stub->on("POST", kParams, StubReply::json(R"({"message":"Locked analysis"})", 400));
    const auto refused = QCoro::waitFor(lab.paramsBulkUpdateReply(map));
    EXPECT_FALSE(refused.isSuccess);
    // The server's message is handed to the caller, which decides whether to show it.
    EXPECT_EQ(refused.message.value_or(""), "Locked analysis");
    stub->on("POST", kParams, StubReply::json(R"([{"id":"p1"}])"));
    const auto saved = QCoro::waitFor(lab.paramsBulkUpdateReply(map));
    ASSERT_TRUE(saved.isSuccess && saved.result);
    EXPECT_EQ(saved.result->size(), 1u);
    EXPECT_TRUE(toasts.entries.empty()) << "the variants show nothing";
}

} // namespace lab_row_editor_state_test
