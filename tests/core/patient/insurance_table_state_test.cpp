// The insurance section's holder: the insurer search on the wire, adding with every choice made,
// editing in place with each row's own choices, deleting without renumbering.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/patient/insurance_table_state.h"
#include "core/store/translator.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

// Tests the insurance table's holder, whose insurer list comes from the search at this path. The
// insurers have to be loaded before add() can succeed, because a choice holds list positions that
// are turned into labels when the row is stored. add() returns nothing on success or the key of
// the missing choice. pressEdit() turns the labels back into positions when it opens a row and
// writes the choices and typed inputs when it closes it. The fixture records a copy of the rows
// for every rowsChanged signal.
const char* const kInsurerSearchPath = "/main/insurance/search";
const char* const kTwoInsurerPage =
    R"({"data":[{"id":"a1","name":"Mongol Daatgal"},{"id":"a2","name":"Bodi Daatgal"}],"totalCount":2,"totalPage":1})";

// The numbers are positions, not values: type 1 is stored as "State", percentage 2 as "80/20" and
// status 0 as paid. The company position refers to the loaded insurers, so 0 is "Mongol Daatgal".
InsuranceChoice completeInsuranceChoice(int company = 0) {
    return {.company = company, .type = 1, .validDate = "2024-01-01", .percentage = 2, .status = 0, .info = "note"};
}

class InsuranceTableStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        Translator::instance().clear();
        QObject::connect(&state, &InsuranceTableState::rowsChanged,
                         [this](const std::vector<InsuranceModel>& rows) { handedOn.push_back(rows); });
    }
    // Waits until the search has finished, so the insurers are in place, or known to be absent,
    // when it returns.
    void loadInsurers(StubReply reply) {
        stub->on("POST", kInsurerSearchPath, std::move(reply));
        QCoro::waitFor(state.getAgencies());
    }
    std::vector<int> numbers() const {
        std::vector<int> out;
        for (const auto& row : state.rows()) out.push_back(row.number);
        return out;
    }

    InsuranceTableState state;
    std::vector<std::vector<InsuranceModel>> handedOn;
};

TEST_F(InsuranceTableStateTest, TheInsurerSearchAsksForTheFirstHundredAndOffersTheirNamesInOrder) {
    // Started without waiting, so that loading() can be seen as true before the reply is handled.
    auto task = state.getAgencies();
    EXPECT_TRUE(state.loading());
    stub->on("POST", kInsurerSearchPath, StubReply::json(kTwoInsurerPage));
    QCoro::waitFor(std::move(task));
    const auto sent = stub->requestsTo("POST", kInsurerSearchPath);
    ASSERT_EQ(sent.size(), 1u);
    const Json body = Json::parse(sent.front().body);
    // The nested pairs build an object, {"count":100,"page":0}, not an array.
    EXPECT_EQ(body["range"], Json({{"count", 100}, {"page", 0}}));
    EXPECT_EQ(body["filter"], Json::array());
    EXPECT_EQ(body["sort"], Json::array());
    EXPECT_FALSE(state.loading());
    EXPECT_EQ(state.agencyNames(), QStringList({"Mongol Daatgal", "Bodi Daatgal"}));
}

TEST_F(InsuranceTableStateTest, AFailedSearchLeavesNoInsurersAndTheRestWorks) {
    struct Case {
        StubReply reply;
        const char* printedLine;
    };
    // Two ways to end up without insurers: an error status, which also prints a line, and a reply
    // that has no "data" list. The null pointer skips the print check for the second.
    for (const Case& c : {Case{StubReply{.status = 500, .body = R"({"message":"down"})"}, "statusCode ::: 500"},
                          Case{StubReply::json(R"({"totalCount":0})"), nullptr}}) {
        // Clears earlier output so that the expected line must come from this case.
        out.clear();
        loadInsurers(c.reply);
        EXPECT_TRUE(state.agencyNames().isEmpty());
        EXPECT_FALSE(state.loading());
        if (c.printedLine) {
            EXPECT_TRUE(printed(c.printedLine));
        }
        // Position 0 was chosen, but it points at nothing in an empty list, so the company counts
        // as missing.
        EXPECT_EQ(state.add(completeInsuranceChoice()), QString("Company_name"));
    }
    EXPECT_TRUE(handedOn.empty());
}

TEST_F(InsuranceTableStateTest, AddingTakesTheLabelsOfTheChosenPositionsAndNumbersByTheRowCount) {
    loadInsurers(StubReply::json(kTwoInsurerPage));
    EXPECT_EQ(state.add(completeInsuranceChoice(1)), std::nullopt);
    ASSERT_EQ(state.rowCount(), 1);
    EXPECT_EQ(state.row(0), (InsuranceModel{1, "Bodi Daatgal", "State", "2024-01-01", "80/20", true, "note"}));
    InsuranceChoice notPaid = completeInsuranceChoice();
    notPaid.status = 1;
    EXPECT_EQ(state.add(notPaid), std::nullopt);
    // The number is the row count before adding plus one: 1 + 1 = 2.
    EXPECT_EQ(state.row(1).number, 2);
    EXPECT_FALSE(state.row(1).isPaid);
    ASSERT_EQ(handedOn.size(), 2u);
    EXPECT_EQ(handedOn.back(), state.rows());
}

