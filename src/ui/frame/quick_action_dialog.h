#pragma once

#include "core/app/quick_action_provider.h"
#include "ui/common/modal_surface.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace his {

// The command palette: a search field over the quick actions, the screens ("/") or the records
// of the general search ("@"); a press outside closes it. Each opening has a holder of its own.
class QuickActionDialog : public ModalSurface, public QuickActionView {
    Q_OBJECT
public:
    explicit QuickActionDialog(QWidget* parent, QuickActionDialogProvider::GeneralSearch search = {});

    QuickActionDialogProvider& holder() { return holder_; }
    QLineEdit* searchField() const { return field_; }

    void closePalette() override;
    QCoro::Task<std::optional<bool>> confirmClearAll() override;

    // The general search of the server's index.
    static QuickActionDialogProvider::GeneralSearch serverSearch();
    // Whether the operating system shows a dark appearance.
    static bool systemIsDark();
    // The screens "/" searches: the routes of the application's router, titled from the menu.
    static std::vector<ScreenLocation> paletteScreens();

protected:
    void hostResized(const QSize& size) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

    QuickActionDialogProvider holder_;
    QLineEdit* field_;
    QLabel* failed_;
    QLabel* nothing_;
    QVBoxLayout* entries_;
};

// Opens the palette over the window and waits until it closes.
QCoro::Task<void> openQuickActions(QWidget* parent);

} // namespace his
