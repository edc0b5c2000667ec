// The sample hospital's store: what a run writes is read back by the later reads, kept in a
// SQLite file across starts with --data, and forgotten with --reset; writes without their
// required keys are refused.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "demo_server/demo_hospital.h"
#include "demo_server/demo_store.h"
#include "support/source_tree.h"

namespace his::demo_store_test {

using demo::DemoHospital;
using demo::DemoReply;
using demo::DemoRequest;
using DemoJson = demo::Json;

// A hospital over the shipped data whose writes go to the store folder ("" for memory).
std::unique_ptr<DemoHospital> started(const std::string& storeFolder, bool reset = false) {
    auto hospital = std::make_unique<DemoHospital>();
    std::string error;
    const bool opened = hospital->open({his::test::sourceTreePath("assets/demo").string(), storeFolder, reset}, &error);
    // GoogleTest's ASSERT macros need a function that returns void, so a failed open is recorded
    // with EXPECT and handed back as a null pointer. A caller must check the result with
    // ASSERT_TRUE before using it.
    EXPECT_TRUE(opened) << error;
    return opened ? std::move(hospital) : nullptr;
}

// Hands one request straight to the hospital and checks the status, 200 unless the caller names
// another. A null body is sent as an empty string, so a GET can leave it out. The parser is told
// not to throw: a reply that isn't JSON becomes a discarded value.
DemoJson answered(DemoHospital& hospital, const std::string& method, const std::string& path, const DemoJson& body = DemoJson(),
                  int status = 200) {
    const DemoReply reply = hospital.handle(DemoRequest{method, path, "", body.is_null() ? "" : body.dump(), ""});
    EXPECT_EQ(reply.status, status) << method << " " << path << ": " << reply.body;
    return DemoJson::parse(reply.body, nullptr, false);
}

// The filter is a list that holds a list of conditions, here with a single one. For "x" the value
// sent is "%x%", and the range asks for page 0 with ten records.
DemoJson byName(const std::string& firstName) {
    return DemoJson{{"filter", DemoJson::array({DemoJson::array({{{"key", "firstName"}, {"operation", "LI"}, {"value", "%" + firstName + "%"}, {"obj", "name"}}})})},
                    {"range", {{"count", 10}, {"page", 0}}}};
}

// The first and last names stand both in the nested name list and at the top level, so erasing the
// top-level key leaves the nested one in place.
DemoJson registration(const std::string& firstName) {
    return DemoJson{{"name", DemoJson::array({{{"lastName", "Дэмо"}, {"firstName", firstName}}})},
                    {"lastName", "Дэмо"},
                    {"firstName", firstName},
                    {"nationalityId", "УБ95031215"},
                    {"birthDate", "1995-03-12"},
                    {"gender", "MALE"},
                    {"contact", DemoJson::array({{{"use", "Гар утас"}, {"phone", "99119911"}}})},
                    {"phoneNumber", "99119911"}};
}

TEST(DemoStoreTest, TheSqliteStoreKeepsRecordsInTheirOrderAndForgetsThemOnReset) {
    QTemporaryDir folder;
    std::string error;
    {
        // The inner block destroys this store before the folder is opened again, so what is read
        // later can't come from this object's memory.
        auto store = demo::DemoStore::open(folder.path().toStdString(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(store->put("patients", "p-2", std::string(R"({"id":"p-2"})")));
        EXPECT_TRUE(store->put("patients", "p'1; DROP TABLE records;--", std::string(R"({"id":"x"})")));
        // Another record has been added since p-2 was first written, so a store that moved a
        // rewritten record to the end would give a different order below.
        EXPECT_TRUE(store->put("patients", "p-2", std::string(R"({"id":"p-2","phone":"1"})")));
        // A record can be put without a body. It still takes its place in the list and has to come
        // back as nullopt, not as an empty string.
        EXPECT_TRUE(store->put("visits", "v-1", std::nullopt));
        EXPECT_TRUE(store->setCounter("record:patients", 51));
    }
    auto again = demo::DemoStore::open(folder.path().toStdString(), &error);
    ASSERT_TRUE(again) << error;
    const auto records = again->records();
    // Four puts leave three records, because the two for p-2 share one.
    ASSERT_EQ(records.size(), 3u);
    // A record written again keeps its first place and holds its last text; a name with quotes is
    // only a name.
    EXPECT_EQ(records[0].id, "p-2");
    EXPECT_EQ(records[0].body, std::optional<std::string>(R"({"id":"p-2","phone":"1"})"));
    EXPECT_EQ(records[1].id, "p'1; DROP TABLE records;--");
    EXPECT_EQ(records[2].body, std::nullopt);
    EXPECT_EQ(again->counter("record:patients"), 51);
    // A counter that was never set reads as 0 and is no error.
    EXPECT_EQ(again->counter("never"), 0);
    ASSERT_TRUE(again->reset(&error)) << error;
    EXPECT_EQ(again->size(), 0);
    EXPECT_EQ(again->counter("record:patients"), 0);
}

TEST(DemoStoreTest, AWriteIsReadBackAndTheDataFolderKeepsItAcrossStartsUntilReset) {
    QTemporaryDir folder;
    const std::string store = folder.path().toStdString();
    std::string id;
    {
        auto first = started(store);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->storePath(), store + "/" + demo::DemoStore::kFileName);
        const DemoJson created = answered(*first, "POST", "/main/patient/", registration("Сорилт"));
        // Kept outside the blocks, because the later starts look for this same patient.
        id = created["id"];
        EXPECT_EQ(answered(*first, "GET", "/main/patient/" + id)["phone"], "99119911");
        // Changing the phone after the create lets the next start show that the last written state
        // is the one kept, not the first.
        answered(*first, "PUT", "/main/patient/" + id, DemoJson{{"phone", "88001122"}});
    }
    {
        auto second = started(store);
        ASSERT_TRUE(second);
        const DemoJson found = answered(*second, "POST", "/main/patient/search", byName("Сорилт"));
        // A single match shows that the create and the update come back as one patient.
        ASSERT_EQ(found["data"].size(), 1u);
        EXPECT_EQ(found["data"][0]["id"], id);
        EXPECT_EQ(found["data"][0]["phone"], "88001122");
        // The numbers go on from the last run's.
        EXPECT_NE(answered(*second, "POST", "/main/patient/", registration("Дараагийн"))["id"], id);
    }
    // The second hospital has been destroyed by now, so the folder is opened by one hospital at a
    // time.
    auto reset = started(store, true);
    ASSERT_TRUE(reset);
    EXPECT_TRUE(answered(*reset, "POST", "/main/patient/search", byName("Сорилт"))["data"].empty());
    EXPECT_EQ(answered(*reset, "GET", "/main/patient/" + id, DemoJson(), 404)["message"], "Not found: " + id);
    // Reset takes the numbering back as well: the first registration after it gets the same id as
    // the first one in the new folder did.
    EXPECT_EQ(answered(*reset, "POST", "/main/patient/", registration("Сорилт"))["id"], id);

    // Without a folder the writes last for the run only.
    auto memory = started("");
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->storePath(), "");
    EXPECT_TRUE(answered(*memory, "POST", "/main/patient/search", byName("Сорилт"))["data"].empty());
}

TEST(DemoStoreTest, AStoreFolderThatCannotBeMadeIsReported) {
    QTemporaryDir folder;
    // An ordinary file is made at this path, so the folder asked for below, "inside" under that
    // file, can't be created.
    const std::string blocked = folder.filePath(QStringLiteral("file")).toStdString();
    { std::FILE* f = std::fopen(blocked.c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    DemoHospital hospital;
    std::string error;
    EXPECT_FALSE(hospital.open({his::test::sourceTreePath("assets/demo").string(), blocked + "/inside", false}, &error));
    EXPECT_NE(error.find(blocked), std::string::npos) << error;
}

TEST(DemoStoreTest, AWriteWithoutARequiredKeyIsRefusedWithItsName) {
    auto hospital = started("");
    ASSERT_TRUE(hospital);
    struct Case {
        const char* path;
        DemoJson body;
        const char* message;
    };
    // Only the top-level firstName is removed and lastName stays, so the reply has to name
    // firstName alone.
    DemoJson noFirstName = registration("x");
    noFirstName.erase("firstName");
    // Several missing keys are named in one message, lastName before firstName. An orderDetails
    // that is present but an empty array is refused like a missing one.
    const Case cases[] = {
        {"/main/patient/", noFirstName, "Required: \"firstName\""},
        {"/main/patient/", DemoJson::object(), "Required: \"lastName\", \"firstName\""},
        {"/main/visit/complete", DemoJson{{"patientId", "pat-001"}, {"orderDetails", DemoJson::array()}}, "Required: \"orderDetails\""},
        {"/encounter/encounter/composition", DemoJson{{"templateId", "t"}, {"visitId", "vis-003"}}, "Required: \"data\""},
        {"/billing/ebarimt/create", DemoJson{{"merchantRegno", ""}}, "Required: \"invoiceId\""},
    };
    for (const Case& c : cases) {
        const DemoJson reply = answered(*hospital, "POST", c.path, c.body, 400);
        EXPECT_EQ(reply["message"], c.message) << c.path;
    }
    // Nothing of the refused writes was kept.
    EXPECT_TRUE(answered(*hospital, "POST", "/main/patient/search", byName("x"))["data"].empty());
}

} // namespace his::demo_store_test
