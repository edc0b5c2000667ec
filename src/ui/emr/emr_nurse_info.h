#pragma once

// The nurse block of the record header: a button with the visit's nurse (its practitioner card
// on hover), and, once pressed, a practitioner search with close and save icons.

#include <QPointer>
#include <QWidget>

#include "core/emr/emr_nurse_info_state.h"

namespace his {

class AppAutoCompleteAsync;
class AppHover;
class AppIconButton;
class AppOutlinedButton;
class EmrProvider;

class EmrNurseInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;
    static constexpr int kWidth = 113;
    static constexpr int kEditingWidth = 250;
    static constexpr int kSearchWidth = 200;

    explicit EmrNurseInfo(EmrProvider& record, QWidget* parent = nullptr);

    EmrNurseInfoState& state() { return state_; }
    // What is shown now; null where the other mode is shown (the hover: also without a nurse).
    AppOutlinedButton* button() const;
    AppHover* hover() const;
    AppAutoCompleteAsync* search() const;
    AppIconButton* closeButton() const;
    AppIconButton* saveButton() const;

private:
    void render();
    QWidget* buildLabel();
    QWidget* buildEditor();

    EmrNurseInfoState state_;
    QPointer<QWidget> content_;
    bool shownEditing_ = false;
    QPointer<AppOutlinedButton> button_;
    QPointer<AppHover> hover_;
    QPointer<AppAutoCompleteAsync> search_;
    QPointer<AppIconButton> close_;
    QPointer<AppIconButton> save_;
};

} // namespace his
