#pragma once

// The fields that choose several values: AppMultiDropdown over fixed options (the caller owns
// the chosen values) and AppMultiChooseWithAsync over records found by a search.

#include <any>
#include <concepts>
#include <functional>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "ui/common/form_scope.h"

class QLabel;
class QLineEdit;

namespace his {

class DelayTimer;
class FloatingPanel;

// Chosen option values as blue chips with a remove icon; a tap on the field opens or closes the
// list of options with their check boxes. Picks and removals are only reported: the caller
// decides and calls setSelectedValues. It never fails validation.
class AppMultiDropdown : public QWidget, public IFormInput {
    Q_OBJECT
public:
    struct Options {
        QString label;
        int labelGap = 4;
        int maxHeight = 150;
        QStringList selectedValues;
        std::vector<DropdownItem> options;
        std::function<void(const QString&)> onSelected;
        std::function<void(const QString&)> onRemoved;
        int countFrom = 2;
    };
    explicit AppMultiDropdown(Options options, FormScope* form = nullptr, QWidget* parent = nullptr);
    ~AppMultiDropdown() override;

    // The caller's rebuild with its new chosen values.
    void setSelectedValues(QStringList values);
    const QStringList& selectedValues() const { return options_.selectedValues; }
    // The chips shown (one per chosen option, in option order) and the counter ("" when none).
    std::vector<QWidget*> chips() const;
    QString counterText() const;
    bool isOpen() const;
    FloatingPanel* panel() const;
    // The rows of the open list, in option order.
    std::vector<QWidget*> rows() const;
    // What a tap on the field does: opens the list, or closes it when open.
    void toggleList();

    std::optional<QString> validate() override { return std::nullopt; }
    QWidget* formWidget() override { return this; }
    void focusInput() override { setFocus(Qt::OtherFocusReason); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildSelectedItems();
    void rebuildOverlay();
    void pressed(const QString& value);

    Options options_;
    QWidget* chipsHost_;
    QLabel* counter_;
    QPointer<FloatingPanel> panel_;
    QWidget* list_ = nullptr;
};

// One record offered or chosen by AppMultiChooseWithAsync, with its text form.
struct MultiChoice {
    QString text;
    std::any value;
};

// The record-independent part of AppMultiChooseWithAsync: the chips of the chosen records, the
// floating list with its search box (debounced, latest answer wins) and the toggling of picks.
// It never fails validation.
class MultiChooseAsyncField : public QWidget, public IFormInput {
    Q_OBJECT
public:
    struct Erased {
        QString hintText;
        std::function<QCoro::Task<std::vector<MultiChoice>>(QString)> search;
        std::vector<MultiChoice> initial;
        std::function<void(const std::vector<MultiChoice>&)> onChanged;
        std::function<bool(const MultiChoice&, const MultiChoice&)> same;
    };
    ~MultiChooseAsyncField() override;

    const std::vector<MultiChoice>& chosenChoices() const { return chosen_; }
    std::vector<QWidget*> chips() const;
    bool isOpen() const;
    FloatingPanel* panel() const;
    QLineEdit* searchBox() const { return searchBox_; }
    // The rows of the open list (the last answer), the loading and the empty-answer views.
    std::vector<QWidget*> rows() const;
    bool isLoading() const { return loading_; }
    const std::vector<MultiChoice>& found() const { return found_; }
    QLabel* notice() const { return notice_; }
    void toggleList();
    // A pick in the list: added when absent, removed (every equal entry) when chosen.
    void toggle(const MultiChoice& choice);
    void removeItem(const MultiChoice& choice);

    static constexpr int searchDelayMs = 400;

    std::optional<QString> validate() override { return std::nullopt; }
    QWidget* formWidget() override { return this; }
    void focusInput() override { setFocus(Qt::OtherFocusReason); }

protected:
    MultiChooseAsyncField(Erased erased, FormScope* form, QWidget* parent);
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildChips();
    void buildList();
    void scheduleSearch();
    QCoro::Task<void> runSearch(QString text);
    void changed();
    bool isChosen(const MultiChoice& choice) const;

    Erased erased_;
    std::vector<MultiChoice> chosen_;
    std::vector<MultiChoice> found_;
    bool loading_ = false;
    bool failed_ = false;
    QWidget* chipsHost_;
    QPointer<FloatingPanel> panel_;
    QLineEdit* searchBox_ = nullptr;
    QWidget* list_ = nullptr;
    QLabel* notice_ = nullptr;
    DelayTimer* searchTimer_;
    LoadSlot searches_{this};
};

namespace detail {
template <class T>
QString multiChoiceText(const T& record) {
    if constexpr (std::convertible_to<T, QString>)
        return QString(record);
    else if constexpr (requires { record.label; })
        return QString(record.label);
    else
        return {};
}

template <class T>
std::vector<MultiChoice> multiChoicesOf(const std::vector<T>& records, const std::function<QString(const T&)>& textOf) {
    std::vector<MultiChoice> out;
    out.reserve(records.size());
    for (const T& r : records) out.push_back(MultiChoice{textOf(r), std::any(r)});
    return out;
}

template <class T>
std::vector<T> recordsOf(const std::vector<MultiChoice>& choices) {
    std::vector<T> out;
    out.reserve(choices.size());
    for (const MultiChoice& c : choices) out.push_back(std::any_cast<const T&>(c.value));
    return out;
}

template <class T>
QCoro::Task<std::vector<MultiChoice>> multiChoicesFound(std::function<QCoro::Task<std::vector<T>>(QString)> search,
                                                        std::function<QString(const T&)> textOf, QString text) {
    std::vector<T> records = co_await search(text);
    co_return multiChoicesOf(records, textOf);
}
} // namespace detail

// Chooses records of type T through the caller's search; onChanged receives the whole chosen
// list after every change. Records are told apart by == when T has it, else by their text form.
template <class T>
class AppMultiChooseWithAsync : public MultiChooseAsyncField {
public:
    struct Options {
        QString hintText;
        std::function<QCoro::Task<std::vector<T>>(QString)> search;
        std::vector<T> initialItems;
        std::function<void(const std::vector<T>&)> onChanged;
        // The record's text form; by default the text itself or the record's label.
        std::function<QString(const T&)> textOf;
    };
    explicit AppMultiChooseWithAsync(Options options, FormScope* form = nullptr, QWidget* parent = nullptr)
        : MultiChooseAsyncField(erase(std::move(options)), form, parent) {}

    std::vector<T> chosen() const { return detail::recordsOf<T>(chosenChoices()); }

private:
    static Erased erase(Options o) {
        std::function<QString(const T&)> textOf = o.textOf ? o.textOf : &detail::multiChoiceText<T>;
        Erased e;
        e.hintText = o.hintText;
        if (o.search)
            e.search = [search = o.search, textOf](QString text) {
                return detail::multiChoicesFound<T>(search, textOf, std::move(text));
            };
        e.initial = detail::multiChoicesOf(o.initialItems, textOf);
        if (o.onChanged)
            e.onChanged = [onChanged = o.onChanged](const std::vector<MultiChoice>& chosen) {
                onChanged(detail::recordsOf<T>(chosen));
            };
        e.same = [](const MultiChoice& a, const MultiChoice& b) {
            if constexpr (std::equality_comparable<T>)
                return std::any_cast<const T&>(a.value) == std::any_cast<const T&>(b.value);
            else
                return a.text == b.text;
        };
        return e;
    }
};

} // namespace his
