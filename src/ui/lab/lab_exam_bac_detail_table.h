#pragma once

// The antibiotic susceptibility table of one specimen: its lines in a grid built anew whenever the
// state's reload counter rises, each with an interpretation and an amount field that suggest the
// stored result values; a toolbar that chooses the panel, removes it, sends the results and hands
// false to the owner. While a request runs only the loader is shown.

#include <functional>
#include <string>

#include <QWidget>

#include "core/lab/lab_bacteria_entry_state.h"

class QStackedLayout;

namespace his {

class AppTable;
class CustomSmallPopUp;
class RebuildHost;
struct AppTableMeta;

class LabExamBacDetailTable : public QWidget {
    Q_OBJECT
public:
    using ChangeNotice = std::function<void(bool)>;

    // The toolbar's texts, shown as written.
    static constexpr const char* kChoosePanel = "Цомог сонгох";
    static constexpr const char* kRemovePanel = "Цомог устгах";
    static constexpr const char* kSendResults = "Хариу оруулах";
    static constexpr const char* kPanelList = "Цомогийн жагсаалт";

    // Starts loading the lines and the panels.
    LabExamBacDetailTable(std::string specimenId, ChangeNotice onChange, QWidget* parent = nullptr);

    LabBacteriaEntryState& state() { return *state_; }
    QWidget* loader() const { return loader_; }
    RebuildHost* host() const { return host_; }
    // The grid of the current build.
    AppTable* table() const;

    // The panel chooser.
    CustomSmallPopUp* onChange();

private:
    QWidget* buildGrid(QWidget* parent);
    QWidget* buildToolbar(QWidget* parent);
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();
    void showLines();

    LabBacteriaEntryState* state_;
    ChangeNotice onChange_;
    QStackedLayout* stack_ = nullptr;
    QWidget* loader_ = nullptr;
    RebuildHost* host_ = nullptr;
};

} // namespace his
