// The screen side of the holders' ports and their defaults.
#include "core/app/ui_ports.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "support/recording_ports.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

class ScreenPortsTest : public test::WidgetFixture {};

TEST_F(ScreenPortsTest, AConfirmationThroughThePortIsThePopupsAnswer) {
    PopupScreenPort port(window());
    Ports::install(&port);
    auto task = Ports::popup().confirmation(QStringLiteral("Delete"), QStringLiteral("Delete the row?"));
    QApplication::processEvents();
    ModalSurface* popup = topLevel<ModalSurface>(QStringLiteral("customSmallPopUp"));
    ASSERT_NE(popup, nullptr);
    QTest::mouseClick(popup->findChild<QWidget*>(QStringLiteral("popupConfirm")), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(QCoro::waitFor(std::move(task)), true);
    Ports::install(static_cast<IPopupPort*>(nullptr));
}

TEST_F(ScreenPortsTest, WithNothingInstalledPopupsAndDialogsAnswerNothing) {
    EXPECT_EQ(QCoro::waitFor(Ports::popup().confirmation(QStringLiteral("t"), QStringLiteral("m"))), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(Ports::dialogs().open("auditHistory", Json::object())), std::nullopt);
}

TEST_F(ScreenPortsTest, TheRegistryOpensDialogsByName) {
    DialogRegistry registry(window());
    Json seen;
    registry.add("chooseAppointmentType", [&](QWidget* parent, const Json& args) -> QCoro::Task<std::optional<Json>> {
        EXPECT_EQ(parent, window());
        seen = args;
        co_return Json{{"type", "ONLINE"}};
    });
    EXPECT_EQ(QCoro::waitFor(registry.open("chooseAppointmentType", Json{{"patientId", "p-1"}})), Json({{"type", "ONLINE"}}));
    EXPECT_EQ(seen["patientId"], "p-1");
    EXPECT_EQ(QCoro::waitFor(registry.open("unknown", Json::object())), std::nullopt);

    test::ScriptedDialogPort scripted;
    scripted.results["chooseAppointmentType"] = Json{{"type", "OFFLINE"}};
    EXPECT_EQ(QCoro::waitFor(Ports::dialogs().open("chooseAppointmentType", Json::object())), Json({{"type", "OFFLINE"}}));
    EXPECT_EQ(scripted.opened.size(), 1u);
}

} // namespace
} // namespace his
