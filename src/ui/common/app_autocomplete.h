#pragma once

// The single-choice search field: as the user types, a debounced search of the caller's asks for
// suggestions, shown in a floating list under the field; choosing one writes its label into the
// input and hands the item to the caller.

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QLoggingCategory>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "ui/common/form_scope.h"
#include "ui/theme/theme.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// What the search fields write about typed texts: debug lines, off unless the category is enabled.
Q_DECLARE_LOGGING_CATEGORY(fieldSearchLog)

namespace his {

class DelayTimer;
class FieldEditor;
class FloatingPanel;
class TextController;

class AppAutoCompleteAsync : public QWidget, public IFormInput {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString hintText;
        TextController* controller = nullptr;  // none: the field makes and owns one
        AutocompleteSearch search;             // none: the field never searches
        std::function<void(const AutocompleteItem&)> onSelected;
        int maxHeight = 150;
        std::chrono::milliseconds debounce{400};
        int labelGap = 8;
        bool required = false;
        std::optional<theme::TextStyle> labelTextStyle;
        bool enabled = true;
        // The content of one row from the item's value and the typed text.
        std::function<QWidget*(const QString& value, const QString& typed)> itemBuilder;
        std::function<void()> onClear;
        QString labelHint;
        std::function<void(const QString&)> onSearched;
        QWidget* prefixIcon = nullptr;
        std::optional<QMargins> padding;
        double fontSize = 12;
        bool clearOnFocusChange = false;
    };
    explicit AppAutoCompleteAsync(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);
    ~AppAutoCompleteAsync() override;

    QLineEdit* input() const;
    TextController* controller() const { return controller_; }
    QString text() const;
    const std::vector<AutocompleteItem>& suggestions() const { return suggestions_; }
    bool isLoading() const { return loading_; }
    // The last search failed: the list is empty and says so.
    bool searchFailed() const { return failed_; }
    bool isOpen() const;
    // The floating list (made at the first opening), its rows and its height limit.
    FloatingPanel* panel() const;
    std::vector<QWidget*> rows() const;
    int listHeightLimit() const { return heightLimit_; }
    // The list's card; hidden while there is nothing to show.
    QWidget* card() const { return card_; }
    QWidget* clearButton() const { return clear_; }
    QString errorMessage() const;

    // The caller's rebuild with a new controller: its text, when not empty, replaces the field's.
    void takeOverController(TextController* fresh);
    // The choice of one suggestion and the clear icon's action.
    void choose(const AutocompleteItem& item);
    void clear();

    std::optional<QString> validate() override;
    void reset() override;
    QWidget* formWidget() override { return this; }
    void focusInput() override;

    // The quiet time before onClear (200 ms).
    static constexpr std::chrono::milliseconds clearDelay{200};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateSuggestions(const QString& text);
    QCoro::Task<void> runSearch(QString text);
    void onFocusChange(bool focused);
    void openOverlay();
    void closeOverlay();
    void rebuildOverlay();
    QWidget* makeRow(const AutocompleteItem& item, const QString& typed, QWidget* parent);
    void showMessage(const std::optional<QString>& message);

    Options options_;
    TextController* controller_;
    FieldEditor* editor_;
    QWidget* clear_;
    QLabel* error_;
    std::vector<AutocompleteItem> suggestions_;
    bool loading_ = false;
    bool failed_ = false;
    QPointer<FloatingPanel> panel_;
    QWidget* card_ = nullptr;
    bool choosing_ = false;
    bool interacted_ = false;
    int heightLimit_ = 0;
    DelayTimer* searchTimer_;
    DelayTimer* clearTimer_;
    QString pendingSearch_, pendingClear_;
    LoadSlot searches_{this};
};

} // namespace his
