// The typed dialog keys: what crosses the by-name edge, that every key an area declares (the ones
// the popup factory opens included) has an opener after the screens are registered, and that keys
// are declared in the areas' headers only.
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QCoroTask>

#include "core/app/dialog_key.h"
#include "core/base/json.h"
#include "ui/common/screen_ports.h"
#include "ui/frame/screen_registry.h"
#include "ui/screens.h"
#include "support/recording_ports.h"
#include "support/source_tree.h"
#include "support/widget_fixture.h"

namespace his {

// Coroutine frames hold these, so they live in a named namespace.
namespace dialog_keys_test {
// A dialog's own argument struct, read and written at the by-name edge.
struct NoteArgs {
    std::string appointmentId;
    Json write() const { return Json{{"appointmentId", appointmentId}}; }
    static std::optional<NoteArgs> read(const Json& json) {
        if (!json.is_object() || !json.contains("appointmentId") || !json["appointmentId"].is_string())
            return std::nullopt;
        return NoteArgs{json["appointmentId"].get<std::string>()};
    }
};

constexpr DialogKey<NoteArgs, bool> kNotes{"TestNotesDialog"};
} // namespace dialog_keys_test

namespace {
namespace HIS_LOCAL {

constexpr DialogKey<Json, Json> kPlain{"TestPlainDialog"};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Declared {
    std::string name;
    std::string file;
};

// Every `DialogKey<...> kName{"Text"}` of the source tree, with the file it stands in.
std::vector<Declared> declaredKeys() {
    static const std::regex key(R"re(DialogKey<[^;{]*>\s+k\w+\s*\{\s*"([^"]+)"\s*\})re");
    std::vector<Declared> out;
    const std::filesystem::path src = test::sourceTreePath("src");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        const std::string text = fileText(entry.path());
        if (text.find("DialogKey<") == std::string::npos) continue;
        for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it)
            out.push_back({(*it)[1].str(), std::filesystem::relative(entry.path(), src).generic_string()});
    }
    return out;
}

// The lines of the source tree that make a key in place (`DialogKey<...>{"Name"}`) rather than use
// a declared one: the compiler turns a name written as text away (tests/compile_fail/dialog_name.cpp),
// and a key made in place would be a way round it.
std::vector<std::string> keysMadeInPlace() {
    static const std::regex inPlace(R"re(DialogKey<[^;{]*>\s*[({]\s*(QStringLiteral\s*\(\s*)?")re");
    std::vector<std::string> out;
    const std::filesystem::path src = test::sourceTreePath("src");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string text = fileText(entry.path());
        if (text.find("DialogKey<") == std::string::npos) continue;
        std::istringstream lines(text);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number)
            if (std::regex_search(line, inPlace))
                out.push_back(std::filesystem::relative(entry.path(), src).generic_string() + ":" + std::to_string(number));
    }
    return out;
}

std::vector<std::string> unregistered(const DialogRegistry& registry, const std::vector<Declared>& keys) {
    const std::vector<std::string> names = registry.names();
    const std::set<std::string> registered(names.begin(), names.end());
    std::vector<std::string> out;
    for (const Declared& key : keys)
        if (!registered.count(key.name)) out.push_back(key.name + " (" + key.file + ")");
    return out;
}

} // namespace HIS_LOCAL

class DialogKeysTest : public test::WidgetFixture {};

