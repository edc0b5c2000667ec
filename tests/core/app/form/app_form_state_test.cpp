// The data-driven form's state without widgets: the values map and its reads, the conditions,
// the choices of search and dropdown cells, and the save against the stub.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include "core/app/form/app_form_state.h"
#include "core/base/json_parse.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

struct FormValuesReadCase {
    // Also becomes the test's name suffix, so it must be unique in the table and use only
    // characters GoogleTest accepts.
    const char* name;
    const char* key;
    // Empty means that the read finds nothing, which is different from finding a stored JSON null.
    std::optional<Json> expected;
};

class FormValuesRead : public ::testing::TestWithParam<FormValuesReadCase> {};

TEST_P(FormValuesRead, TheWholeKeyFirstThenThePath) {
    // The map deliberately holds "ward.name" as a flat key and also a "ward" record with its own
    // name, so the two ways of reading compete. A key without such a flat entry is walked level by
    // level: "bed.room.no" goes through bed and room to 7.
    FormValues values = FormValues::fromJson(
        parseJsonOrThrow(R"({"bed": {"code": "B-1", "room": {"no": 7}, "tag": "x"}, "ward.name": "typed", )"
                         R"("ward": {"name": "from the record"}, "plain": 3})"));
    const auto read = values.read(GetParam().key);
    // Fatal on purpose: past this line both sides are present or both are absent, so the expected
    // value can be dereferenced whenever the read gave one.
    ASSERT_EQ(read.has_value(), GetParam().expected.has_value());
    if (read) { EXPECT_EQ(read->json(), *GetParam().expected); }
}

