// The screen side of the holders' ports and their defaults.
#include <functional>

#include <QAbstractButton>
#include <QLabel>

#include "core/app/ui_ports.h"
#include "core/store/translator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "support/recording_ports.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// Checks how calls made through the global ports reach real popups and dialogs, and what they
// answer when nobody is installed. The popup tests install a port on the test window, start a
// call, find the popup among the top-level windows, and only then close it and collect the task.
// The dialog tests register a handler under a key and open it by name, then repeat the call with a
// scripted port. Installed ports are process-wide, so each popup test removes its own before
// returning; the test of the defaults depends on that.
class ScreenPortsTest : public test::WidgetFixture {};

TEST_F(ScreenPortsTest, AConfirmationThroughThePortIsThePopupsAnswer) {
    PopupScreenPort port(window());
    Ports::install(&port);
    // A QCoro task starts running when it is called, so the popup can open before anything awaits
    // the result.
    auto task = Ports::popup().confirmation(QStringLiteral("Delete"), QStringLiteral("Delete the row?"));
    QApplication::processEvents();
    ModalSurface* popup = topLevel<ModalSurface>(QStringLiteral("customSmallPopUp"));
    ASSERT_NE(popup, nullptr);
    // The click must come before the task is awaited: waitFor blocks until the popup has been
    // answered, and nothing else here would answer it.
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("popupConfirm")), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(QCoro::waitFor(std::move(task)), true);
    // The cast names the popup port as the one to clear. The port is a local object and must not
    // stay installed after the test returns.
    Ports::install(static_cast<IPopupPort*>(nullptr));
}

// Every text handed to the port is shown as its translation, looked up once: "Key_a" reads
// "Key_b", never the translation of that.
TEST_F(ScreenPortsTest, ThePortTranslatesEveryTextOnce) {
    // Key_b has a translation of its own on purpose: a text translated twice would read "Key_c",
    // while once gives "Key_b".
    Translator::instance().install("en", {{"Key_a", "Key_b"}, {"Key_b", "Key_c"}, {"Okay", "Okay"}, {"Yes", "Yes"},
                                          {"No", "No"}, {"Info", "Info"}, {"Error", "Error"}, {"Success", "Success"},
                                          {"Warning", "Warning"}});
    PopupScreenPort port(window());
    Ports::install(&port);
    const QString key = QStringLiteral("Key_a");
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>()> show;
        const char* popup;
        QStringList shown;  // title, texts, buttons
    };
    // info() gives nothing to await, so this already finished task lets it share the signature of
    // the other cases.
    const auto done = []() -> QCoro::Task<void> { co_return; };
    // The lambdas that are coroutines use their captures through the closure while suspended. The
    // closures live in this vector, which outlasts each task.
    const std::vector<Case> cases = {
        {"info", [&] { Ports::popup().info(key); return done(); }, "customSmallPopUp", {"Info", "Key_b", "Okay"}},
        {"warning", [&] { return Ports::popup().warning(key, {key}); }, "customSmallPopUp",
         {"Warning", "Key_b", "Key_b", "Okay"}},
        {"error", [&] { return Ports::popup().error(key); }, "customSmallPopUp", {"Error", "Key_b", "Okay"}},
        {"success", [&] { return Ports::popup().success(key); }, "customSmallPopUp", {"Success", "Key_b", "Okay"}},
        {"confirmation", [&]() -> QCoro::Task<void> { (void)co_await Ports::popup().confirmation(key, key); },
         "customSmallPopUp", {"Key_b", "Key_b", "No", "Yes"}},
        {"big confirmation",
         [&]() -> QCoro::Task<void> { (void)co_await Ports::popup().bigConfirmation(key, key, key, key); },
         "customBigPopUp", {"Key_b", "Key_b", "Key_b", "Key_b"}},
    };
    for (const Case& c : cases) {
        auto task = c.show();
        QApplication::processEvents();
        ModalSurface* popup = topLevel<ModalSurface>(QString::fromLatin1(c.popup));
        ASSERT_NE(popup, nullptr) << c.name;
        QStringList shown{popup->findChild<QLabel*>(QStringLiteral("popupTitle"))->text()};
        for (auto* label : popup->findChildren<QLabel*>(QStringLiteral("popupText"))) shown << label->text();
        // Cancel is read before confirm, matching the expected order "No", "Yes". A popup with a
        // single button has no cancel button, which is then skipped.
        for (const char* button : {"popupCancel", "popupConfirm"})
            if (auto* b = popup->findChild<QAbstractButton*>(QString::fromLatin1(button))) shown << b->text();
        EXPECT_EQ(shown, c.shown) << c.name;
        // Closes the popup without pressing a button. This has to come before the wait below, as a
        // task still held by an open popup would not finish.
        popup->leave();
        test::settle();
        QCoro::waitFor(std::move(task));
    }
    Ports::install(static_cast<IPopupPort*>(nullptr));
}

constexpr DialogKey<Json, Json> kChooseType{"chooseAppointmentType"};
// Not added to the registry below, so it stands for a name nobody handles.
constexpr DialogKey<Json, Json> kUnknown{"unknown"};

TEST_F(ScreenPortsTest, WithNothingInstalledPopupsAndDialogsAnswerNothing) {
    // Without a port the answer is nullopt, which is different from a refusal: callers have to
    // treat "no answer" as a case of its own.
    EXPECT_EQ(QCoro::waitFor(Ports::popup().confirmation(QStringLiteral("t"), QStringLiteral("m"))), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(Ports::dialogs().open(kChooseType.dialogName(), Json::object())), std::nullopt);
}

TEST_F(ScreenPortsTest, TheRegistryOpensDialogsByName) {
    DialogRegistry registry(window());
    Json seen;
    // The handler is given the registry's window as parent and the caller's arguments as they were
    // passed; both are checked, the arguments after the call.
    registry.add(kChooseType, [&](QWidget* parent, const Json& args) -> QCoro::Task<std::optional<Json>> {
        EXPECT_EQ(parent, window());
        seen = args;
        co_return Json{{"type", "ONLINE"}};
    });
    EXPECT_EQ(QCoro::waitFor(registry.open(kChooseType.dialogName(), Json{{"patientId", "p-1"}})), Json({{"type", "ONLINE"}}));
    EXPECT_EQ(seen["patientId"], "p-1");
    EXPECT_EQ(QCoro::waitFor(registry.open(kUnknown.dialogName(), Json::object())), std::nullopt);

    // Takes over the dialog port by being created, with no install call. Its "OFFLINE" differs
    // from the registry's "ONLINE", so the answer shows which of the two replied.
    test::ScriptedDialogPort scripted;
    scripted.results["chooseAppointmentType"] = Json{{"type", "OFFLINE"}};
    EXPECT_EQ(QCoro::waitFor(Ports::dialogs().open(kChooseType.dialogName(), Json::object())), Json({{"type", "OFFLINE"}}));
    EXPECT_EQ(scripted.opened.size(), 1u);
}

} // namespace
} // namespace his
