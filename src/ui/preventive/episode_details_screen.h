#pragma once

// One preventive episode ("/preventive-episode-details?id="): the patient's card, who runs the
// episode, its type and planned dates, its visits beside its status history, and the orders of
// its visits. From a visit's menu the two check-up conclusion forms and the discard reason open;
// the forms are laid out ahead of their data and store nothing.

#include <memory>
#include <optional>

#include <QByteArray>
#include <QImage>
#include <QCoroTask>
#include <QFrame>
#include <QWidget>

#include "core/day_service/enrolled_patient_detail_provider.h"

class QHBoxLayout;
class QVBoxLayout;

namespace his {

class AppTable;
class FlowLayout;
class ModalSurface;
class NursingHeaderInfoCard;
class SimpleProfileCard;
struct AppTableMeta;

// The largest picture file the conclusion forms take, and the largest side a picture may have.
inline constexpr qint64 kConclusionImageMaxBytes = 5 * 1024 * 1024;
inline constexpr int kConclusionImageMaxSide = 8192;

// The picture of image file bytes, read within the size and memory limits; null for bytes that
// are no such picture.
QImage readConclusionImage(const QByteArray& bytes);
// Picks one picture file for the episode's forms: a file above the size limit or no picture is
// refused with a notice; Cancel changes nothing.
QCoro::Task<void> selectFileUpload(QWidget* parent, EnrolledPatientDetailProvider& provider);

// The picture box of the conclusion forms: a press picks a picture; the picture picked shows
// under it, a press on it shows it whole.
class ConclusionImageArea : public QWidget {
    Q_OBJECT
public:
    ConclusionImageArea(EnrolledPatientDetailProvider& provider, QWidget* parent = nullptr);
    QWidget* pickBox() const { return pickBox_; }
    QWidget* preview() const { return preview_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();

    EnrolledPatientDetailProvider& provider_;
    QWidget* pickBox_ = nullptr;
    QFrame* preview_ = nullptr;
};

// The two check-up conclusion forms over the episode's holder; "Save" says nothing was saved.
ModalSurface* makeSeeDoctorDialog(QWidget* parent, EnrolledPatientDetailProvider& provider);
ModalSurface* makeNotToSeeDoctorDialog(QWidget* parent, EnrolledPatientDetailProvider& provider);
// The picture at its own size, with "Close".
QCoro::Task<void> imageDialog(QWidget* parent, QByteArray bytes);

// The visits of the episode in a titled card; their menu opens the conclusion forms.
class EpisodeVisitTable : public QWidget {
    Q_OBJECT
public:
    EpisodeVisitTable(const QString& title, EnrolledPatientDetailProvider& provider, QWidget* parent = nullptr);
    ~EpisodeVisitTable() override;

    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

    QCoro::Task<void> seeDoctor();
    QCoro::Task<void> notToSeeDoctor();
    QCoro::Task<void> showCancelDialog();

private:
    void render();

    EnrolledPatientDetailProvider& provider_;
    std::shared_ptr<AppTableMeta> meta_;
    QWidget* card_ = nullptr;
    AppTable* table_ = nullptr;
};

class EpisodeDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit EpisodeDetailsScreen(QString episodeId, QWidget* parent = nullptr);
    ~EpisodeDetailsScreen() override;

    EnrolledPatientDetailProvider& provider() { return provider_; }
    EpisodeVisitTable* visitTable() const { return visits_; }
    AppTable* statusTable() const { return statuses_; }
    // The record's order table, once the episode has a patient and a visit.
    QWidget* recordTable() const { return recordSlot_; }
    QWidget* infoRow() const { return infoRow_; }

private:
    QWidget* buildInfoCard(QWidget* parent);
    QWidget* buildStatusCard(QWidget* parent);
    void render();
    void renderInfo();
    void buildRecordTable();

    EnrolledPatientDetailProvider provider_;
    SimpleProfileCard* profile_ = nullptr;
    QWidget* infoRow_ = nullptr;
    FlowLayout* infoLayout_ = nullptr;
    EpisodeVisitTable* visits_ = nullptr;
    std::shared_ptr<AppTableMeta> statusMeta_;
    AppTable* statuses_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* recordSlot_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace his
