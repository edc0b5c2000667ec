#pragma once

// The clinical record of one visit: the header, the insurance process strip, and an area that
// scrolls up and down with the record explorer and the form explorer side by side in a splitter,
// then the order table. Each is a slot the record's views fill; the record state's notifications
// update the parts in place.

#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "core/emr/emr_screen_inputs.h"
#include "core/emr/record_contexts.h"
#include "ui/common/context_scope.h"

class QScrollArea;
class QSplitter;
class QVBoxLayout;

namespace his {

class AppFullScreenLoader;
class EmrEmdProcess;
class EmrHeader;
class EmrProvider;
class RecordExplorer;
class FormExplorer;

class EmrScreen : public QWidget {
    Q_OBJECT
public:
    // The least widths of the two panes: the explorer's tabs with the template buttons, and the
    // side column's vital signs, diagnoses and form lists.
    static constexpr int kExplorerMinWidth = 480;
    static constexpr int kSideColumnMinWidth = 260;

    // With `handedIn` the screen uses that record state and never releases it; otherwise it
    // makes and owns its own from the inputs.
    explicit EmrScreen(EmrScreenInputs inputs, EmrProvider* handedIn = nullptr,
                       std::vector<QWidget*> headerActions = {}, QWidget* parent = nullptr);
    ~EmrScreen() override;

    EmrProvider& record() const { return *record_; }
    const EmrScreenInputs& inputs() const { return inputs_; }
    const std::vector<QPointer<QWidget>>& headerActions() const { return headerActions_; }

    // Moves the record explorer's tab bar to the tab (the header asks for "Files" after the
    // endoscopy program).
    void selectExplorerTab(int index);
    void setExplorerTabSelector(std::function<void(int)> selector) { explorerTabSelector_ = std::move(selector); }

    // The slots; each holds its view in a vertical layout.
    QWidget* headerSlot() const { return headerSlot_; }
    QWidget* stripSlot() const { return stripSlot_; }
    EmrEmdProcess* insuranceStrip() const { return strip_; }
    QWidget* explorerSlot() const { return explorerSlot_; }
    // The record explorer and the form explorer, in this order.
    QSplitter* panes() const { return panes_; }
    QWidget* orderTableSlot() const { return orderTableSlot_; }  // null without the order table
    RecordExplorer* explorer() const { return explorer_; }
    FormExplorer* formExplorer() const { return formExplorer_; }
    EmrHeader* header() const { return header_; }

private:
    void render();
    void buildExplorer();
    OrderTableContext orderTableContext() const;

    EmrScreenInputs inputs_;
    QPointer<EmrProvider> record_;
    std::vector<QPointer<QWidget>> headerActions_;
    std::function<void(int)> explorerTabSelector_;
    ContextScope<RecordContext>* recordScope_ = nullptr;
    ContextScope<OrderTableContext>* orderTableScope_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* headerSlot_ = nullptr;
    QWidget* stripSlot_ = nullptr;
    EmrEmdProcess* strip_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* explorerSlot_ = nullptr;
    QSplitter* panes_ = nullptr;
    QWidget* orderTableSlot_ = nullptr;
    RecordExplorer* explorer_ = nullptr;
    FormExplorer* formExplorer_ = nullptr;
    EmrHeader* header_ = nullptr;
    AppFullScreenLoader* loading_ = nullptr;
};

} // namespace his
