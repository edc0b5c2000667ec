#pragma once

// The merge-request review: the list dialog (one tile per request with both patients' names
// and the status chip), the details dialog (two patient cards around the status icon, the
// buttons of the request's status) and the patient card.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "core/app/registry/patient_merge_provider.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class RebuildHost;

// The chip of a request's status: its translated text and icon in the status's colours, 150 wide.
class MergeStatusChip : public QWidget {
    Q_OBJECT
public:
    explicit MergeStatusChip(const std::string& status, QWidget* parent = nullptr);
    QString text() const;
    QColor fill() const { return fill_; }
    QColor ink() const { return ink_; }
    uint iconCode() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* label_;
    AppGlyph* icon_;
    QColor fill_, ink_;
};

// A picture in an oval: the stored file by name through the picture cache; the painted
// default figure when there is none or it does not load.
class MergeOvalPicture : public QWidget {
    Q_OBJECT
public:
    MergeOvalPicture(const QString& fileName, QWidget* parent = nullptr);
    bool showsPicture() const { return !pixmap_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> load(QUrl url);

    QPixmap pixmap_;
};

class PatientMergeDetailInfo : public QWidget {
    Q_OBJECT
public:
    explicit PatientMergeDetailInfo(std::string patientId, QWidget* parent = nullptr);
    PatientMergeCardState& state() { return state_; }
    // The shown value of a line by its label key; "" when absent.
    QString value(const QString& label) const;
    MergeOvalPicture* picture() const { return picture_; }

private:
    void render();

    PatientMergeCardState state_;
    QWidget* loading_ = nullptr;
    QWidget* box_ = nullptr;
    MergeOvalPicture* picture_ = nullptr;
    std::vector<std::pair<QString, QLabel*>> values_;
};

class PatientMergeDetails : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PatientMergeDetails(QWidget* parent, PatientMergeDetailsController::Request request, std::function<void()> onUpdate);
    PatientMergeDetailsController& controller() { return controller_; }
    PatientMergeDetailInfo* leftCard() const;
    PatientMergeDetailInfo* rightCard() const;
    AppGlyph* statusIcon() const { return statusIcon_; }
    // The shown buttons by objectName ("mergeDeleteButton", "mergeChangeButton",
    // "mergeConfirmButton", "mergeSplitButton").
    QWidget* button(const QString& name) const;

    static QCoro::Task<void> open(QWidget* parent, PatientMergeDetailsController::Request request,
                                  std::function<void()> onUpdate);

private:
    QWidget* buildCards(QWidget* parent);
    void refreshStatusIcon();
    void renderActions();

    PatientMergeDetailsController controller_;
    RebuildHost* cards_ = nullptr;
    QPointer<AppGlyph> statusIcon_;
    PatientMergeDetailsController::Buttons shownButtons_{};
    bool actionsBuilt_ = false;
    QList<QPointer<QWidget>> actions_;
};

class PatientMergeDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit PatientMergeDialog(QWidget* parent);
    // The holder of the list now shown.
    PatientMergeProvider* provider() const { return provider_; }
    int listKey() const { return listKey_; }
    // The request tiles, in list order.
    QList<QWidget*> tiles() const;
    // Raises the key: a new holder loads the list again.
    void updateData();
    // Opens the details of the request shown at `index`.
    void showPatientsRecord(int index);

    static QCoro::Task<void> open(QWidget* parent);

private:
    QWidget* buildList(QWidget* parent);

    RebuildHost* list_ = nullptr;
    QPointer<PatientMergeProvider> provider_;
    int listKey_ = 0;
};

} // namespace his
