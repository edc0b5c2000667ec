/*
 * Checks a JSON map in which each key is the path of a template node, with ":n" for an instance
 * and "|suffix" for a part of its value. Path building, writers for each kind of value, and the
 * step that turns the form's keys into the ones sent are run on maps alone or with a small tree.
 * Loading goes the other way: it rewrites stored keys and also changes the tree, raising counts
 * and appending copies of nodes. Because of that, tests build a new tree wherever an earlier load
 * or repeat would show. Many checks compare dumped text, so the order of keys and the JSON type of
 * values count as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QLoggingCategory>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "core/base/date_time.h"
#include "core/templates/template_records.h"
#include "core/templates/value_map.h"

namespace his::value_map_test {

namespace VM = ValueMap;

// a1 (once) holds the repeated a2 (any number) and b1; a2 holds a3 and a4 (up to three, with a5).
constexpr const char* kTree = R"({"id":"t1","childs":[
  {"id":"n1","abv":"a1","max":1,"type":"SECTION","childs":[
    {"id":"n2","abv":"a2","max":-1,"type":"CLUSTER","childs":[
      {"id":"n3","abv":"a3","max":1,"type":"DV_CODED_TEXT"},
      {"id":"n4","abv":"a4","max":3,"type":"CLUSTER","childs":[{"id":"n5","abv":"a5","type":"DV_TEXT"}]}]},
    {"id":"n6","abv":"b1","max":1,"type":"DV_TEXT"}]}]})";

// Parses again on each call, so counts raised and children added in one test or table row do not
// reach the next.
TemplateElement tree() { return TemplateElement::fromJson(Json::parse(kTree)); }

// The search result is dereferenced without a check, so abv has to exist in the tree. The
// reference points into t, and changes made through it are changes to the tree.
TemplateElementChild& nodeOf(TemplateElement& t, const char* abv) {
    return *TemplateElement::findChildByAbv(abv, t.childs);
}

// The (abbreviation, index) of each child of a node, in order.
std::vector<std::pair<std::string, int>> childrenOf(const TemplateElementChild& node) {
    // An index of -1 marks a node that came with the template. Paths write it as 0, and copies
    // carry 1 or more. A node without an abbreviation is listed as "".
    std::vector<std::pair<std::string, int>> out;
    for (const auto& child : node.childs) out.emplace_back(child->abv.value_or(""), child->index);
    return out;
}

using Children = std::vector<std::pair<std::string, int>>;

// The parent decides whether an index is written, the node decides which one. A parent with max 1
// adds nothing, while a2 (max -1) and a4 (max 3) put ":n" after the prefix. With a2 as parent and
// an a3 copy of index 2, "/a1/a2" becomes "/a1/a2:2/a3", though a2 itself still has index -1.
TEST(ValueMapPaths, EachLevelFollowsItsListingParentsRepeatability) {
    TemplateElement t = tree();
    TemplateElementChild& a1 = nodeOf(t, "a1");
    TemplateElementChild& a2 = nodeOf(t, "a2");
    TemplateElementChild& a4 = nodeOf(t, "a4");
    // These copies are never added to the tree. They only provide nodes with an index of 2 and 1
    // for the table below.
    const TemplateElementChild a3again = a2.childs[0]->copyWithIndex(2);
    const TemplateElementChild a4again = a4.copyWithIndex(1);
    // A repeatable top-level node is its own parent: its copies sit below it.
    const TemplateElement topTree =
        TemplateElement::fromJson(Json::parse(R"({"childs":[{"id":"x","abv":"x1","max":-1,"type":"DV_TEXT"}]})"));
    const TemplateElementChild& top = *topTree.childs[0];
    const TemplateElementChild topAgain = top.copyWithIndex(1);
    // The nodes are held by reference, so the trees and copies above must live until the loop has
    // run.
    struct Case {
        const char* name;
        const TemplateElementChild& parent;
        const TemplateElementChild& node;
        const char* prefix;
        const char* path;
    };
    const Case cases[] = {
        {"top level", a1, a1, "", "/a1"},
        {"repeatable top level", top, top, "", "/x1"},
        {"copy below a repeatable top level", top, topAgain, "/x1", "/x1:1/x1"},
        {"parent once", a1, a2, "/a1", "/a1/a2"},
        {"parent once, leaf", a1, nodeOf(t, "b1"), "/a1", "/a1/b1"},
        {"repeated parent, first instance (-1)", a2, *a2.childs[0], "/a1/a2", "/a1/a2:0/a3"},
        {"repeated parent, further instance", a2, a3again, "/a1/a2", "/a1/a2:2/a3"},
        {"parent of up to three", a4, nodeOf(t, "a5"), "/a1/a2:0/a4", "/a1/a2:0/a4:0/a5"},
        {"inside a copy", a4again, *a4again.childs[0], "/a1/a2:1/a4", "/a1/a2:1/a4:1/a5"},
    };
    for (const auto& c : cases) EXPECT_EQ(VM::nodePath(c.prefix, c.parent, c.node), c.path) << c.name;
}

// A node with children gives no path of its own: a4 is missing from the list and only a5 below it
// appears, with one index for a2 and one for a4. Removal then takes each path as a whole key,
// either alone or followed by "|" and a suffix.
TEST(ValueMapPaths, LeafPathsWalkTheSubtreeAndTheirKeysGoWhole) {
    TemplateElement t = tree();
    TemplateElementChild& a2 = nodeOf(t, "a2");
    EXPECT_EQ(VM::leafPaths("/a1/a2", a2, a2.childs), (std::vector<std::string>{"/a1/a2:0/a3", "/a1/a2:0/a4:0/a5"}));
    Json values = Json::parse(R"({"/a1/a2:0/a3|code":"c","/a1/a2:0/a3|value":"v","/a1/a2:0/a3x":"kept",
        "/a1/a2:1/a3|code":"kept","/a1/a2:0/a4:0/a5":"t","/a1/b1":"kept"})");
    // A plain prefix comparison would also delete "/a1/a2:0/a3x", which begins with the path of
    // a3. The instance with index 1 stays too, because the paths were built for index 0.
    VM::removeKeysOf(values, VM::leafPaths("/a1/a2", a2, a2.childs));
    EXPECT_EQ(values.dump(), R"({"/a1/a2:0/a3x":"kept","/a1/a2:1/a3|code":"kept","/a1/b1":"kept"})");
}

// The key is worked out from the text of the path alone, without a tree. The last segment is set
// aside, and the last ":n" before it gets the new number, all digits at once: "/a1/a2:12/a3" with
// choice 3 gives "/a1/a2:3/a3", not "/a1/a2:32/a3".
TEST(ValueMapPaths, ChoiceKeysReplaceTheLastIndexOfTheParentsPart) {
    struct Case {
        const char* path;
        int choice;
        const char* key;
    };
    const Case cases[] = {
        {"/a1/a2:0/a3", 0, "/a1/a2:0/a3"},
        {"/a1/a2:0/a3", 2, "/a1/a2:2/a3"},
        {"/a1/a2:12/a3", 3, "/a1/a2:3/a3"},
        {"/a1:3/a2:0/a3", 1, "/a1:3/a2:1/a3"},  // only the last index
        {"/a1:4/a2/a3", 1, "/a1:1/a2/a3"},      // the last index need not be the parent's own
        {"/a1/a2/a3", 1, "/a1/a2/a3"},          // no index: as it is
        // The abbreviation begins an earlier segment: a search for its first occurrence would cut
        // the path there.
        {"/a12:0/a1", 1, "/a12:1/a1"},
        {"/a3x/a2:0/a3", 2, "/a3x/a2:2/a3"},
    };
    for (const auto& c : cases) EXPECT_EQ(VM::choiceKey(c.path, c.choice), c.key) << c.path << " " << c.choice;
}

// Repeats of a child are kept as extra entries in the parent's child list, and the parent's count
// says how many instances exist beyond one. Adding appends at the end; removal goes by
// abbreviation and index and hands back the nodes taken out.
TEST(ValueMapRepeats, FurtherInstancesNumberAboveTheLargestAndRemovalLeavesAGap) {
    TemplateElement t = tree();
    TemplateElementChild& a2 = nodeOf(t, "a2");
    // Taken by value, so the pattern for the copies does not depend on a child list that the calls
    // below extend and shorten.
    const TemplateElementChild a3 = *a2.childs[0];
    // With only -1 in the list the next number is 1, because 0 already stands for the first
    // instance in paths.
    EXPECT_EQ(VM::nextRepeatIndex(a2), 1);
    EXPECT_EQ(VM::addRepeat(a2, a3), 1);
    EXPECT_EQ(VM::addRepeat(a2, a3), 2);
    // Three a3 nodes are in the list now, but the count is 2, as the first instance is not
    // included.
    EXPECT_EQ(a2.count, 2);
    EXPECT_EQ(childrenOf(a2), (Children{{"a3", -1}, {"a4", -1}, {"a3", 1}, {"a3", 2}}));

    EXPECT_EQ(VM::removeRepeat(a2, "a3", 1).size(), 1u);
    EXPECT_EQ(a2.count, 1);
    EXPECT_EQ(childrenOf(a2), (Children{{"a3", -1}, {"a4", -1}, {"a3", 2}}));
    // The number comes from the largest index present, not from the count. Here the count is 1,
    // and count plus one would give 2, the index of the a3 that is still there, so two instances
    // would share the same keys.
    EXPECT_EQ(VM::nextRepeatIndex(a2), 3);  // never renumbered

    // The first instance, whose nodes carry -1: only the nodes of the abbreviation go.
    const TemplateNodes removed = VM::removeRepeat(a2, "a3", 0);
    // Stops the test here if nothing was removed, since the next line reads the first element.
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]->abv, "a3");
    // Removing the first instance lowers the count like any other removal. One a3 is left, so
    // there are 0 beyond it, even though its index is still 2.
    EXPECT_EQ(a2.count, 0);
    EXPECT_EQ(childrenOf(a2), (Children{{"a4", -1}, {"a3", 2}}));

    // Repeating a5 below a4 gives a copy with index 1 and a count of 0: the repeat is counted on
    // the parent, and the new copy starts without repeats of its own.
    TemplateElement other = tree();
    TemplateElementChild& a4 = nodeOf(other, "a4");
    VM::addRepeat(a4, *a4.childs[0]);
    EXPECT_EQ(a4.childs.back()->index, 1);
    EXPECT_EQ(a4.childs.back()->count, 0);
}

TEST(ValueMapWriters, EachKindWritesItsForm) {
    // The terminology sits on the nested input, not on the outer one, and terminologyOf has to
    // find it there. For a null pointer it answers "external", as the CODE_PHRASE row shows.
    TemplateInput local;
    local.inputs.emplace_back();
    local.inputs.back().terminology = "local";
    // One moment serves all date and time rows, so the differences come from the writers: the date
    // alone, the full form with seconds, and "14:05" with the seconds cut off. The default for a
    // date and time writes only the date.
    const DateTime at = DateTime::local(2025, 3, 7, 14, 5, 9);
    struct Case {
        const char* kind;
        std::function<void(Json&)> write;
        const char* written;
    };
    // Some results are derived from the input. A duration gets "P" in front, so "T2H30M" becomes
    // "PT2H30M". An uploaded file's link is the host, "/file/file/" and the id, with "/pdf" added
    // for a PDF, and its media type follows the last extension, so "x.ray.jpeg" is image/jpeg.
    // Lambdas that capture by reference use the two locals above, which outlive the loop.
    const Case cases[] = {
        {"DV_TEXT", [](Json& v) { VM::writeText(v, "/p", "Cough"); }, R"({"/p":"Cough"})"},
        {"DV_TEXT of a diagnosis value set",
         [](Json& v) { VM::writeTerminologyText(v, "/p", "J06.9", std::string("J06.9 - Acute infection")); },
         R"({"/p|code":"J06.9","/p|terminology":"external","/p|value":"J06.9 - Acute infection"})"},
        {"DV_TEXT of another value set", [](Json& v) { VM::writeTerminologyText(v, "/p", "S12"); },
         R"({"/p|code":"S12","/p|terminology":"external"})"},
        {"DV_CODED_TEXT",
         [&](Json& v) { VM::writeCoded(v, "/p", "at0002", "Yes", VM::terminologyOf(&local)); },
         R"({"/p|terminology":"local","/p|code":"at0002","/p|value":"Yes"})"},
        {"CODE_PHRASE without an input",
         [](Json& v) { VM::writeCoded(v, "/p", "at0003", "No", VM::terminologyOf(nullptr)); },
         R"({"/p|terminology":"external","/p|code":"at0003","/p|value":"No"})"},
        {"outside value set, code and value",
         [](Json& v) { VM::writeValueSetChoice(v, "/p", Json::parse(R"({"id":"x","code":"C1","value":"V"})"), "external"); },
         R"({"/p|terminology":"external","/p|code":"C1","/p|value":"V"})"},
        {"outside value set, id and his_value_mn",
         [](Json& v) { VM::writeValueSetChoice(v, "/p", Json::parse(R"({"id":7,"his_value_mn":"Ханиад"})"), "external"); },
         R"({"/p|terminology":"external","/p|code":7,"/p|value":"Ханиад"})"},
        {"DV_ORDINAL", [](Json& v) { VM::writeOrdinal(v, "/p", "at0010", "Mild", 2); },
         R"({"/p|code":"at0010","/p|value":"Mild","/p|ordinal":2})"},
        {"DV_QUANTITY, one unit offered", [](Json& v) { VM::writeMagnitude(v, "/p", "70.5", {"kg"}); },
         R"({"/p|magnitude":"70.5","/p|units":"kg"})"},
        {"DV_QUANTITY, no unit offered", [](Json& v) { VM::writeMagnitude(v, "/p", "70", {}); },
         R"({"/p|magnitude":"70","/p|units":"null"})"},
        {"DV_QUANTITY, a unit chosen of two",
         [](Json& v) {
             // A single offered unit is written together with the magnitude, and an empty list
             // gives the text "null". With two on offer the choice comes from a separate call, and
             // the map must end up with that one unit.
             VM::writeMagnitude(v, "/p", "170", {"cm", "m"});
             VM::writeUnits(v, "/p", "cm");
         },
         R"({"/p|magnitude":"170","/p|units":"cm"})"},
        {"DV_COUNT", [](Json& v) { VM::writeText(v, "/p", "3"); }, R"({"/p":"3"})"},
        {"DV_PROPORTION", [](Json& v) { VM::writeProportion(v, "/p", "45"); },
         R"({"/p|type":"3","/p|numerator":"45","/p":0.45,"/p|FRONT_KEY":"45","/p|denominator":"100"})"},
        {"DV_PROPORTION emptied",
         [](Json& v) {
             // The first call stores 45 as text in the numerator and 45/100 = 0.45 as a number
             // under the path itself. Emptying must take all of that away again and leave only the
             // blank FRONT_KEY, which getValues drops, so no part of the old proportion is sent.
             VM::writeProportion(v, "/p", "45");
             VM::writeProportion(v, "/p", "");
         },
         R"({"/p|FRONT_KEY":""})"},
        {"DV_DATE", [&](Json& v) { VM::writeDate(v, "/p", at); }, R"({"/p":"2025-03-07"})"},
        {"DV_DATE_TIME", [&](Json& v) { VM::writeDateTime(v, "/p", at); }, R"({"/p":"2025-03-07T14:05:09"})"},
        {"DV_DATE_TIME default", [&](Json& v) { VM::writeDefaultDateTime(v, "/p", at); }, R"({"/p":"2025-03-07"})"},
        {"DV_TIME", [&](Json& v) { VM::writeTime(v, "/p", at); }, R"({"/p":"14:05"})"},
        {"DV_TIME emptied", [](Json& v) { VM::writeTime(v, "/p", std::nullopt); }, R"({"/p":""})"},
        {"DV_DURATION", [](Json& v) { VM::writeDuration(v, "/p", "1Y3D"); }, R"({"/p":"P1Y3D"})"},
        {"DV_DURATION of hours", [](Json& v) { VM::writeDuration(v, "/p", "T2H30M"); }, R"({"/p":"PT2H30M"})"},
        {"DV_BOOLEAN", [](Json& v) { VM::writeBoolean(v, "/p", true); VM::writeBoolean(v, "/q", false); },
         R"({"/p":"true","/q":"false"})"},
        {"DV_IDENTIFIER", [](Json& v) { VM::writeIdentifier(v, "/p", "123", "passport", "MN", "state"); },
         R"({"/p|id":"123","/p|type":"passport","/p|issuer":"MN","/p|assigner":"state"})"},
        {"REFERENCE_RANGE", [](Json& v) { VM::writeReferenceRange(v, "/p", "3.5", "5.5"); },
         R"({"/p|lower":"3.5","/p|higher":"5.5"})"},
        {"ISM_TRANSITION", [](Json& v) { VM::writeTransition(v, "/p", "524", "initial", "openehr"); },
         R"({"/p|value|terminology":"openehr","/p|value|code":"524","/p|value|value":"initial"})"},
        {"DV_URI typed", [](Json& v) { VM::writeText(v, "/p", "https://example.org/a"); },
         R"({"/p":"https://example.org/a"})"},
        {"DV_MULTIMEDIA, a PDF", [](Json& v) { VM::writeUploadedFile(v, "/p", "https://h", "f81", "scan.pdf"); },
         R"({"/p":"https://h/file/file/f81/pdf","/p|mediaType":"application/pdf"})"},
        {"DV_MULTIMEDIA, a picture", [](Json& v) { VM::writeUploadedFile(v, "/p", "https://h", "f82", "x.ray.jpeg"); },
         R"({"/p":"https://h/file/file/f82","/p|mediaType":"image/jpeg"})"},
        {"LINK, a drawing", [](Json& v) { VM::writeUploadedFile(v, "/p", "https://h", "f83", "1741355109000.png"); },
         R"({"/p":"https://h/file/file/f83","/p|mediaType":"image/png"})"},
        {"removal",
         [](Json& v) {
             // Removal takes the path itself and its terminology, code, value and ordinal. The
             // units key stays, and so does any other path. The keys are mixed in order to show
             // that the position of an entry does not matter.
             v = Json::parse(R"({"/p":"1","/p|terminology":"t","/q":"kept","/p|code":"c","/p|value":"v",)"
                             R"("/p|ordinal":1,"/p|units":"kg"})");
             VM::removeValue(v, "/p");
         },
         R"({"/q":"kept","/p|units":"kg"})"},
    };
    for (const auto& c : cases) {
        // Nearly all rows write to "/p", so a map shared between them would carry the keys of one
        // row into the next.
        Json values = Json::object();
        c.write(values);
        // The expected text is parsed and dumped only to even out its spacing. Comparing text also
        // tells "45" from 45 and notices keys written in another order.
        EXPECT_EQ(values.dump(), Json::parse(c.written).dump()) << c.kind;
    }
}

// The code is made up anew on each call, so its value cannot be fixed here. The same text written
// twice must give two different codes, which means a code cannot be used to find equal texts.
TEST(ValueMapWriters, FreeTextCodesAreNewEachTime) {
    Json values = Json::object();
    VM::writeFreeCoded(values, "/p", "Headache");
    VM::writeFreeCoded(values, "/q", "Headache");
    EXPECT_EQ(values["/p|terminology"], "external");
    EXPECT_EQ(values["/p|value"], "Headache");
    // Reading the code as a string on the next line would throw for another JSON type, so the type
    // is settled first.
    ASSERT_TRUE(values["/p|code"].is_string());
    EXPECT_FALSE(values["/p|code"].get<std::string>().empty());
    EXPECT_NE(values["/p|code"], values["/q|code"]);
}

// From the form state's keys to what is sent.
TEST(ValueMapSending, KeysAreCollapsedAsTheServerReadsThem) {
    struct Case {
        const char* name;
        const char* values;
        const char* sent;
    };
    // Dropping an index can make two keys equal. "/a/b:0/c" becomes "/a/b/c", and the later
    // "/a/b/c" then replaces its value "x" with "y" while the entry stays ahead of "/z".
    const Case cases[] = {
        {"both instances kept", R"({"/a1/a2:0/a3|code":"x","/a1/a2:1/a3|code":"y"})",
         R"({"/a1/a2:0/a3|code":"x","/a1/a2:1/a3|code":"y"})"},
        {"a lone first instance", R"({"/a1/a2:0/a3|code":"x"})", R"({"/a1/a2/a3|code":"x"})"},
        {"nested first instances", R"({"/a1:0/a2:0/a3":"x"})", R"({"/a1/a2/a3":"x"})"},
        {"nested, both kept", R"({"/a1:0/a2:0/a3":"x","/a1:1/a2:1/a3":"y"})",
         R"({"/a1:0/a2:0/a3":"x","/a1:1/a2:1/a3":"y"})"},
        {"a gap after a removal", R"({"/a1/a2:0/a3":"x","/a1/a2:2/a3":"z"})", R"({"/a1/a2/a3":"x","/a1/a2:2/a3":"z"})"},
        {"a null further instance is none", R"({"/a/b:0/c":"x","/a/b:1/c":null})", R"({"/a/b/c":"x","/a/b:1/c":null})"},
        {"front keys dropped", R"({"/p|FRONT_KEY":"45","/p":0.45,"/p|type":"3"})", R"({"/p":0.45,"/p|type":"3"})"},
        {"a key met twice keeps its first place", R"({"/a/b:0/c":"x","/z":"1","/a/b/c":"y"})",
         R"({"/a/b/c":"y","/z":"1"})"},
        {"values of any kind as they came", R"({"/n":5,"/o":{"k":[1]},"/b":true,"/a:0/l":[1,"2"]})",
         R"({"/n":5,"/o":{"k":[1]},"/b":true,"/a/l":[1,"2"]})"},
        {"the form's order kept", R"({"/z":"1","/m:0/q":"2","/a":"3"})", R"({"/z":"1","/m/q":"2","/a":"3"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(VM::getValues(Json::parse(c.values)).dump(), Json::parse(c.sent).dump()) << c.name;
    // Input that is not an object gives an empty object instead of an error.
    EXPECT_EQ(VM::getValues(Json::array()), Json::object());
}

TEST(ValueMapSending, AuditKeysAreNeverSent) {
    Json values = VM::getValues(Json::parse(R"({"/dateCreated":"2025-03-07T10:00:00","/a":"1","dateCreated":"x",)"
                                            R"("/creatorUserId":"u1","creatorUserId":"u1","/creatorUserIds":"kept"})"));
    // Both key forms go, with and without the leading slash. The whole key has to match:
    // "/creatorUserIds" merely begins like an audit key and is kept.
    VM::removeAuditKeys(values);
    EXPECT_EQ(values.dump(), R"({"/a":"1","/creatorUserIds":"kept"})");
}

// From a stored map to the form state's keys and the tree's repeats.
TEST(ValueMapLoading, StoredMapsRaiseCountsAndAddOneInstancePerIndex) {
    struct Case {
        const char* name;
        const char* stored;
        const char* loaded;
        int a2Count;
        Children a2Children;
    };
    const Children first{{"a3", -1}, {"a4", -1}};
    // Builds the expected list as the template's own children followed by the appended copies, in
    // the order in which they should appear.
    const auto with = [&first](Children more) {
        Children all = first;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Copies follow the order of the keys, not of their indices. "a1/a2:2/a3" sets the count to 2
    // and appends index 2; "a1/a2:1/a3" then leaves the count at 2 and appends index 1. Keys that
    // differ only in their suffix, such as code and value, share one copy.
    const Case cases[] = {
        {"code and value of one instance", R"({"a1/a2:1/a3|code":"at1","a1/a2:1/a3|value":"Yes"})",
         R"({"/a1/a2:1/a3|code":"at1","/a1/a2:1/a3|value":"Yes"})", 1, with({{"a3", 1}})},
        {"indices 2 then 1 give both", R"({"a1/a2:2/a3":"x","a1/a2:1/a3":"y"})", R"({"/a1/a2:2/a3":"x","/a1/a2:1/a3":"y"})",
         2, with({{"a3", 2}, {"a3", 1}})},
        {"one instance per node and index", R"({"a1/a2:1/a3|code":"c","a1/a2:1/a4":"d","a1/a2:1/a3|value":"v"})",
         R"({"/a1/a2:1/a3|code":"c","/a1/a2:1/a4":"d","/a1/a2:1/a3|value":"v"})", 1, with({{"a3", 1}, {"a4", 1}})},
        {"the first instance only", R"({"a1/a2:0/a3":"x"})", R"({"/a1/a2:0/a3":"x"})", 0, first},
        {"a key without ':'", R"({"a1/b1":"x"})", R"({"/a1/b1":"x"})", 0, first},
        {"an unknown node", R"({"zz/q:3/r":"x"})", R"({"/zz/q:3/r":"x"})", 0, first},
        {"an index beyond any number counts as 0", R"({"a1/a2:99999999999/a3":"x"})",
         R"({"/a1/a2:99999999999/a3":"x"})", 0, first},
        {"metadata and values of any kind", R"({"creatorUserId":"u1","dateCreated":"2025-03-07","a1/a2:1/a3|ordinal":2,"o":{"k":[1]}})",
         R"({"/creatorUserId":"u1","/dateCreated":"2025-03-07","/a1/a2:1/a3|ordinal":2,"/o":{"k":[1]}})", 1,
         with({{"a3", 1}})},
        {"a key that has its '/' keeps one", R"({"/a1/b1":"x","a1/b1":"y"})", R"({"/a1/b1":"y"})", 0, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an unchanged tree, since loading adds to the one it is given.
        TemplateElement t = tree();
        const Json loaded = VM::loadStored(Json::parse(c.stored), &t);
        EXPECT_EQ(loaded.dump(), Json::parse(c.loaded).dump());
        EXPECT_EQ(nodeOf(t, "a2").count, c.a2Count);
        EXPECT_EQ(childrenOf(nodeOf(t, "a2")), c.a2Children);
        // A copy passes its index on to its children: a5 below the a4 copy must carry 1 as well,
        // because nodePath reads the index from the node and would otherwise build the keys of the
        // first instance.
        for (const auto& child : nodeOf(t, "a2").childs)
            for (const auto& below : child->childs) EXPECT_EQ(below->index, child->index);
    }
}

TEST(ValueMapLoading, AnInstancePlacedOutsideItsNodeIsFoundAsTheTreeSearchFindsIt) {
    // b1 is not below a2: its copy lands before it in the tree's order and is the node the later
    // key raises, as TemplateElement::findChildByAbv finds it.
    TemplateElement t = tree();
    // The first key appends a copy of b1 with index 1 below a2. The search goes down into a2
    // before it reaches the second child of a1, so the second key finds that copy and raises its
    // count to 2, while the b1 of the template stays at 0.
    VM::loadStored(Json::parse(R"({"a1/a2:1/b1":"x","a1/b1:2/c":"y"})"), &t);
    const TemplateNode found = TemplateElement::findChildByAbv("b1", t.childs);
    EXPECT_EQ(found->index, 1);
    EXPECT_EQ(found->count, 2);
    EXPECT_EQ(nodeOf(t, "a1").childs[1]->count, 0);
}

// Loads many siblings below one repeated node, with the instances interleaved, to show that no
// leaf is skipped or added twice while the child list grows.
TEST(ValueMapLoading, EveryLeafOfAWideRepeatedNodeGetsItsInstance) {
    Json leaves = Json::array();
    Json stored = Json::object();
    for (int k = 0; k < 40; ++k) {
        const std::string abv = "w" + std::to_string(k);
        leaves.push_back(Json::parse(R"({"abv":")" + abv + R"(","max":1})"));
        // The index runs 1, 2, 3, 1 and so on, so neighbouring leaves belong to different
        // instances and each leaf is stored under exactly one index.
        stored["g/r:" + std::to_string(k % 3 + 1) + "/" + abv] = k;
    }
    Json root = Json::parse(R"({"id":"t2","childs":[{"abv":"g","max":1,"childs":[{"abv":"r","max":-1}]}]})");
    root["childs"][0]["childs"][0]["childs"] = leaves;
    TemplateElement t = TemplateElement::fromJson(root);
    VM::loadStored(stored, &t);
    const TemplateElementChild& r = nodeOf(t, "r");
    EXPECT_EQ(r.count, 3);
    // 40 nodes from the template plus one copy for each leaf, not three, as only the stored index
    // of a leaf gets a copy. The loop below reads up to position 79 and needs this size.
    ASSERT_EQ(r.childs.size(), 80u);
    for (int k = 0; k < 40; ++k) {
        // Copies are appended in the order of the stored keys, so the copy of leaf k stands at 40
        // + k.
        EXPECT_EQ(r.childs[40 + k]->abv, "w" + std::to_string(k));
        EXPECT_EQ(r.childs[40 + k]->index, k % 3 + 1);
    }
}

TEST(ValueMapLoading, HandBuiltTemplatesAndMissingTreesAreLeftAlone) {
    const Json stored = Json::parse(R"({"gb1:0/gb2:1/gb7":"J06","b":"x"})");
    TemplateElement t = tree();
    // With the third argument true the map comes back without added slashes and the tree is not
    // touched, even for a key that would otherwise add an instance, as the next two checks show.
    EXPECT_EQ(VM::loadStored(stored, &t, true), stored);
    EXPECT_EQ(VM::loadStored(Json::parse(R"({"a1/a2:1/a3":"x"})"), &t, true), Json::parse(R"({"a1/a2:1/a3":"x"})"));
    EXPECT_EQ(nodeOf(t, "a2").count, 0);
    // Without a tree there is nothing to repeat, but the keys still get their slashes.
    EXPECT_EQ(VM::loadStored(stored, nullptr).dump(), R"({"/gb1:0/gb2:1/gb7":"J06","/b":"x"})");
    EXPECT_EQ(VM::loadStored(Json::parse("[1]"), &t), Json::object());
}

TEST(ValueMapLoading, LoadLinesGoToTheDebugCategoryOnly) {
    // The message handler is a plain function pointer, so its lambda cannot capture anything; a
    // static list can be reached without a capture. It outlives the test, hence the clear before
    // use.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            // Wrapped in QByteArray to compare the text of the category name, since two char
            // pointers would be compared by address. Messages of other categories are ignored.
            if (QByteArray(context.category) == "his.templates.values") lines << text;
        });
    const Json stored = Json::parse(R"({"a1/a2:1/a3|code":"c","a1/b1":"x","a1/a2:1/a3|value":"v"})");
    TemplateElement quiet = tree();
    VM::loadStored(stored, &quiet);
    EXPECT_TRUE(lines.isEmpty());
    QLoggingCategory::setFilterRules(QStringLiteral("his.templates.values.debug=true"));
    // A second tree, because the first load has already added the instance to the other one and
    // the two runs should start alike.
    TemplateElement shown = tree();
    VM::loadStored(stored, &shown);
    // Filter rules and the message handler apply to the whole process, so both are put back before
    // the comparison. The checks up to here are EXPECT, which lets the test run on to this point
    // after a failure.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    // The first line names the keys that add no instance: a second suffix of the same node and
    // index, and a key without an index. The second shows the remaining key split around its
    // index, with "|code" cut off.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("VALUE REMOVED EXTRA a1/a2:1/a3|value, a1/b1"),
                                  QStringLiteral("RESULTS a1/a2, :1, /a3")}));
}

TEST(ValueMapKeyForms, LibraryEntriesRoundTrip) {
    const Json form = Json::parse(R"({"/a1/a2:0/a3|code":"c","/a1/a2:1/a3|code":"d","/a1/b1":"x"})");
    // Only the slashes go. The index 0 is kept, unlike in getValues, so loading the entry gives
    // back exactly the form's keys and adds the a3 of index 1 to the tree.
    const Json entry = VM::withoutLeadingSlashes(form);
    EXPECT_EQ(entry.dump(), R"({"a1/a2:0/a3|code":"c","a1/a2:1/a3|code":"d","a1/b1":"x"})");
    TemplateElement t = tree();
    EXPECT_EQ(VM::loadStored(entry, &t).dump(), form.dump());
    EXPECT_EQ(childrenOf(nodeOf(t, "a2")), (Children{{"a3", -1}, {"a4", -1}, {"a3", 1}}));
}

// Adding or removing a slash changes nothing on a key that is already in the wanted form, so
// either call can be repeated. The last segment keeps its "|suffix", and a key without a slash is
// its own last segment.
TEST(ValueMapKeyForms, SlashesAndLastSegments) {
    struct Case {
        const char* key;
        const char* with;
        const char* without;
        const char* last;
    };
    const Case cases[] = {
        {"a1/a2:0/a3|code", "/a1/a2:0/a3|code", "a1/a2:0/a3|code", "a3|code"},
        {"/a1/a3", "/a1/a3", "a1/a3", "a3"},
        {"dateCreated", "/dateCreated", "dateCreated", "dateCreated"},
        {"", "/", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VM::withLeadingSlash(c.key), c.with) << c.key;
        EXPECT_EQ(VM::withoutLeadingSlash(c.key), c.without) << c.key;
        EXPECT_EQ(VM::lastSegment(c.key), c.last) << c.key;
    }
    // Shortening loses the parents, so different nodes can meet: both "/a1/a2:0/a3|code" and
    // "/b/a3|code" become "a3|code". The later value "d" wins, in the place of the first.
    EXPECT_EQ(VM::collapsedToLastSegments(Json::parse(R"({"/a1/a2:0/a3|code":"c","x":"y","/b/a3|code":"d"})")).dump(),
              R"({"a3|code":"d","x":"y"})");
}

// The comparison is made on what would be sent, so leading slashes, a lone index 0, audit keys,
// front keys and the order of entries make no difference. Values must agree in type too: 1 and "1"
// differ.
TEST(ValueMapSending, MapsThatSendTheSameEntriesInEitherKeyForm) {
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"the stored form of the form's map", R"({"/a1/a2:0/a3":"x","/dateCreated":"d"})", R"({"a1/a2/a3":"x"})", true},
        {"in another order", R"({"/b":"2","/a":"1"})", R"({"a":"1","b":"2"})", true},
        {"a changed value", R"({"/a":"1"})", R"({"a":"2"})", false},
        {"one entry more", R"({"/a":"1","/b":"2"})", R"({"a":"1"})", false},
        {"front keys are not sent", R"({"/a":"1","/p|FRONT_KEY":"50"})", R"({"a":"1"})", true},
        {"a number is not its text", R"({"/a":1})", R"({"a":"1"})", false},
        {"two empty maps", "{}", "{}", true},
    };
    // Each pair is compared both ways round. A check that only looked up the entries of one map in
    // the other would miss the extra "/b" whenever the smaller map came first.
    for (const Case& c : cases) {
        EXPECT_EQ(VM::sendsTheSame(Json::parse(c.a), Json::parse(c.b)), c.same) << c.name;
        EXPECT_EQ(VM::sendsTheSame(Json::parse(c.b), Json::parse(c.a)), c.same) << c.name;
    }
}

} // namespace his::value_map_test
