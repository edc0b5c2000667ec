#pragma once

// The two data-value inputs that write more than one value under one key: the multiple-choice
// coded input, which stores each chosen code as a further repeat of its node, and the rich-text
// input, which stores its document as the JSON text of a change list. Both read their node and
// path from the input tile's context and write through the template form state.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFrame>

#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "ui/common/form_scope.h"

class QTextEdit;

namespace his {

class AppCheckbox;
class DelayTimer;
class FormTemplateDialogProvider;

class DvMultiCodedText : public QWidget {
    Q_OBJECT
public:
    // The chosen options after a tap, in the order chosen.
    using OnChosen = std::function<void(const std::vector<DropdownItem>& chosen)>;

    // One tick box per option; the stored choices of a non-empty `values` are read at once.
    DvMultiCodedText(std::vector<DropdownItem> options, const Json& values, FormTemplateDialogProvider& provider,
                     QWidget* parent);
    // The same boxes over a caller's choices: `label` above them (none when empty), `chosen`
    // ticked, every tap handed to `onChosen`; no tap is taken when not `enabled`.
    DvMultiCodedText(std::vector<DropdownItem> options, std::vector<DropdownItem> chosen, QString label, bool enabled,
                     OnChosen onChosen, QWidget* parent);

    // The view updated with the form's values: a non-empty map reads the stored choices again.
    void setValues(const Json& values);
    // The chosen codes from the values, in the order of their positions; nothing without the
    // input tile's context.
    void buildFilledValues();
    const std::vector<DropdownItem>& selected() const { return selected_; }
    const std::vector<AppCheckbox*>& boxes() const { return boxes_; }
    // A tap on the option: toggles it, removes every stored choice of the node and writes each
    // chosen option under the key of its position.
    void toggle(std::size_t option);

private:
    void build(const QString& label, bool enabled);
    void render();

    std::vector<DropdownItem> options_;
    Json values_;
    FormTemplateDialogProvider* provider_ = nullptr;
    OnChosen onChosen_;
    bool enabled_ = true;
    std::vector<DropdownItem> selected_;
    std::vector<AppCheckbox*> boxes_;
};

class DvQuill : public QFrame, public IFormInput {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{500};
    static constexpr int kHeight = 300;

    // Starts empty; the stored document is read after the first frame.
    DvQuill(FormTemplateDialogProvider& provider, FormScope* form, QWidget* parent);
    // A pending write is made first.
    ~DvQuill() override;

    QTextEdit* editor() const { return editor_; }
    QWidget* toolbar() const { return toolbar_; }
    bool writePending() const { return pending_; }
    // The editor's document change: the write waits for 500 ms without another.
    void onChanged();
    // Writes a pending change now.
    void flush();

    std::optional<QString> validate() override { return std::nullopt; }
    void save() override { flush(); }
    QWidget* formWidget() override { return this; }
    void focusInput() override;

private:
    void load();
    QWidget* buildToolbar();

    FormTemplateDialogProvider& provider_;
    std::optional<std::string> path_;  // the tile's, when it was found
    int builtUnder_;                   // the form's refresh key when built
    QTextEdit* editor_ = nullptr;
    QWidget* toolbar_ = nullptr;
    DelayTimer* timer_;
    bool loading_ = false;
    bool pending_ = false;
};

} // namespace his
