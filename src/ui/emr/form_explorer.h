#pragma once

// The form explorer beside the record explorer's tabs: the vital signs and diagnoses, then a card
// of five tabs of searchable form lists whose entries open their forms; and the dialog of an
// openEHR form that holds one template form per template and saves them together.

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/base/json.h"
#include "core/emr/form_explorer_lists.h"
#include "ui/common/app_loading.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTabBar;
class QTabWidget;

namespace his {

class AppGlyph;
class DialogRegistry;
class LTemplate;
class RecordExplorerProvider;
class TemplateFormView;

// One list: its search field (none for the filled templates), a divider and the entries.
class FormExplorerListView : public QWidget {
    Q_OBJECT
public:
    FormExplorerListView(FormListKind kind, std::string visitId, QWidget* parent = nullptr);

    FormExplorerList& list() const { return *list_; }
    QLineEdit* field() const { return field_; }
    QListWidget* entries() const { return entries_; }

signals:
    void entryChosen(FormListKind kind, const Json& row);

private:
    void render();

    FormExplorerList* list_;
    QLineEdit* field_ = nullptr;
    QListWidget* entries_;
};

// The column's left edge: a horizontal drag on it tells the movement, rightward positive.
class FormExplorerHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 4;
    static constexpr int kHeight = 417;
    explicit FormExplorerHandle(QWidget* parent = nullptr);

signals:
    void dragged(double dx);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<double> lastX_;
};

// Stands beside the record explorer, under its holder and its templates context: the forms it
// opens save into the record as the explorer's own do.
class FormExplorer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitialWidth = 300;
    static constexpr double kMinWidth = 50;
    static constexpr int kCardHeight = 360;
    static constexpr int kTabAreaHeight = 303;
    static constexpr int kTabBarHeight = 40;

    explicit FormExplorer(RecordExplorerProvider& explorer, QWidget* parent = nullptr);

    double columnWidth() const { return width_; }
    // Adds the movement to the width unless the column would be narrower than 50.
    void dragBy(double dx);
    // In a splitter: the splitter's handle is the column's drag edge, so the column's own goes,
    // and the column takes the width the splitter gives it, never less than `minimumWidth`.
    void followSplitter(int minimumWidth);
    bool followsSplitter() const { return followsSplitter_; }

    QSize sizeHint() const override;

    FormExplorerHandle* handle() const { return handle_; }
    QWidget* column() const { return column_; }
    QWidget* card() const { return card_; }
    QTabWidget* tabs() const { return tabs_; }
    FormExplorerListView* listView(FormListKind kind) const;
    // Opens the entry's form from the list that shows it and, after an archetype's, reloads the
    // summary.
    QCoro::Task<void> open(FormListKind kind, Json row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth();

    RecordExplorerProvider& explorer_;
    double width_ = kInitialWidth;
    bool followsSplitter_ = false;
    FormExplorerHandle* handle_;
    QWidget* column_;
    QWidget* card_;
    QTabWidget* tabs_;
    std::vector<FormExplorerListView*> views_;
};

// The fill status of one template of the tab layout.
enum class TemplateFillStatus { none, filling, saved };

// The templates of a form one under another ("column") or side by side ("row"), each under its
// name.
class EmrFormContentTypeLine : public QWidget {
    Q_OBJECT
public:
    EmrFormContentTypeLine(Qt::Orientation orientation, const std::vector<Json>& templates, QWidget* parent);
    const std::vector<LTemplate*>& forms() const { return forms_; }
    Qt::Orientation orientation() const { return orientation_; }

private:
    Qt::Orientation orientation_;
    std::vector<LTemplate*> forms_;
};

// One tab per template, its display name followed by its status mark; a page 60 % of the window
// high under the bar. A template with values is "filling"; a saved one is "saved" and the bar
// moves on to the next tab.
class EmrFormContentTypeTab : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPageHeightFactor = 0.6;
    static constexpr int kMarkSize = 15;

    EmrFormContentTypeTab(const std::vector<Json>& templates, QWidget* parent);
    const std::vector<LTemplate*>& forms() const { return forms_; }
    QTabBar* tabBar() const { return bar_; }
    QStackedWidget* pages() const { return pages_; }
    TemplateFillStatus status(std::size_t index) const { return statuses_.at(index); }
    // The mark after the tab's name; null for none.
    AppGlyph* mark(std::size_t index) const;
    void setPageHeight(int height);
    // A save that did not go through leaves its template filling.
    void markUnsaved(std::size_t index);

private:
    void onChanged(std::size_t index, const Json& values);
    void onSaved(std::size_t index);
    void renderMark(std::size_t index);

    QTabBar* bar_;
    QStackedWidget* pages_;
    std::vector<LTemplate*> forms_;
    std::vector<TemplateFillStatus> statuses_;
    std::vector<AppGlyph*> marks_;
};

// The templates of an openEHR form laid out by its collection type ("tab", also when absent;
// "row"; else a column), one template form each, saved together. A tap outside does not close
// it; what the views around `opener` hand down reaches the forms.
class OpenEhrFormDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr double kWidthFactor = 0.9;

    OpenEhrFormDialog(QWidget* opener, Json form, std::string patientId, std::string visitId);

    // One per template of the form, in its order; a template without a form is skipped.
    const std::vector<LTemplate*>& forms() const { return forms_; }
    // The tab layout; null for the others.
    EmrFormContentTypeTab* tabLayout() const { return tabLayout_; }
    EmrFormContentTypeLine* lineLayout() const { return lineLayout_; }
    bool saving() const { return saving_; }
    QWidget* savingMark() const { return savingMark_; }
    QLabel* failedLabel() const { return failed_; }
    // Saves all templates at once; closes when every save succeeded, else stays open, marks the
    // failed tabs and names their templates.
    QCoro::Task<void> save();

protected:
    void hostResized(const QSize& size) override;

private:
    void render();

    Json form_;
    std::vector<std::string> names_;
    std::vector<LTemplate*> forms_;
    EmrFormContentTypeTab* tabLayout_ = nullptr;
    EmrFormContentTypeLine* lineLayout_ = nullptr;
    AppLoadingAnimation* savingMark_;
    QLabel* failed_;
    bool saving_ = false;
};

// The form explorer's dialogs by name: the openEHR form dialog.
void registerFormExplorerDialogs(DialogRegistry& dialogs);

} // namespace his