// Four rows expect nothing. "floor" and "none" do not exist, while "tag" holds the text "x" and
// "plain" the number 3, neither of which can be stepped into.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormValuesRead,
    ::testing::Values(FormValuesReadCase{"plain", "plain", Json(3)},
                      FormValuesReadCase{"nested", "bed.code", Json("B-1")},
                      FormValuesReadCase{"deeper", "bed.room.no", Json(7)},
                      FormValuesReadCase{"typedFlatEntryWins", "ward.name", Json("typed")},
                      FormValuesReadCase{"missingLevel", "bed.floor.no", std::nullopt},
                      FormValuesReadCase{"levelNotAMap", "bed.tag.x", std::nullopt},
                      FormValuesReadCase{"topNotAMap", "plain.x", std::nullopt},
                      FormValuesReadCase{"missingTop", "none.x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormCondition, OperationsInTheirOrderAndOnlyEqAndNeqShow) {
    // The position in this list is the enum's numeric value, so inserting an operation in the
    // middle would shift each later one and fail here.
    const char* const names[] = {"eq", "li", "date", "neq", "gr", "egr", "le", "ele",
                                 "nli", "IN", "inn", "bet", "day", "month", "year"};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(enumOperationName(static_cast<EnumOperation>(i)), names[i]);
        EXPECT_EQ(enumOperationFromName(names[i]), static_cast<EnumOperation>(i));
    }
    // Names are matched with their case: "IN" is an operation, "in" is not.
    EXPECT_EQ(enumOperationFromName("in"), std::nullopt);

    const FormValues values{{"isPregnant", Json(true)}, {"kind", "A"}};
    // A missing key compares as JSON null, so it equals Json() but not false. The li and IN rows
    // hold the same value as the field, "A", and still hide the cell, because only eq and neq can
    // show one.
    struct Case {
        const char* key;
        EnumOperation op;
        Json value;
        bool shown;
    } const cases[] = {
        {"isPregnant", EnumOperation::eq, true, true},
        {"isPregnant", EnumOperation::eq, "true", false},  // JSON equality
        {"isPregnant", EnumOperation::neq, true, false},
        {"kind", EnumOperation::neq, "B", true},
        {"missing", EnumOperation::eq, Json(), true},
        {"missing", EnumOperation::eq, false, false},
        {"kind", EnumOperation::li, "A", false},
        {"kind", EnumOperation::IN, "A", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ((FormCondition{c.key, c.op, c.value}.shows(values)), c.shown) << c.key << " " << c.value.dump();
}

// The widgets as the state sees them: a scripted validation and a record of what was asked.
struct RecordingFormView : AppFormView {
    // The messages validateInputs() gives back; an empty list means the form is valid.
    QStringList invalid;
    int validations = 0, resets = 0;
    QStringList errors;
    // Holds one entry for each close. A close without a result is stored as an empty optional, so
    // it can be told apart from no close at all.
    std::vector<std::optional<bool>> closes;

    QStringList validateInputs() override {
        ++validations;
        return invalid;
    }
    void resetInputs() override { ++resets; }
    void showError(const QString& message) override { errors << message; }
    void closeDialog(std::optional<bool> result) override { closes.push_back(result); }
};

class AppFormStateTest : public test::ServerFixture {
protected:
    // The state works on the fixture's own view, which outlives the states the tests keep as
    // locals.
    std::unique_ptr<AppFormState> make(AppFormSetup setup, std::vector<FormCellCondition> conditions = {}) {
        return std::make_unique<AppFormState>(view, std::move(setup), std::move(conditions));
    }
    static AppFormSetup saving(const char* path, bool isUpdate = false) {
        AppFormSetup s;
        // The prefix stands for the server's address: "BASE_URL/lab/analysis" reaches the stub as
        // "/lab/analysis".
        s.url = std::string("BASE_URL") + path;
        // Chooses between a POST to the path itself and a PUT to the path followed by the record's
        // id.
        s.isUpdate = isUpdate;
        return s;
    }
    // Waits for the save and then for outstanding replies, so that the checks after it see the
    // final state. A failed ASSERT leaves only this helper; the calling test goes on.
    void runSave(AppFormState& state) {
        QCoro::waitFor(state.save());
        ASSERT_TRUE(waitForReplies());
    }

    RecordingFormView view;
    test::RecordingNotifier toasts;
};

TEST_F(AppFormStateTest, ConditionsHoldAtStartAndAgainOnlyAfterTheDelay) {
    AppFormSetup setup;
    setup.initialValues = FormValues{{"isPregnant", Json(true)}};
    std::vector<Json> told;
    setup.onChanged = [&](const FormValues& v) { told.push_back(v.toJson()); };
    // Two cells share the condition, so one change must hide both.
    const FormCondition pregnant{"isPregnant", EnumOperation::eq, true};
    auto state = make(setup, {{"weeks", pregnant}, {"lastPeriod", pregnant}});
    EXPECT_TRUE(state->isShown("weeks"));
    EXPECT_TRUE(state->isShown("name"));  // no condition: always shown

    state->change("isPregnant", Json(false));
    // The callback has run by the time change() returns, and it receives the values with the
    // change already made.
    EXPECT_EQ(told, std::vector<Json>{parseJsonOrThrow(R"({"isPregnant": false})")});
    EXPECT_TRUE(state->isShown("weeks"));  // not at once
    EXPECT_TRUE(state->visibilityCheckPending());
    QElapsedTimer clock;
    // Started after change() has scheduled the check, so the measured time can be slightly shorter
    // than the real delay. The bound below is a minimum only.
    clock.start();
    ASSERT_TRUE(his::test::waitFor([&] { return !state->isShown("weeks"); }));
    EXPECT_GE(clock.elapsed(), 350);
    // Needs no wait of its own, since one check settles the conditions of both cells.
    EXPECT_FALSE(state->isShown("lastPeriod"));
    EXPECT_TRUE(state->isShown("name"));
}

TEST_F(AppFormStateTest, ChoicesStoreTheirLabelIdRecordOrCode) {
    auto state = make({});
    // With a record key and an object as value, the whole record goes under "bed" and its id, 5,
    // under the cell's own key.
    state->chooseSuggestion("bed.code", std::string("bed"), {"Bed 5", R"({"id": 5, "code": "B5"})"});
    // Without a record key the value's text is stored as it is, here "RED".
    state->chooseSuggestion("tube", std::nullopt, {"Red tube", "RED"});
    // The value parses as JSON but is an array, so its text is kept under "room" and no
    // "roomRecord" entry appears.
    state->chooseSuggestion("room", std::string("roomRecord"), {"Room", "[1, 2]"});  // not a record
    // Unlike a suggestion, an option keeps its raw text under the cell's key and puts the parsed
    // record under the other key; no label is stored.
    state->chooseOption("type", std::string("typeRecord"), QString(R"({"id": "t1"})"));
    // Choosing nothing writes null under both keys and does not remove them.
    state->chooseOption("kind", std::string("kindRecord"), std::nullopt);
    state->store("tube|CONTROLLER", "re");
    EXPECT_EQ(state->values().toJson(), parseJsonOrThrow(R"({
        "bed.code|LABEL": "Bed 5", "bed": {"id": 5, "code": "B5"}, "bed.code": 5,
        "tube|LABEL": "Red tube", "tube": "RED",
        "room|LABEL": "Room", "room": "[1, 2]",
        "typeRecord": {"id": "t1"}, "type": "{\"id\": \"t1\"}",
        "kindRecord": null, "kind": null,
        "tube|CONTROLLER": "re"})"));
    // The chosen record replaces the nested one, so the path reads its field.
    EXPECT_EQ(state->values().read("bed.id")->json(), Json(5));
}

TEST_F(AppFormStateTest, CreateSendsEveryEntryWithDateTimesAsIsoTextThenClears) {
    stub->on("POST", "/radiology/rad_service", test::StubReply::json(R"({"id": "r1"})"));
    AppFormSetup setup = saving("/radiology/rad_service");
    // This starting record is replaced by the choice of "Bed 2" below and must be back after the
    // save.
    setup.initialValues = FormValues{{"bed", parseJsonOrThrow(R"({"code": "B1"})")}};
    auto state = make(setup);
    state->change("name", "MRI");
    // Goes out as "2024-05-01T09:30:00.000": local time with milliseconds and no zone suffix.
    state->change("startDate", DateTime::local(2024, 5, 1, 9, 30));
    state->chooseSuggestion("bed.code", std::string("bed"), {"Bed 2", R"({"id": 2, "code": "B2"})"});
    runSave(*state);

    const auto sent = stub->requestsTo("POST", "/radiology/rad_service");
    ASSERT_EQ(sent.size(), 1u);
    // Nothing is filtered: the label entry and the flat "bed.code" are sent next to the nested
    // record.
    EXPECT_EQ(parseJsonOrThrow(sent[0].body), parseJsonOrThrow(R"({"bed": {"id": 2, "code": "B2"}, "name": "MRI",
        "startDate": "2024-05-01T09:30:00.000", "bed.code|LABEL": "Bed 2", "bed.code": 2})"));
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(view.resets, 1);
    // Clearing goes back to the initial values, not to an empty map, so bed B1 returns while the
    // name and date are gone.
    EXPECT_EQ(state->values().toJson(), parseJsonOrThrow(R"({"bed": {"code": "B1"}})"));
}

TEST_F(AppFormStateTest, PrepareBodyAndOnSuccessReplaceTheValuesAndTheToastAndADialogCloses) {
    stub->on("POST", "/lab/analysis", test::StubReply::json("{}"));
    AppFormSetup setup = saving("/lab/analysis");
    setup.isDialog = true;
    // What this returns is sent in place of the values, so {"a": 1} leaves as {"wrapped": {"a":
    // 1}}.
    setup.prepareBody = [](const FormValues& v) { return FormValues{{"wrapped", v.toJson()}}; };
    int successes = 0;
    setup.onSuccess = [&](const FormValues&) { ++successes; };
    auto state = make(setup);
    state->change("a", Json(1));
    runSave(*state);
    EXPECT_EQ(parseJsonOrThrow(stub->requestsTo("POST", "/lab/analysis").at(0).body),
              parseJsonOrThrow(R"({"wrapped": {"a": 1}})"));
    EXPECT_EQ(successes, 1);
    // A form with its own onSuccess gets no standard success toast.
    EXPECT_TRUE(toasts.entries.empty());
    // A saved dialog closes exactly once and reports true to its opener.
    EXPECT_EQ(view.closes, std::vector<std::optional<bool>>{true});
    state->clear();  // Cancel in a dialog: closes without a result
    EXPECT_EQ(view.closes.back(), std::nullopt);
}

TEST_F(AppFormStateTest, UpdatePutsToTheRecordsIdAndRefusesARecordWithoutOne) {
    // Answers on any path, because the id is part of the path and differs between the cases.
    stub->onAny([](const test::RecordedRequest&) { return test::StubReply::json("{}"); });
    // The number 17 is accepted as well as text. Null, empty text and no id at all are each
    // refused.
    struct Case {
        Json id;
        const char* path;  // none: refused
    } const cases[] = {{"p7", "/main/address/p7"}, {17, "/main/address/17"},
                       {Json(), nullptr}, {"", nullptr}, {Json("missing"), nullptr}};
    for (const auto& c : cases) {
        stub->clearRequests();
        // The view is shared by the cases, so an error from a refused one would otherwise still be
        // there in the next.
        view.errors.clear();
        auto state = make(saving("/main/address", true));
        // The text "missing" is a marker of this table: the id is then never set, which differs
        // from setting it to null.
        if (c.id != Json("missing")) state->change("id", c.id);
        state->change("city", "UB");
        runSave(*state);
        const auto sent = stub->requests();
        if (c.path) {
            ASSERT_EQ(sent.size(), 1u) << c.id.dump();
            EXPECT_EQ(sent[0].method, "PUT");
            EXPECT_EQ(sent[0].path, c.path);
            EXPECT_TRUE(view.errors.isEmpty());
        } else {
            EXPECT_TRUE(sent.empty()) << c.id.dump();
            // The refusal is told through the view before anything is sent; a PUT without an id
            // would have no record to address.
            EXPECT_EQ(view.errors, QStringList{translate("Form_update_without_id")});
        }
    }
}

TEST_F(AppFormStateTest, AnInvalidFormOrAFailedSaveKeepsEveryValue) {
    stub->on("POST", "/main/contact", test::StubReply::json(R"({"message": "Duplicate phone"})", 400));
    auto state = make(saving("/main/contact"));
    state->change("phone", "9911");
    // Two messages, to show that a single toast carries them all, in their order.
    view.invalid = {"⚠️ Name is required", "⚠️ Phone is required"};
    runSave(*state);
    EXPECT_EQ(stub->requestCount(), 0u);
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, translate("Required"));
    EXPECT_EQ(toasts.entries[0].messages, view.invalid);

    // The same state is saved again, now past validation, so this time the stub's refusal is what
    // stops it.
    view.invalid.clear();
    runSave(*state);
    // One request after two saves: the invalid attempt sent none.
    EXPECT_EQ(stub->requestCount(), 1u);
    // A server's refusal reaches the view's showError(), while validation messages went to a
    // toast.
    EXPECT_EQ(view.errors, QStringList{"Duplicate phone"});
    EXPECT_EQ(view.resets, 0);
    // The typed phone survives both failures, so the user can correct the form and save again.
    EXPECT_EQ(state->values().toJson(), parseJsonOrThrow(R"({"phone": "9911"})"));
}

TEST_F(AppFormStateTest, AReplyAfterTheFormIsGoneChangesNothing) {
    test::StubReply late = test::StubReply::json("{}");
    // Keeps the reply outstanding long enough for the state to be destroyed first.
    late.delay = std::chrono::milliseconds(200);
    stub->on("POST", "/main/family", late);
    auto state = make(saving("/main/family"));
    auto task = state->save();
    // The save is still suspended here. It must end on its own without touching the state that is
    // gone.
    state.reset();
    QCoro::waitFor(std::move(task));
    // Without this wait the checks below could pass merely because the reply had not arrived yet.
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(toasts.entries.empty());
    EXPECT_TRUE(view.closes.empty());
    EXPECT_EQ(view.resets, 0);
}

} // namespace
} // namespace his
