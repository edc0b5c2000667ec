#pragma once

// The citizen-data download dialog: the register number, the channel of the one-time code and
// the phone; after the code was sent the code field. A loading page takes the place of the inputs
// and buttons while a request runs.

#include <functional>
#include <optional>

#include <QCoroTask>

#include "core/patient/citizen_data_controller.h"
#include "ui/common/modal_surface.h"

class QLabel;
class QStackedWidget;

namespace his {

class AppFormField;
class AppOutlinedButton;
class AppRadioGroup;
class AppSolidButton;
class TextController;

class GetInfoFromHurDialog : public ModalSurface, public CitizenDataView {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 400;
    static constexpr int kContentHeight = 252;

    GetInfoFromHurDialog(QWidget* parent, CitizenDataController::Fetched onFetched,
                         std::optional<QString> nationalityId, std::optional<QString> civilId);
    ~GetInfoFromHurDialog() override;

    // Opens the dialog and answers the downloaded patient, or nothing; onFetched gets it first.
    static QCoro::Task<std::optional<Patient>> open(QWidget* parent, CitizenDataController::Fetched onFetched,
                                                    std::optional<QString> nationalityId,
                                                    std::optional<QString> civilId);

    CitizenDataController& controller() { return controller_; }

    QCoro::Task<void> showError(const QString& text) override;
    void closeDialog() override;

private:
    QWidget* buildFormPage();
    QWidget* buildLoadingPage();
    void render();

    CitizenDataController controller_;
    TextController *nationalityId_, *phone_, *code_;
    QStackedWidget* pages_ = nullptr;
    AppFormField* nationalityField_ = nullptr;
    AppRadioGroup* channel_ = nullptr;
    AppFormField* phoneField_ = nullptr;
    AppFormField* codeField_ = nullptr;
    AppSolidButton* next_ = nullptr;
};

} // namespace his
