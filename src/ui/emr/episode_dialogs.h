#pragma once

// The episodes of the record: the header's episode card, the patient's episode list (attach the
// visit to an episode, create one), the visits of an episode and the short summary of an
// encounter.

#include <string>

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/emr/episode_list_state.h"
#include "core/emr/record_info_states.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppTable;
class EmrProvider;

// A small box with a rounded border in the episode's status colour: the planned dates and the
// number of visits, or "Put_to_episode". A tap opens the episode list.
class EmrEpisodeCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit EmrEpisodeCard(EmrProvider& record, QWidget* parent = nullptr);

    // The border colour now.
    QColor borderColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<EmrProvider> record_;
};

// "Episode_list" (80 % of the window): the patient's episodes, a check box per row while the
// visit has no episode, "Apply" while one is chosen and "Create". A double tap opens the
// episode's visits.
class EpisodeListDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EpisodeListDialog(QWidget* parent, EpisodeListInputs inputs);

    // Opens the dialog and waits until it closes.
    static QCoro::Task<void> open(QWidget* parent, EpisodeListInputs inputs);

    EpisodeListState& state() { return state_; }
    AppTable* table() const;
    QWidget* applyButton() const { return apply_; }

    // The create form; the table is built afresh after it closes, whatever it answered.
    QCoro::Task<void> showCreateDialog();
    void showEncounterList(const Episode& episode);

private:
    void render();
    void buildTable();
    QObject* checkCell(const TableRow& row);

    EpisodeListState state_;
    QVBoxLayout* tableSlot_ = nullptr;
    QPointer<AppTable> table_;
    int shownKey_ = -1;
    QWidget* apply_ = nullptr;
};

// "Encounter_list" (80 % of the window): the episode's visits by their ids.
class EncounterListDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EncounterListDialog(QWidget* parent, const Episode& episode, std::string patientId);

    static QCoro::Task<void> open(QWidget* parent, Episode episode, std::string patientId);

    AppTable* table() const;
    const std::string& patientId() const { return patientId_; }

private:
    AppTable* table_;
    std::string patientId_;
};

// The short summary of an encounter: a progress mark in a 100 × 150 box while it loads (and
// after a failed load), then one line per value, each "<label>: <value>".
class EncounterSmallInfo : public QWidget {
    Q_OBJECT
public:
    explicit EncounterSmallInfo(std::string id, QWidget* parent = nullptr);

    EncounterSmallInfoState& state() const { return *state_; }
    QWidget* progress() const { return progress_; }
    // The lines shown, in order.
    QStringList lines() const;

private:
    void render();

    EncounterSmallInfoState* state_;
    QWidget* progress_;
    QWidget* linesBox_;
    QVBoxLayout* linesLayout_;
    QList<QLabel*> lines_;
};

} // namespace his