TEST_F(InsuranceTableStateTest, AChoiceNeverMadeAddsNothingAndNamesTheChoice) {
    loadInsurers(StubReply::json(kTwoInsurerPage));
    struct Case {
        // A pointer to member lets one loop blank a different field in each case.
        std::optional<int> InsuranceChoice::*choice;
        std::optional<int> value;
        const char* missing;
    };
    for (const Case& c : {Case{&InsuranceChoice::company, std::nullopt, "Company_name"},
                          Case{&InsuranceChoice::company, 2, "Company_name"},
                          Case{&InsuranceChoice::type, std::nullopt, "Insurance_type"},
                          Case{&InsuranceChoice::percentage, std::nullopt, "Percentage"},
                          Case{&InsuranceChoice::status, std::nullopt, "Status"}}) {
        // Starts from a complete choice each time, so the key returned can come only from the
        // field changed here.
        InsuranceChoice choice = completeInsuranceChoice();
        choice.*c.choice = c.value;
        EXPECT_EQ(state.add(choice), QString(c.missing));
    }
    EXPECT_EQ(state.rowCount(), 0);
    EXPECT_TRUE(handedOn.empty());
}

TEST_F(InsuranceTableStateTest, DeletingKeepsTheOtherNumbersAndTheNextRowCountsTheRowsLeft) {
    loadInsurers(StubReply::json(kTwoInsurerPage));
    for (int i = 0; i < 3; ++i) state.add(completeInsuranceChoice());
    state.removeRow(state.rowKey(0));
    EXPECT_EQ(numbers(), std::vector<int>({2, 3}));
    state.add(completeInsuranceChoice());
    // Two rows were left, so the new one gets 2 + 1 = 3 although a 3 exists already. The numbers
    // therefore do not identify a row, and removal uses rowKey().
    EXPECT_EQ(numbers(), std::vector<int>({2, 3, 3}));
    const auto before = handedOn.size();
    // An unknown key is ignored and sends no signal.
    state.removeRow(12345);  // a row that is gone already
    EXPECT_EQ(handedOn.size(), before);
}

TEST_F(InsuranceTableStateTest, OpeningAndClosingAnEditWithoutChangesLeavesTheRowAsItWas) {
    loadInsurers(StubReply::json(kTwoInsurerPage));
    state.add(completeInsuranceChoice(1));
    const InsuranceModel before = state.row(0);
    state.pressEdit(0);
    EXPECT_TRUE(state.edit(0).editing);
    // The stored labels are looked up again: "Bodi Daatgal" gives 1, "80/20" gives 2 and paid
    // gives 0. Without this, closing the edit could not restore the same row.
    EXPECT_EQ(state.edit(0).company, 1);
    EXPECT_EQ(state.edit(0).percentage, 2);
    EXPECT_EQ(state.edit(0).status, 0);
    state.pressEdit(0);
    EXPECT_FALSE(state.edit(0).editing);
    EXPECT_EQ(state.row(0), before);
    EXPECT_EQ(handedOn.size(), 3u);  // the add and both presses
}

TEST_F(InsuranceTableStateTest, AnEditWritesTheTypedInputsAndTheRowsOwnChoicesOnly) {
    loadInsurers(StubReply::json(kTwoInsurerPage));
    state.add(completeInsuranceChoice(0));
    state.add(completeInsuranceChoice(0));
    state.pressEdit(0);
    state.pressEdit(1);
    state.chooseCompany(0, 1);
    state.chooseStatus(0, 1);
    state.choosePercentage(0, 5);
    // While editing, the type is free text, unlike in add(), where it is a position in a fixed
    // list.
    state.setTypeInput(0, "Private plus");
    state.setValidDateInput(0, "2025-12-31");
    // An empty input does not erase: the row below keeps "note".
    state.setInfoInput(0, "");
    state.pressEdit(0);
    // Company 1, status 1 and percentage 5 were turned into "Bodi Daatgal", unpaid and "50/50";
    // the row's number is unchanged.
    EXPECT_EQ(state.row(0), (InsuranceModel{1, "Bodi Daatgal", "Private plus", "2025-12-31", "50/50", false, "note"}));
    EXPECT_EQ(state.edit(1).company, 0);
    EXPECT_EQ(state.edit(1).status, 0);
    state.pressEdit(1);
    // Row 1 was open during all of row 0's changes and is written back exactly as it was added.
    EXPECT_EQ(state.row(1), (InsuranceModel{2, "Mongol Daatgal", "State", "2024-01-01", "80/20", true, "note"}));
    // The inputs are kept for the row's next edit.
    EXPECT_EQ(state.edit(0).typeInput, "Private plus");
}

TEST_F(InsuranceTableStateTest, AReplyToAClosedTableChangesNothing) {
    stub->on("POST", kInsurerSearchPath, StubReply{.body = kTwoInsurerPage, .delay = std::chrono::milliseconds(100)});
    // A holder of its own instead of the fixture's, because it has to be destroyed while the
    // delayed reply is still pending.
    auto holder = std::make_unique<InsuranceTableState>();
    auto task = holder->getAgencies();
    holder.reset();
    // The task must still finish after its holder is gone, without writing the insurers into it.
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(waitForReplies());
}

} // namespace
} // namespace his
