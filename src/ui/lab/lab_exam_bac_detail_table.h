#pragma once

// The antibiotic susceptibility table of one microbiology specimen: its lines in a grid built
// anew when the reload counter rises, with the interpretation and amount of each line typed into
// autocomplete fields, and the toolbar that chooses or removes the specimen's panel and sends the
// results. While a request runs the table is the loader.

#include <functional>
#include <string>

#include <QWidget>

#include "core/lab/lab_bacteria_entry_state.h"

class QStackedLayout;

namespace his {

class AppTable;
class CustomSmallPopUp;
class RebuildHost;

class LabExamBacDetailTable : public QWidget {
    Q_OBJECT
public:
    // Told true after a change the server accepted, false by the cancel button.
    using OnChange = std::function<void(bool)>;

    LabExamBacDetailTable(std::string specimenId, OnChange onChange, QWidget* parent = nullptr);

    LabBacteriaEntryState& state() { return *state_; }
    QWidget* loader() const { return loader_; }
    // The grid now shown.
    AppTable* table() const;
    // Opens the panel chooser.
    CustomSmallPopUp* onChange();

private:
    QWidget* buildGrid(QWidget* parent);
    void render();
    void notify(bool changed);

    LabBacteriaEntryState* state_;
    OnChange onChange_;
    QStackedLayout* stack_ = nullptr;
    QWidget* loader_ = nullptr;
    RebuildHost* host_ = nullptr;
    bool builtWithLines_ = false;
    int builtReload_ = 0;
};

} // namespace his