TEST_F(DialogKeysTest, ATypedOpenWritesItsArgumentsAndReadsItsAnswer) {
    test::ScriptedDialogPort dialogs;
    struct Case {
        const char* name;
        std::optional<Json> scripted;
        std::optional<bool> answer;
    };
    const Case cases[] = {
        {"yes", Json(true), true},
        {"no", Json(false), false},
        {"closed without an answer", std::nullopt, std::nullopt},
        {"an answer of another kind", Json("saved"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.opened.clear();
        dialogs.results.clear();
        if (c.scripted) dialogs.results[dialog_keys_test::kNotes.name] = *c.scripted;
        const std::optional<bool> answer = QCoro::waitFor(openDialog(dialog_keys_test::kNotes, dialog_keys_test::NoteArgs{"a1"}));
        EXPECT_EQ(answer, c.answer);
        ASSERT_EQ(dialogs.opened.size(), 1u);
        EXPECT_EQ(dialogs.opened[0].name, "TestNotesDialog");
        EXPECT_EQ(dialogs.opened[0].arguments, (Json{{"appointmentId", "a1"}}));
    }
}

TEST_F(DialogKeysTest, ATypedOpenerTakesItsStructAndAnswersThroughTheByNameRoad) {
    DialogRegistry registry;
    std::vector<std::string> seen;
    registry.add(dialog_keys_test::kNotes, [&seen](QWidget*, dialog_keys_test::NoteArgs args) -> QCoro::Task<std::optional<bool>> {
        seen.push_back(args.appointmentId);
        co_return args.appointmentId == "a1";
    });
    EXPECT_TRUE(registry.has(dialog_keys_test::kNotes));
    // Typed over the registry, and by name with the map the key writes.
    EXPECT_EQ(QCoro::waitFor(registry.openOver(nullptr, dialog_keys_test::kNotes, dialog_keys_test::NoteArgs{"a1"})),
              std::optional<bool>(true));
    EXPECT_EQ(QCoro::waitFor(registry.openOver(nullptr, dialog_keys_test::kNotes.dialogName(), Json{{"appointmentId", "a2"}})),
              std::optional<Json>(Json(false)));
    // Arguments the struct cannot read reach no opener and answer nothing.
    EXPECT_EQ(QCoro::waitFor(registry.openOver(nullptr, dialog_keys_test::kNotes.dialogName(), Json{{"appointmentId", 7}})), std::nullopt);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "a2"}));

    registry.add(HIS_LOCAL::kPlain, [](QWidget*, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        co_return arguments;
    });
    EXPECT_EQ(QCoro::waitFor(registry.openOver(nullptr, HIS_LOCAL::kPlain, Json{{"k", 1}})),
              std::optional<Json>(Json{{"k", 1}}));
    registry.remove(HIS_LOCAL::kPlain);
    EXPECT_FALSE(registry.has(HIS_LOCAL::kPlain));
    EXPECT_EQ(QCoro::waitFor(registry.openOver(nullptr, HIS_LOCAL::kPlain, Json::object())), std::nullopt);
}

// A key no area registers would open nothing at run time: every declared key has an opener once
// the screens are registered (the popup factory's included, since it opens by the same keys).
TEST_F(DialogKeysTest, EveryDeclaredDialogIsRegistered) {
    const std::vector<HIS_LOCAL::Declared> keys = HIS_LOCAL::declaredKeys();
    ASSERT_GE(keys.size(), 44u);
    ScreenRegistry screens;
    registerScreensInto(screens);
    EXPECT_EQ(HIS_LOCAL::unregistered(DialogRegistry::instance(), keys), std::vector<std::string>());
    // The check itself: an empty registry names every key.
    EXPECT_EQ(HIS_LOCAL::unregistered(DialogRegistry(), keys).size(), keys.size());
}

TEST_F(DialogKeysTest, EachNameIsDeclaredOnceInItsAreasHeader) {
    std::set<std::string> names;
    for (const HIS_LOCAL::Declared& key : HIS_LOCAL::declaredKeys()) {
        EXPECT_TRUE(key.file.rfind("core/app/dialogs/", 0) == 0) << key.name << " is declared in " << key.file;
        EXPECT_TRUE(names.insert(key.name).second) << key.name << " is declared twice";
    }
    EXPECT_EQ(HIS_LOCAL::keysMadeInPlace(), std::vector<std::string>());
}

} // namespace
} // namespace his
