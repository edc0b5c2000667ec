#pragma once

// The record explorer under the record header: the tabs of the visit's templates, the patient's
// past visits, the visit's files (with their count), the FHIR view and, for inpatient kinds
// with an admission, the medication administration. The tabs are fixed when it starts; each
// tab's page is a slot its view fills (the templates column, the past history, the FHIR and
// medication views); the past history is made when its tab is first shown. While the first tab is shown the tab bar's corner shows the summary's
// length of 300 and holds the templates column's buttons; the expand-all button beside them
// folds or unfolds every template panel. The tabs sit in a card as high as the provider's
// explorer height plus 50, with a drag bar at its foot and a height toggle under it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/emr/record_explorer_provider.h"

class QHBoxLayout;
class QLabel;
class QTabWidget;

namespace his {

class AppIconButton;
class AppOutlinedButton;
class AppSolidButton;
class EmrArchTypeTemplates;
class EmrPastHistory;
class UploadedFilesTab;
struct TemplateFormContext;
template <class T> class ContextScope;

// The view of the FHIR page, made under the page; the FHIR area installs it, and without one the
// page stays empty. An empty maker restores the empty page.
using ExplorerPageMaker = std::function<QWidget*(QWidget* page)>;
void installFhirPageMaker(ExplorerPageMaker maker);

class RecordExplorer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSummaryLimit = 300;
    static constexpr int kCardExtra = 50;  // the card is the explorer height plus this
    static constexpr int kHandleHeight = 2;

    RecordExplorer(RecordExplorerArgs args, std::optional<std::string> admissionId, QWidget* parent = nullptr);

    RecordExplorerProvider& provider() const { return *provider_; }
    QTabWidget* tabs() const { return tabs_; }
    const std::vector<ExplorerTab>& tabKinds() const { return kinds_; }
    // The page of a tab kind; none when the explorer has no such tab.
    QWidget* page(ExplorerTab tab) const;
    // Where the templates column's buttons go, in the tab bar's corner.
    QHBoxLayout* cornerActions() const { return cornerActions_; }
    QLabel* summaryLength() const { return summaryLength_; }
    UploadedFilesTab* filesTab() const { return filesTab_; }
    // The first tab's templates column.
    EmrArchTypeTemplates* templatesColumn() const { return templates_; }
    // The past visits of the patient, made when their tab is first shown and kept after; null
    // before.
    EmrPastHistory* pastHistory() const { return pastHistory_; }
    // The templates column's buttons: Clear only asks; Print, while filled templates are kept,
    // prints them one after another.
    AppOutlinedButton* clearButton() const { return clear_; }
    AppSolidButton* printButton() const { return print_; }
    int filesCount() const { return filesCount_; }
    QWidget* card() const { return card_; }
    // The 2 px bar at the card's foot; a vertical drag on it changes the explorer height.
    QWidget* heightHandle() const { return handle_; }
    AppIconButton* expandAllButton() const { return expandAll_; }
    AppIconButton* heightToggle() const { return heightToggle_; }
    // The counter and the template buttons, shown on the first tab only.
    QWidget* templateActions() const { return actions_; }

    void onSelectExplorerTab(int index);

private:
    void addTab(ExplorerTab tab);
    void buildTemplatesColumn(EMRType type, const std::string& visitId);
    void setFilesCount(int count);
    void showPastHistory();
    void renderCorner();
    void render();

    RecordExplorerProvider* provider_;
    std::vector<ExplorerTab> kinds_;
    QTabWidget* tabs_;
    QWidget* card_;
    QWidget* handle_;
    QWidget* corner_;
    QWidget* actions_;
    AppIconButton* expandAll_;
    AppIconButton* heightToggle_;
    ContextScope<TemplateFormContext>* templatesScope_;
    QHBoxLayout* cornerActions_;
    QLabel* summaryLength_;
    QLabel* filesBadge_ = nullptr;
    UploadedFilesTab* filesTab_ = nullptr;
    EmrArchTypeTemplates* templates_ = nullptr;
    EmrPastHistory* pastHistory_ = nullptr;
    AppOutlinedButton* clear_ = nullptr;
    AppSolidButton* print_ = nullptr;
    int filesCount_ = 0;
};

} // namespace his
