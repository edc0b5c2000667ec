#pragma once

// The radiologist's dialog for one study: the study's images on the left, the conclusion on the
// right; Save adds a report each time and keeps the dialog open with its text, Viewer opens the
// study in the outside DICOM viewer.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/radiology/radiology_records.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QScrollArea;

namespace his {

class AppFormField;
class AppSolidButton;
class DialogRegistry;
class FlowLayout;
class TextController;

class RadiologyWriteReportDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    RadiologyWriteReportDialog(QWidget* parent, RadiologyStudy study);

    // "Radiology (" + the study's description, else its modality + ")".
    static QString titleOf(const RadiologyStudy& study);

    bool isBusy() const { return busy_; }
    const std::vector<std::string>& imageLinks() const { return links_; }
    QLabel* imagesHeading() const { return heading_; }
    QScrollArea* imagesArea() const { return scroll_; }
    QList<QWidget*> pictures() const;
    AppFormField* conclusionField() const { return field_; }
    TextController* conclusion() const { return text_; }
    AppSolidButton* saveButton() const { return save_; }
    AppSolidButton* viewerButton() const { return viewer_; }

    QCoro::Task<void> getStudyImages();
    QCoro::Task<void> save();
    void viewImage();

signals:
    void imagesLoaded();
    void saved(bool succeeded);

protected:
    void hostResized(const QSize& size) override;

private:
    QWidget* buildImagesHalf(QWidget* parent);
    void render();
    void renderPictures();

    RadiologyStudy study_;
    bool busy_ = true;
    std::vector<std::string> links_;
    QSize window_;
    int pictureWidth_ = 0;
    QLabel* heading_ = nullptr;
    QWidget* busyMark_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* imagesBox_ = nullptr;
    FlowLayout* flow_ = nullptr;
    TextController* text_ = nullptr;
    AppFormField* field_ = nullptr;
    AppSolidButton* save_ = nullptr;
    AppSolidButton* viewer_ = nullptr;
};

// Opens the dialog from its arguments' "study" (the study's record map), not dismissed by a
// press outside; a study that does not read opens nothing.
void registerRadiologyWriteReportDialog(DialogRegistry& dialogs);

} // namespace his
