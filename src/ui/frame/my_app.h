#pragma once

#include <functional>
#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QString>

namespace his {

class AppProviders;
class PopupScreenPort;
struct Practitioner;
class RouterView;

// The root window. Empty until the application-wide holders are mounted; then it shows the
// router's pages and follows the application state's theme and the stored language. Its title
// names the signed-in user's practitioner once known ("Qorvane HIS | DR-101") and no one once
// signed out ("Qorvane HIS"); the sign-in and the restored tabs set it in between.
class MyApp : public QMainWindow {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);
    ~MyApp() override;

    void mount(AppProviders& providers);
    bool mounted() const { return routerView_ != nullptr; }
    RouterView* routerView() const { return routerView_; }

    static constexpr const char* kTitle = "Qorvane HIS";

private:
    void rebuild();
    void followSignedInUser();
    void signedInChanged(bool signedIn);

    QPointer<AppProviders> providers_;
    // The practitioner the title names; null while it names no one.
    std::shared_ptr<const Practitioner> titled_;
    RouterView* routerView_ = nullptr;
    std::unique_ptr<PopupScreenPort> popups_;
    // The language of the texts on screen (empty before the first build).
    QString shownLanguage_;
};

// What an area attaches to every root window as it is made (the health-insurance popups, say):
// the function runs once per window, in the order added, and whatever it makes lives with the
// window. Areas add theirs in their registration, before any window exists.
using WindowService = std::function<void(QWidget* window)>;
void addWindowService(WindowService service);

// Installs the route tree and the local store's error toast (once per process). The screens
// are registered by registerScreens() (ui/screens.h) before the window is mounted.
void registerAppRoutes();

} // namespace his
